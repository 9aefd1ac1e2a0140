/*
 * Checks the WAV parser and file reader, and what OSound does with good and bad images. Damaged
 * images are made by editing bytes at fixed offsets of a canonical file, editor-style ones by
 * joining chunks by hand. An image goes through ParseWav and then, in the damage and chunk tests,
 * through OSound on a FakeAudio, whose voices and play log show what would be heard. Tests that
 * need files work in a temporary folder and remove it at their end.
 */
#include "engine/OSound.h"
#include "engine/WavFile.h"
#include "platform/fake/FakeAudio.h"
#include "tests/support/AudioFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <functional>

namespace {

// Overwrites four bytes in place, lowest byte first as RIFF stores numbers: 0x7FFFFFF0 becomes F0
// FF FF 7F. The vector does not grow, so at + 3 must lie inside it.
void Set32(std::vector<unsigned char>& v, size_t at, unsigned int x)
{
    for (int i = 0; i < 4; ++i)
        v[at + static_cast<size_t>(i)] = static_cast<unsigned char>(x >> (8 * i));
}

// Same as Set32 for two bytes; bits above the low 16 are dropped.
void Set16(std::vector<unsigned char>& v, size_t at, unsigned int x)
{
    v[at] = static_cast<unsigned char>(x);
    v[at + 1] = static_cast<unsigned char>(x >> 8);
}

std::vector<unsigned char> GoodWav()
{
    return MakeToneWav(1, 16, 22050, 50);  // 2205 bytes of samples
}

}  // namespace

TEST(WavFile, AcceptsCanonicalPcmFiles)
{
    struct Case {
        int channels, bits, rate;
    } cases[] = {{1, 8, 11025}, {2, 8, 22050}, {1, 16, 22050}, {2, 16, 44100}};
    for (const Case& c : cases) {
        const auto image = MakeToneWav(c.channels, c.bits, c.rate, 20);
        WavFormat f;
        std::string error;
        ASSERT_TRUE(ParseWav(image.data(), image.size(), &f, &error)) << error;
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.bits, c.bits);
        EXPECT_EQ(f.rate, c.rate);
        // Bytes per frame over all channels: stereo 16-bit gives 2 * 16 / 8 = 4.
        EXPECT_EQ(f.block_align, c.channels * c.bits / 8);
        EXPECT_EQ(f.data_size, image.size() - kWavHeaderSize);
    }
    // Bytes after the samples (a trailing chunk) do no harm.
    auto padded = GoodWav();
    padded.insert(padded.end(), {'L', 'I', 'S', 'T', 0, 0, 0, 0});
    // Both the format and the error output may be null when the caller wants just the verdict.
    EXPECT_TRUE(ParseWav(padded.data(), padded.size(), nullptr, nullptr));
}

