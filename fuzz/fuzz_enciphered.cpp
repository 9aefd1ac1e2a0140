// Feeds arbitrary files to ReadEncipheredFile, and checks that what is written reads back.
#include "engine/EncipheredFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const char kKey[] = "Fz7#kQ2m";

std::string ScratchPath(const char* name)
{
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/qv_fuzz_enc_" + std::to_string(static_cast<long>(getpid())) + "_" + name;
}

bool PutFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void ReadAndCheck(const std::string& path, size_t file_size)
{
    std::string text = "unchanged";
    if (ReadEncipheredFile(path.c_str(), text, kKey, 8)) {
        if (file_size < 4 || text.size() > file_size)
            std::abort();
    } else if (text != "unchanged") {
        std::abort();
    }
}

// Removes the scratch files when the fuzzer exits.
struct Scratch {
    std::string raw = ScratchPath("raw");
    std::string crafted = ScratchPath("crafted");
    std::string round = ScratchPath("round");
    ~Scratch()
    {
        unlink(raw.c_str());
        unlink(crafted.c_str());
        unlink(round.c_str());
    }
};

Scratch g_scratch;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& raw_path = g_scratch.raw;
    const std::string& crafted_path = g_scratch.crafted;
    const std::string& round_path = g_scratch.round;

    // 1. The input as a file.
    if (PutFile(raw_path, data, size))
        ReadAndCheck(raw_path, size);

    // 2. The input as the plain blocks of a file with a matching check sum, so the last block's
    //    count byte is whatever the input says.
    if (size >= 8 && size < 4096) {
        const int blocks = static_cast<int>(size / 8);
        std::vector<uint8_t> cipher(static_cast<size_t>(blocks) * 8 + 8);
        if (DesEncipherCbc(data, blocks * 8, cipher.data(), static_cast<int>(cipher.size()), kKey) < 0)
            std::abort();
        cipher.resize(static_cast<size_t>(blocks) * 8);  // keep the input's own last block
        const int claimed = (blocks - 1) * 8 + data[blocks * 8 - 1];
        std::vector<uint8_t> covered(data, data + blocks * 8);
        covered.resize(static_cast<size_t>(claimed) + 8, 0);
        const uint32_t crc = Crc32(covered.data(), claimed, kCrcPolynomial);
        for (int i = 0; i < 4; ++i)
            cipher.push_back(static_cast<uint8_t>(crc >> (8 * i)));
        if (PutFile(crafted_path, cipher.data(), cipher.size()))
            ReadAndCheck(crafted_path, cipher.size());
    }

    // 3. Whatever is written reads back unchanged.
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (WriteEncipheredFile(round_path.c_str(), text, kKey, 8)) {
        std::string back;
        if (!ReadEncipheredFile(round_path.c_str(), back, kKey, 8) || back != text)
            std::abort();
    }
    return 0;
}
