#include "engine/WavFile.h"

#include <cstdio>
#include <cstring>

namespace {

uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int Le16(const unsigned char* p)
{
    return p[0] | p[1] << 8;
}

bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// Rates outside this range are no sound-effect file; a tiny rate would also make resampling to
// the device rate blow up the sample data.
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 192000;

}  // namespace

bool ParseWav(const unsigned char* image, size_t size, WavFormat* format, std::string* error)
{
    if (!image || size < kWavHeaderSize)
        return Fail(error, "shorter than the 44-byte header");
    if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF/WAVE file");
    if (std::memcmp(image + 12, "fmt ", 4) != 0 || Le32(image + 16) != 16)
        return Fail(error, "no 16-byte \"fmt \" chunk at offset 12");
    if (std::memcmp(image + 36, "data", 4) != 0)
        return Fail(error, "no \"data\" chunk at offset 36");

    WavFormat f;
    f.format_tag = Le16(image + 20);
    f.channels = Le16(image + 22);
    const uint32_t rate = Le32(image + 24);
    const uint32_t byte_rate = Le32(image + 28);
    f.block_align = Le16(image + 32);
    f.bits = Le16(image + 34);
    f.data_size = Le32(image + 40);
    if (f.format_tag != 1)
        return Fail(error, "not PCM (format tag is not 1)");
    if (f.channels != 1 && f.channels != 2)
        return Fail(error, "not 1 or 2 channels");
    if (f.bits != 8 && f.bits != 16)
        return Fail(error, "not 8 or 16 bits per sample");
    if (rate < kMinRate || rate > kMaxRate)
        return Fail(error, "sample rate out of range");
    if (f.block_align != f.channels * f.bits / 8)
        return Fail(error, "block align does not match channels and bits");
    // In 64 bits: 44 + data size cannot wrap.
    if (static_cast<uint64_t>(kWavHeaderSize) + f.data_size > static_cast<uint64_t>(size))
        return Fail(error, "data size runs past the end of the file");
    if (f.data_size < static_cast<uint32_t>(f.block_align))
        return Fail(error, "no samples");
    f.rate = static_cast<int>(rate);
    f.byte_rate = byte_rate > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(byte_rate);
    if (format)
        *format = f;
    return true;
}

bool ReadWavFile(const std::string& path, std::vector<unsigned char>* image, WavFormat* format,
                 std::string* error)
{
    std::vector<unsigned char> data;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return Fail(error, "cannot be opened");
    // Read in pieces to the end: a folder or special file gives an error, never a huge size.
    unsigned char piece[65536];
    size_t got;
    while ((got = std::fread(piece, 1, sizeof(piece), f)) > 0)
        data.insert(data.end(), piece, piece + got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok)
        return Fail(error, "cannot be read whole");
    if (!ParseWav(data.data(), data.size(), format, error))
        return false;
    if (image)
        *image = std::move(data);
    return true;
}