// Every damaged file fails cleanly: the loader says no, the id has no sound and no voice exists.
TEST(WavFile, DamagedFilesFailCleanly)
{
    using Edit = std::function<void(std::vector<unsigned char>&)>;
    // Offsets in the canonical header that the edits use: 0 RIFF tag, 8 WAVE tag, 12 fmt tag, 16
    // fmt size, 20 format code, 22 channels, 24 rate, 32 block align, 34 bits, 36 data tag, 40
    // data size. The samples start at 44.
    const struct {
        const char* name;
        // Changes a fresh good image in place. The size cases probe the end check: v.size() - 43
        // is one byte more than follows the header, while 0xFFFFFFFF and 0xFFFFFFD4 make 44 + size
        // come out as 43 and 0 in 32-bit arithmetic, so a check that adds in 32 bits would let
        // them pass.
        Edit edit;
    } cases[] =
        {
            {"empty", [](auto& v) { v.clear(); }},
            {"43 bytes", [](auto& v) { v.resize(43); }},
            {"header only, data size says 2205", [](auto& v) { v.resize(44); }},
            {"no RIFF tag", [](auto& v) { std::memcpy(v.data(), "RIFX", 4); }},
            {"no WAVE tag", [](auto& v) { std::memcpy(v.data() + 8, "AVI ", 4); }},
            {"no fmt tag", [](auto& v) { std::memcpy(v.data() + 12, "junk", 4); }},
            {"fmt chunk of 14 bytes", [](auto& v) { Set32(v, 16, 14); }},
            {"fmt chunk runs past the end", [](auto& v) { Set32(v, 16, 0x7FFFFFF0u); }},
            {"data before fmt", [](auto& v) { std::memcpy(v.data() + 12, "data", 4); }},
            {"no data tag", [](auto& v) { std::memcpy(v.data() + 36, "fact", 4); }},
            {"extra chunk runs past the end",
             [](auto& v) {
        // The size bytes F0 FF 00 00 mean 65520, far more than the whole image holds. The chunk
        // goes in at 36, just before the data tag, so the parser meets it while looking for the
        // samples.
        const unsigned char list[] = {'L', 'I', 'S', 'T', 0xF0, 0xFF, 0, 0, 'I', 'N', 'F', 'O'};
        v.insert(v.begin() + 36, list, list + sizeof list);
             }},
            {"float format", [](auto& v) { Set16(v, 20, 3); }},
            {"extensible format", [](auto& v) { Set16(v, 20, 0xFFFE); }},
            {"zero channels", [](auto& v) { Set16(v, 22, 0); }},
            {"three channels", [](auto& v) { Set16(v, 22, 3); }},
            {"24 bits", [](auto& v) { Set16(v, 34, 24); }},
            {"zero bits", [](auto& v) { Set16(v, 34, 0); }},
            {"zero rate", [](auto& v) { Set32(v, 24, 0); }},
            {"rate of 2^32-1", [](auto& v) { Set32(v, 24, 0xFFFFFFFFu); }},
            {"block align 4 for mono 16-bit", [](auto& v) { Set16(v, 32, 4); }},
            {"data size one past the end", [](auto& v) { Set32(v, 40, static_cast<unsigned>(v.size() - 43)); }},
            {"data size wraps 44 + size to 43", [](auto& v) { Set32(v, 40, 0xFFFFFFFFu); }},
            {"data size wraps 44 + size to 0", [](auto& v) { Set32(v, 40, 0xFFFFFFD4u); }},
            {"no samples", [](auto& v) { Set32(v, 40, 0); }},
            {"one byte of a 2-byte frame", [](auto& v) { Set32(v, 40, 1); }},
    };
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    FakeAudio fake;
    OSound sound(fake);
    ASSERT_TRUE(sound.SetMode(nullptr, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew per case so that the edits do not add up.
        auto image = GoodWav();
        c.edit(image);
        std::string error;
        EXPECT_FALSE(ParseWav(image.data(), image.size(), nullptr, &error));
        EXPECT_FALSE(error.empty());
        const std::string path = folder + "/bad.wav";
        ASSERT_TRUE(WriteFileBytes(path, image));
        // A good sound under the id first: the failed load must take it away too.
        ASSERT_TRUE(sound.LoadFromImage(7, "good", GoodWav()));
        // Shows that the good sound owns a voice, so the count of 0 below proves that the failed
        // load released it.
        ASSERT_EQ(fake.VoiceCount(), 1);
        EXPECT_FALSE(sound.Load(7, path));
        EXPECT_EQ(sound.m_sounds.count(7), 0u);
        // Playing an id without a sound must do nothing, neither create a voice nor add to the
        // play log.
        sound.Play(7, true);
        EXPECT_EQ(fake.VoiceCount(), 0);
    }
    EXPECT_TRUE(fake.Plays().empty());
    std::filesystem::remove_all(folder);
}

namespace {

// A chunk of the given tag and body, padded to an even length.
std::vector<unsigned char> Chunk(const char* tag, const std::vector<unsigned char>& body)
{
    // A chunk is a four-character tag, a four-byte size and the body. The size leaves out the pad
    // byte: a body of 3 bytes is stored with size 3 but takes 8 + 3 + 1 = 12 bytes.
    std::vector<unsigned char> c(tag, tag + 4);
    c.resize(8);
    Set32(c, 4, static_cast<unsigned>(body.size()));
    c.insert(c.end(), body.begin(), body.end());
    if (body.size() % 2)
        c.push_back(0);
    return c;
}

// A WAV file as sound editors write it: the chunks in the given order, around the samples and
// format of a canonical file.
std::vector<unsigned char> EditorWav(const std::vector<std::vector<unsigned char>>& chunks)
{
    std::vector<unsigned char> image = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& c : chunks)
        image.insert(image.end(), c.begin(), c.end());
    // The RIFF size counts what follows the tag and the size field themselves, hence 8 less than
    // the file.
    Set32(image, 4, static_cast<unsigned>(image.size() - 8));
    return image;
}

}  // namespace

