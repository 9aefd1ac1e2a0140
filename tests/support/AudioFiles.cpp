/*
 * Builds small WAV and MIDI files in memory, byte by byte, and moves byte vectors to and from
 * disk. The tone maker only computes samples and leaves the header to the WAV builder; the MIDI
 * builder fills its track first, because the chunk header needs the track's length. No state is
 * kept between calls.
 */
#include "tests/support/AudioFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Low byte first, as WAV stores its numbers: 0x12345678 goes out as 78 56 34 12.
void Put32(std::vector<unsigned char>& v, unsigned int x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}

void Put16(std::vector<unsigned char>& v, unsigned int x)
{
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}

void PutBe32(std::vector<unsigned char>& v, unsigned int x)
{
    for (int i = 3; i >= 0; --i)
        v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}

// MIDI's variable-length number: seven bits a byte, highest group first, the top bit set on each
// byte but the last. The groups come off the low end, so they are collected and then sent in
// reverse: 200 is collected as 48 81 hex and written as 81 48. Five groups are enough for 32 bits.
void PutVarLen(std::vector<unsigned char>& v, unsigned int x)
{
    unsigned char bytes[5];
    int n = 0;
    bytes[n++] = x & 0x7F;
    while (x >>= 7)
        bytes[n++] = static_cast<unsigned char>((x & 0x7F) | 0x80);
    while (n)
        v.push_back(bytes[--n]);
}

}  // namespace

AudioPcm PcmOf(const std::vector<unsigned char>& samples, int channels, int bits, int rate)
{
    AudioPcm pcm;
    pcm.channels = channels;
    pcm.bits = bits;
    pcm.rate = rate;
    pcm.data = samples.data();
    pcm.size = samples.size();
    return pcm;
}

std::vector<unsigned char> MakeWavImage(int channels, int bits, int rate,
                                        const std::vector<unsigned char>& samples)
{
    std::vector<unsigned char> v;
    const unsigned int block = static_cast<unsigned int>(channels * bits / 8);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first eight bytes, so the 44-byte header counts as 36.
    Put32(v, static_cast<unsigned int>(36 + samples.size()));
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, static_cast<unsigned int>(channels));
    Put32(v, static_cast<unsigned int>(rate));
    Put32(v, static_cast<unsigned int>(rate) * block);
    Put16(v, block);
    Put16(v, static_cast<unsigned int>(bits));
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, static_cast<unsigned int>(samples.size()));
    v.insert(v.end(), samples.begin(), samples.end());
    return v;
}

std::vector<unsigned char> MakeToneWav(int channels, int bits, int rate, int ms)
{
    // Whole frames only: 22050 Hz for 50 ms gives 1102.
    const int frames = rate * ms / 1000;
    std::vector<unsigned char> samples;
    for (int f = 0; f < frames; ++f) {
        // Fifty frames high, then fifty low: 220.5 Hz at a rate of 22050.
        const bool high = (f / 50) % 2 == 0;
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                // Eight-bit WAV samples are unsigned around 128, so this swings by 12 each way;
                // sixteen-bit ones are signed.
                samples.push_back(high ? 140 : 116);
            } else {
                const int s = high ? 3000 : -3000;
                samples.push_back(static_cast<unsigned char>(s & 0xFF));
                samples.push_back(static_cast<unsigned char>((s >> 8) & 0xFF));
            }
        }
    }
    return MakeWavImage(channels, bits, rate, samples);
}

std::vector<unsigned char> MakeMidiFile(const std::vector<int>& notes, int ticks)
{
    std::vector<unsigned char> track;
    track.insert(track.end(), {0x00, 0xC0, 0x00});  // piano on channel 1
    for (int n : notes) {
        PutVarLen(track, 0);
        track.insert(track.end(), {0x90, static_cast<unsigned char>(n), 100});
        PutVarLen(track, static_cast<unsigned int>(ticks));
        track.insert(track.end(), {0x80, static_cast<unsigned char>(n), 0});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<unsigned char> v = {'M', 'T', 'h', 'd'};
    PutBe32(v, 6);
    v.insert(v.end(), {0, 0, 0, 1, 0, 96});
    v.insert(v.end(), {'M', 'T', 'r', 'k'});
    PutBe32(v, static_cast<unsigned int>(track.size()));
    v.insert(v.end(), track.begin(), track.end());
    return v;
}

std::string MakeTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qv_test_XXXXXX";
    // mkdtemp writes the real name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return std::string();
    return std::string(buf.data());
}

bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; an error while
    // flushing counts as failure too.
    return std::fclose(f) == 0 && ok;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}
