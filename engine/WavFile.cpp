#include "engine/WavFile.h"

#include "platform/FileFault.h"

#include <cstdio>
#include <cstring>

namespace {

uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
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

    WavFormat f;
    uint32_t rate = 0;
    uint32_t byte_rate = 0;
    bool have_format = false;
    bool have_data = false;
    // Chunk by chunk; sizes are checked in 64 bits so that no header can wrap an offset.
    uint64_t pos = 12;
    while (!have_data && pos + 8 <= size) {
        const unsigned char* chunk = image + pos;
        const uint64_t body = pos + 8;
        const uint64_t length = Le32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format)
                return Fail(error, "\"data\" chunk before the \"fmt \" chunk");
            if (body + length > static_cast<uint64_t>(size))
                return Fail(error, "data size runs past the end of the file");
            f.data_size = static_cast<uint32_t>(length);
            f.data_offset = static_cast<size_t>(body);
            have_data = true;
            break;
        }
        if (body + length > static_cast<uint64_t>(size))
            return Fail(error, "a chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (have_format)
                return Fail(error, "two \"fmt \" chunks");
            if (length < 16)
                return Fail(error, "\"fmt \" chunk shorter than 16 bytes");
            const unsigned char* p = image + body;
            f.format_tag = Le16(p);
            f.channels = Le16(p + 2);
            rate = Le32(p + 4);
            byte_rate = Le32(p + 8);
            f.block_align = Le16(p + 12);
            f.bits = Le16(p + 14);
            have_format = true;
        }
        // Chunks are padded to an even length.
        pos = body + length + (length & 1);
    }
    if (!have_format)
        return Fail(error, "no \"fmt \" chunk");
    if (!have_data)
        return Fail(error, "no \"data\" chunk");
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
    // Only a plain file is read, without blocking: a pipe in the sound's place would hold the
    // start-up for ever, and a folder or device has no sound to give.
    std::vector<unsigned char> data;
    FileFault fault = kFileFine;
    if (!ReadWholeFile(path.c_str(), data, static_cast<size_t>(-1), &fault, nullptr))
        return Fail(error, fault == kFileMissing ? "cannot be opened" : "cannot be read whole");
    if (!ParseWav(data.data(), data.size(), format, error))
        return false;
    if (image)
        *image = std::move(data);
    return true;
}