// Sound editors write LIST, fact or cue chunks and an 18-byte format record; such files play
// their own samples, whatever sits between the chunks.
TEST(WavFile, ExtraChunksAreSkipped)
{
    const auto canonical = GoodWav();
    // Bytes 20 to 35 are the format record's body; its tag and size are left out because Chunk
    // writes them.
    const std::vector<unsigned char> fmt16(canonical.begin() + 20, canonical.begin() + 36);
    std::vector<unsigned char> fmt18 = fmt16;
    // The two zero bytes are the length of the format extension: none follows.
    fmt18.insert(fmt18.end(), {0, 0});
    const std::vector<unsigned char> samples(canonical.begin() + 44, canonical.end());
    // 17 bytes, an odd length on purpose: Chunk adds a pad byte, and a parser that forgot to skip
    // it would look for the next tag one byte too early.
    const std::vector<unsigned char> info = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 5,
                                             0,   0,   0,   'e', 'd', 'i', 't', 0};
    const struct {
        const char* name;
        std::vector<std::vector<unsigned char>> chunks;
    } cases[] = {
        {"LIST before data", {Chunk("fmt ", fmt16), Chunk("LIST", info), Chunk("data", samples)}},
        {"18-byte format and fact",
         {Chunk("fmt ", fmt18), Chunk("fact", {1, 2, 3, 4}), Chunk("data", samples)}},
        {"odd chunk before fmt", {Chunk("junk", {7, 7, 7}), Chunk("fmt ", fmt16), Chunk("data", samples)}},
        {"LIST after data", {Chunk("fmt ", fmt16), Chunk("data", samples), Chunk("LIST", info)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = EditorWav(c.chunks);
        WavFormat f;
        std::string error;
        ASSERT_TRUE(ParseWav(image.data(), image.size(), &f, &error)) << error;
        EXPECT_EQ(f.data_size, samples.size());
        EXPECT_EQ(f.rate, 22050);
        // A new fake per case keeps entry 0 of the play log this case's own.
        FakeAudio fake;
        OSound sound(fake);
        ASSERT_TRUE(sound.SetMode(nullptr, 1));
        ASSERT_TRUE(sound.LoadFromImage(3, "editor", image));
        sound.Play(3, false);
        ASSERT_EQ(fake.Plays().size(), 1u);
        // Byte for byte the samples: no chunk header, pad byte or LIST text may reach the voice.
        EXPECT_EQ(fake.VoiceData(fake.Plays()[0].voice), samples);
    }
}

// Whatever stands in a sound's place, the read fails at once: a pipe with a good sound in it
// and its writer still there would otherwise hold the start-up for ever.
TEST(WavFile, ReadFailsForMissingFilesFoldersPipesAndLinkLoops)
{
    const std::string folder = MakeTempFolder();
    std::vector<unsigned char> image;
    std::string error;
    const std::string pipe = folder + "/pipe.wav";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening for reading and writing succeeds at once with no reader present; a write-only open
    // with O_NONBLOCK would fail until somebody reads.
    const int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::vector<unsigned char> good = GoodWav();
    ASSERT_EQ(write(writer, good.data(), good.size()), static_cast<ssize_t>(good.size()));
    // The relative target is the link itself, so resolving it never reaches a file.
    std::filesystem::create_symlink("loop.wav", folder + "/loop.wav");
    for (const std::string& path : {folder + "/none.wav", folder, pipe, folder + "/loop.wav"}) {
        // Cleared so that a text left by the previous path cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(ReadWavFile(path, &image, nullptr, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    // Closed only after the loop: with the writer gone a reader would reach the end of the pipe
    // instead of waiting, and the pipe case would prove nothing.
    close(writer);
    ASSERT_TRUE(WriteFileBytes(folder + "/ok.wav", GoodWav()));
    WavFormat f;
    // image and error are reused after the failures, so a good read must replace what they held.
    // The image is the whole file, header included.
    EXPECT_TRUE(ReadWavFile(folder + "/ok.wav", &image, &f, &error)) << error;
    EXPECT_EQ(image, GoodWav());
    std::filesystem::remove_all(folder);
}
