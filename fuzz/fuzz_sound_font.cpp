// The music's file readers against any bytes: the scan of a MIDI file for its programs, and the
// copy of a sound font with some presets only. Neither may read outside its input or ask for
// memory a size field makes up; a copy made must read back whole and, made again from itself
// for the same programs, come out the same.
#include "platform/SoundFontSubset.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_folder;

void RemoveFolder()
{
    std::remove((g_folder + "/font.sf2").c_str());
    std::remove((g_folder + "/copy.sf2").c_str());
    rmdir(g_folder.c_str());
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

std::vector<unsigned char> ReadCopy(const SoundFontSubset& subset)
{
    std::vector<unsigned char> copy(subset.Size());
    // In uneven pieces, as the loader reads it.
    for (uint64_t at = 0; at < copy.size();) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(copy.size() - at, 7 + at % 61));
        if (!subset.Read(at, copy.data() + at, n))
            __builtin_trap();
        at += n;
    }
    unsigned char past[2];
    if (subset.Read(subset.Size() - 1, past, 2))
        __builtin_trap();
    return copy;
}

void CheckFont(size_t size, const std::set<int>& programs)
{
    SoundFontSubset subset;
    if (!MakeSoundFontSubset(g_folder + "/font.sf2", programs, &subset))
        return;
    if (subset.presets < 0 || subset.instruments < 0 || subset.head < 12 || subset.head > size)
        __builtin_trap();
    const std::vector<unsigned char> copy = ReadCopy(subset);
    if (!WriteFile(g_folder + "/copy.sf2", copy.data(), copy.size()))
        __builtin_trap();
    SoundFontSubset again;
    if (!MakeSoundFontSubset(g_folder + "/copy.sf2", programs, &again) || again.tail != subset.tail ||
        again.head != subset.head || again.presets != subset.presets || again.instruments != subset.instruments)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv_fuzz_font_XXXXXX";
        if (!mkdtemp(&pattern[0]))
            __builtin_trap();
        g_folder = pattern;
        std::atexit(RemoveFolder);
    }

    std::set<int> programs;
    if (ReadMidiPrograms(std::string(reinterpret_cast<const char*>(data), size), &programs))
        for (int program : programs)
            if (program < 0 || program > kPercussionDefault)
                __builtin_trap();

    if (!WriteFile(g_folder + "/font.sf2", data, size))
        __builtin_trap();
    // A few programs, the percussion default among them, then every one.
    CheckFont(size, {0, 5, kPercussionDefault});
    std::set<int> every;
    for (int program = 0; program <= kPercussionDefault; ++program)
        every.insert(program);
    CheckFont(size, every);
    return 0;
}
