// What the device plays, recorded by SDL's disk driver: every piece of the data set's playlist is
// heard, and a sound effect comes out as the very samples it was made of, added to the others. And
// the synthesiser plays the pieces from copies of the font with only their presets exactly as
// from the whole font.
#include "platform/AudioFolder.h"
#include "platform/SoundFontSubset.h"
#include "platform/sdl/SoundFontFiles.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/MixerHeld.h"
#include "tests/support/WaitFor.h"

#include <SDL.h>
#include <fluidsynth.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

const std::string kData = QV_TEST_DATA_DIR;

size_t FileSize(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<size_t>(size);
}

// Root mean square of the 16-bit samples in [from, to) of the recording.
double Rms(const std::string& path, size_t from, size_t to)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(from & ~size_t(3)));
    std::vector<int16_t> samples((to - from) / 2);
    file.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    samples.resize(static_cast<size_t>(file.gcount() / 2));
    double sum = 0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

double Rms16(const std::vector<int16_t>& samples)
{
    double sum = 0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// The 16-bit samples of the recording from byte offset from on.
std::vector<int16_t> ReadSamples(const std::string& path, size_t from)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(0, std::ios::end);
    const size_t size = static_cast<size_t>(file.tellg());
    std::vector<int16_t> samples(size > from ? (size - from) / 2 : 0);
    file.seekg(static_cast<std::streamoff>(from));
    file.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    return samples;
}

// Records to a fresh file through SDL's disk driver, as fast as it can: the silence before a sound
// grows for as long as the test takes to start it, so a recording's size is read for where a sound
// begins only while the mixer is held (MixerHeld).
class DiskRecording {
public:
    DiskRecording() : folder(MakeTempFolder()), path(folder + "/out.raw")
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    ~DiskRecording() { std::filesystem::remove_all(folder); }
    // Waits until the recording has grown to at least bytes.
    bool WaitForSize(size_t bytes) const
    {
        return WaitFor([&] { return FileSize(path) >= bytes; });
    }
    // The same, or until the device rests: it writes no more silence then.
    bool WaitForSizeOrRest(size_t bytes, SdlAudio& audio) const
    {
        return WaitFor([&] { return FileSize(path) >= bytes || audio.Resting(); });
    }
    const std::string folder;
    const std::string path;
};

}  // namespace

TEST(MusicRender, EveryPieceOfThePlaylistIsHeard)
{
    ASSERT_FALSE(DefaultSoundFont().empty()) << "no General MIDI sound font installed";
    const DiskRecording disk;
    ASSERT_FALSE(disk.folder.empty());
    const std::string& recording = disk.path;
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(DefaultSoundFont()));
    const size_t kBytesPerSecond = static_cast<size_t>(audio.DeviceRate()) * 4;  // 16-bit stereo
    const std::vector<std::string> pieces = ListAudioFiles(kData + "/music", ".mid");
    ASSERT_GE(pieces.size(), 3u);
    size_t after = 0;  // where the last piece was closed
    for (const std::string& name : pieces) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(audio.MidiOpen(kData + "/music/" + name));
        size_t start = 0;
        std::unique_ptr<MixerStop> four_seconds;
        {
            const MixerHeld held;
            ASSERT_TRUE(held) << "no playing device to hold";
            start = FileSize(recording);
            ASSERT_TRUE(audio.MidiPlay());
            four_seconds = std::make_unique<MixerStop>(4 * kBytesPerSecond);
        }
        // Still playing four seconds in, where the device stands still while asked: running on
        // as fast as it can, it may otherwise reach the end of the piece first.
        ASSERT_TRUE(four_seconds->WaitStopped());
        EXPECT_EQ(audio.MidiStatus(), MidiState::Playing);
        four_seconds.reset();
        EXPECT_TRUE(disk.WaitForSize(start + 4 * kBytesPerSecond));
        audio.MidiClose();
        const size_t stop = FileSize(recording);
        after = stop;
        ASSERT_GE(stop, start + 4 * kBytesPerSecond);
        // Past the first second, in case a piece opens with a rest; well above dither noise.
        EXPECT_GT(Rms(recording, start + kBytesPerSecond, start + 4 * kBytesPerSecond), 200.0);
    }
    // And silence once the track is closed, until the device rests.
    ASSERT_TRUE(disk.WaitForSizeOrRest(after + 2 * kBytesPerSecond, audio));
    audio.Close();
    ASSERT_GT(FileSize(recording), after + kBytesPerSecond / 3);
    EXPECT_LT(Rms(recording, after + kBytesPerSecond / 4, after + 2 * kBytesPerSecond), 1.0);
}

namespace {

// What SDL's conversion to the device's format (16-bit stereo at 22050 Hz) gives for the samples.
std::vector<int16_t> ToDeviceFormat(const std::vector<unsigned char>& bytes, int channels, int bits, int rate)
{
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, bits == 8 ? AUDIO_U8 : AUDIO_S16LSB, static_cast<Uint8>(channels), rate,
                          AUDIO_S16SYS, 2, 22050) < 0)
        return {};
    std::vector<unsigned char> work(bytes.size() * static_cast<size_t>(cvt.len_mult));
    std::copy(bytes.begin(), bytes.end(), work.begin());
    cvt.buf = work.data();
    cvt.len = static_cast<int>(bytes.size());
    if (SDL_ConvertAudio(&cvt) != 0)
        return {};
    std::vector<int16_t> out(static_cast<size_t>(cvt.len_cvt) / 2);
    std::memcpy(out.data(), work.data(), out.size() * 2);
    return out;
}

// Waits until the recording from byte start on holds a sound of length samples, then closes the
// device: *out is that recording and *first where its sound begins, on a frame and with the whole
// sound after it.
void RecordSound(const DiskRecording& disk, SdlAudio& audio, size_t start, size_t length,
                 std::vector<int16_t>* out, size_t* first)
{
    ASSERT_TRUE(disk.WaitForSizeOrRest(start + length * 2 + 22050 * 4, audio));
    audio.Close();
    *out = ReadSamples(disk.path, start);
    *first = 0;
    while (*first < out->size() && (*out)[*first] == 0)
        ++*first;
    ASSERT_LT(*first + length, out->size());
    ASSERT_EQ(*first % 2, 0u) << "starts on a frame";
}

// Plays the piece the audio has opened, from a start held with the mixer, for two seconds of
// recording, then closes it: *rms is the loudness from half a second in.
void PlayOpenedPiece(const DiskRecording& disk, SdlAudio& audio, double* rms)
{
    const size_t bytes_per_second = static_cast<size_t>(audio.DeviceRate()) * 4;
    size_t start = 0;
    {
        const MixerHeld held;
        ASSERT_TRUE(held) << "no playing device to hold";
        start = FileSize(disk.path);
        ASSERT_TRUE(audio.MidiPlay());
    }
    ASSERT_TRUE(disk.WaitForSize(start + 2 * bytes_per_second));
    audio.MidiClose();
    *rms = Rms(disk.path, start + bytes_per_second / 2, start + 2 * bytes_per_second);
}

// Root mean square of the 1000 frames after the sample end of the recording from byte start on.
double RmsAfter(const std::string& path, size_t start, size_t end)
{
    return Rms(path, start + end * 2, start + end * 2 + 4000);
}

}  // namespace

// An effect is heard as the samples of its conversion to the device's format, a mono one on both
// channels, scaled by one volume step: the voice's attenuation times the wave line, or the wave
// line alone on the program voice, as SDL scales (truncating).
TEST(MusicRender, EffectComesOutAsItsConvertedSamplesAtItsVolume)
{
    struct Case {
        const char* name;
        int channels, bits, rate;
        int wave_volume;     // the wave line, 0..65535
        int attenuation;     // the voice's, hundredths of a dB
        bool program_voice;  // played on the program voice
        int scale;           // the volume it gives the mixer, 0..128
    };
    const Case cases[] = {
        {"mono, 16-bit at the device's rate, full volume", 1, 16, 22050, 65535, 0, false, 128},
        {"mono, 16-bit, half the wave line", 1, 16, 22050, 32768, 0, false, 64},
        {"mono, 8-bit at half the rate", 1, 8, 11025, 65535, 0, false, 128},
        {"stereo, attenuated by 6 dB", 2, 16, 22050, 65535, -600, false, 64},
        {"stereo, attenuated by 6 dB, half the wave line", 2, 16, 22050, 32768, -600, false, 32},
        {"the program voice ignores the attenuation", 1, 16, 22050, 32768, -600, true, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiskRecording disk;
        ASSERT_FALSE(disk.folder.empty());
        SdlAudio audio;
        ASSERT_TRUE(audio.Open(""));
        ASSERT_EQ(audio.DeviceRate(), 22050);
        ASSERT_EQ(audio.DeviceChannels(), 2);
        // A falling saw that starts loud, so its first sample marks where it begins; the right
        // channel of a stereo one differs from the left.
        const int frames = c.rate / 4;
        std::vector<unsigned char> bytes;
        for (int i = 0; i < frames; ++i) {
            for (int ch = 0; ch < c.channels; ++ch) {
                const int v = ch == 0 ? 30000 - (i * 977) % 60000 : -20000 + (i * 513) % 40000;
                if (c.bits == 8) {
                    bytes.push_back(static_cast<unsigned char>(128 + v / 256));
                } else {
                    bytes.push_back(static_cast<unsigned char>(v & 0xFF));
                    bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
                }
            }
        }
        const std::vector<int16_t> expected = ToDeviceFormat(bytes, c.channels, c.bits, c.rate);
        ASSERT_FALSE(expected.empty());
        ASSERT_NE(expected[0], 0);

        const int voice = audio.CreateVoice(PcmOf(bytes, c.channels, c.bits, c.rate));
        ASSERT_GE(voice, 0);
        // A mono effect rests in one channel and is doubled only to play.
        const size_t device_bytes = expected.size() * 2;
        EXPECT_EQ(audio.VoiceBytes(voice), c.channels == 1 ? device_bytes / 2 : device_bytes) << "held at rest";
        audio.SetVoiceAttenuation(voice, c.attenuation);
        ASSERT_TRUE(audio.SetLineVolume(AudioLine::Wave, c.wave_volume));
        ASSERT_TRUE(disk.WaitForSize(1));
        size_t start = 0;
        {
            const MixerHeld held;
            ASSERT_TRUE(held) << "no playing device to hold";
            start = FileSize(disk.path) & ~size_t(3);
            ASSERT_EQ(c.program_voice ? audio.PlayOnProgramVoice(voice, false) : audio.PlayVoice(voice, false),
                      VoicePlay::Started);
        }
        std::vector<int16_t> out;
        size_t first = 0;
        ASSERT_NO_FATAL_FAILURE(RecordSound(disk, audio, start, expected.size(), &out, &first));
        size_t wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            if (out[first + i] != expected[i] * c.scale / 128)
                ++wrong;
        EXPECT_EQ(wrong, 0u) << "of " << expected.size() << " samples";
        if (c.channels == 1) {
            for (size_t i = 0; i < expected.size(); i += 2)
                ASSERT_EQ(out[first + i], out[first + i + 1]) << "the same on both channels, frame " << i / 2;
        }
        // Then silence again.
        EXPECT_EQ(RmsAfter(disk.path, start, first + expected.size()), 0.0);
    }
}

// Effects that play at once add up, and what goes past the 16-bit range is held at its end rather
// than wrapping round. Both start in the same callback, one on its own voice and one on the
// program voice, of different lengths: from its first sound on, the recording holds each frame of
// their conversions added up, the longer one alone once the shorter has ended, then silence.
TEST(MusicRender, EffectsPlayingAtOnceAddUpAndClip)
{
    struct Case {
        const char* name;
        int own, program;                // steady levels of 16-bit mono samples
        int own_frames, program_frames;  // at the device's rate
        bool clips;
    };
    const Case cases[] = {
        {"two high levels clip at the top", 30000, 30000, 22050, 11025, true},
        {"two low levels clip at the bottom", -30000, -30000, 11025, 22050, true},
        {"a high and a low level add up", 20000, -5000, 22050, 11025, false},
    };
    const auto steady = [](int value, int frames) {
        std::vector<unsigned char> bytes;
        for (int i = 0; i < frames; ++i) {
            bytes.push_back(static_cast<unsigned char>(value & 0xFF));
            bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
        }
        return bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> own_bytes = steady(c.own, c.own_frames);
        const std::vector<unsigned char> program_bytes = steady(c.program, c.program_frames);
        const std::vector<int16_t> own = ToDeviceFormat(own_bytes, 1, 16, 22050);
        const std::vector<int16_t> program = ToDeviceFormat(program_bytes, 1, 16, 22050);
        ASSERT_FALSE(own.empty());
        ASSERT_FALSE(program.empty());
        std::vector<int16_t> expected(std::max(own.size(), program.size()));
        size_t clipped = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const int sum = (i < own.size() ? own[i] : 0) + (i < program.size() ? program[i] : 0);
            expected[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
            clipped += expected[i] != sum;
        }
        EXPECT_EQ(clipped > 0, c.clips) << "the levels do what the case says";

        const DiskRecording disk;
        ASSERT_FALSE(disk.folder.empty());
        SdlAudio audio;
        ASSERT_TRUE(audio.Open(""));
        ASSERT_EQ(audio.DeviceRate(), 22050);
        const int own_voice = audio.CreateVoice(PcmOf(own_bytes, 1, 16, 22050));
        const int program_voice = audio.CreateVoice(PcmOf(program_bytes, 1, 16, 22050));
        ASSERT_GE(own_voice, 0);
        ASSERT_GE(program_voice, 0);
        ASSERT_TRUE(disk.WaitForSize(1));
        size_t start = 0;
        {
            const MixerHeld held;
            ASSERT_TRUE(held) << "no playing device to hold";
            start = FileSize(disk.path) & ~size_t(3);
            ASSERT_EQ(audio.PlayVoice(own_voice, false), VoicePlay::Started);
            ASSERT_EQ(audio.PlayOnProgramVoice(program_voice, false), VoicePlay::Started);
        }
        std::vector<int16_t> out;
        size_t first = 0;
        ASSERT_NO_FATAL_FAILURE(RecordSound(disk, audio, start, expected.size(), &out, &first));
        size_t wrong = 0, first_wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            if (out[first + i] != expected[i] && wrong++ == 0)
                first_wrong = i;
        EXPECT_EQ(wrong, 0u) << "of " << expected.size() << " samples, the first at frame " << first_wrong / 2;
        // Then silence again.
        EXPECT_EQ(RmsAfter(disk.path, start, first + expected.size()), 0.0);
    }
}

namespace {

// A synthesiser set up as the program's, reading fonts through the program's loader.
struct Synth {
    Synth()
    {
        settings = NewMidiSynthSettings();
        synth = new_fluid_synth(settings);
        fluid_synth_add_sfloader(synth, NewSoundFontLoader(settings));
    }
    ~Synth()
    {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
    int Presets() const
    {
        int count = 0;
        for (int i = 0; i < fluid_synth_sfcount(synth); ++i) {
            fluid_sfont_t* font = fluid_synth_get_sfont(synth, static_cast<unsigned>(i));
            fluid_sfont_iteration_start(font);
            while (fluid_sfont_iteration_next(font))
                ++count;
        }
        return count;
    }
    // The first seconds of the piece, from a quiet synthesiser.
    std::vector<int16_t> Play(const std::string& midi, int seconds)
    {
        fluid_synth_system_reset(synth);
        fluid_player_t* player = new_fluid_player(synth);
        fluid_player_add_mem(player, midi.data(), midi.size());
        fluid_player_play(player);
        std::vector<int16_t> out(static_cast<size_t>(seconds) * 22050 / 1024 * 1024 * 2);
        for (size_t at = 0; at < out.size(); at += 1024 * 2)
            fluid_synth_write_s16(synth, 1024, out.data() + at, 0, 2, out.data() + at, 1, 2);
        EXPECT_EQ(fluid_player_get_status(player), FLUID_PLAYER_PLAYING);
        fluid_player_stop(player);
        delete_fluid_player(player);
        return out;
    }
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

// Breakages of a font under a running game that the font tests share.
void DeleteFont(const std::string& path)
{
    std::filesystem::remove(path);
}

void ReplaceFont(const std::string& path)
{
    std::ofstream(path + ".new", std::ios::binary) << "RIFF\4\0\0\0sfbk";
    std::filesystem::rename(path + ".new", path);
}

}  // namespace

// The pieces one after another, as the music plays them: the whole font on one side; on the
// other, for each piece a copy of the font with the presets of the programs it can sound that the
// earlier copies lack, loaded on top of them. None of the pieces plays the piano every channel
// starts on, so its samples stay out; a last piece that plays on it gets it.
TEST(MusicRender, PiecesSoundTheSameFromCopiesOfTheFontWithTheirPresetsOnly)
{
    const std::string font = DefaultSoundFont();
    ASSERT_FALSE(font.empty()) << "no General MIDI sound font installed";
    const std::vector<std::string> pieces = ListAudioFiles(kData + "/music", ".mid");
    ASSERT_GE(pieces.size(), 3u);
    Synth whole, copies;
    ASSERT_NE(fluid_synth_sfload(whole.synth, font.c_str(), 1), FLUID_FAILED);
    std::set<int> loaded;
    std::vector<std::string> names;
    const auto play_both = [&](const std::string& midi) {
        std::set<int> programs;
        ASSERT_TRUE(ReadMidiPrograms(midi, &programs));
        std::set<int> missing;
        for (int p : programs)
            if (!loaded.count(p))
                missing.insert(p);
        if (!missing.empty()) {
            auto subset = std::make_shared<SoundFontSubset>();
            ASSERT_TRUE(MakeSoundFontSubset(font, missing, subset.get()));
            EXPECT_GT(subset->presets, 0);
            names.push_back(RegisterSoundFontSubset(subset));
            ASSERT_NE(fluid_synth_sfload(copies.synth, names.back().c_str(), loaded.empty() ? 1 : 0),
                      FLUID_FAILED);
            loaded.insert(missing.begin(), missing.end());
        }
        const std::vector<int16_t> expected = whole.Play(midi, 4);
        const std::vector<int16_t> got = copies.Play(midi, 4);
        EXPECT_GT(Rms16(expected), 50.0) << "not a comparison of silence";
        size_t differ = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            differ += expected[i] != got[i];
        EXPECT_EQ(differ, 0u) << "of " << expected.size() << " samples";
    };
    const auto has_piano = [&] {
        for (int i = 0; i < fluid_synth_sfcount(copies.synth); ++i)
            if (fluid_sfont_get_preset(fluid_synth_get_sfont(copies.synth, static_cast<unsigned>(i)), 0, 0))
                return true;
        return false;
    };
    for (const std::string& name : pieces) {
        SCOPED_TRACE(name);
        std::ifstream file(kData + "/music/" + name, std::ios::binary);
        play_both(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
    }
    // Only a small part of the font's presets.
    EXPECT_LT(copies.Presets() * 4, whole.Presets());
    EXPECT_FALSE(has_piano());
    {
        SCOPED_TRACE("a piece on the first program, no program change");
        std::string track;
        for (int note : {60, 64, 67, 72})
            track += std::string{0,    '\x90', static_cast<char>(note), 100,
                                 0x60, '\x80', static_cast<char>(note), 0};
        track += std::string("\0\xFF\x2F\0", 4);
        const std::string midi = std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0", 21) +
                                 static_cast<char>(track.size()) + track;
        play_both(midi);
        EXPECT_TRUE(has_piano());
    }
    for (const std::string& name : names)
        ForgetSoundFontSubset(name);
}

// The synthesiser reads an instrument's samples from the font file each time a piece chooses it.
// A font file deleted, replaced or damaged in place after its copy was loaded must not take the
// samples with it: the copy reads the file it was made from, keeps its own headers, and a sample
// the file no longer holds plays as silence, never as a sample without data. Each case plays the
// piece beside a synthesiser whose file stays whole.
TEST(MusicRender, FontFileBrokenAfterItsCopyWasMadeLeavesThePiecesPlayable)
{
    const std::string font = DefaultSoundFont();
    ASSERT_FALSE(font.empty()) << "no General MIDI sound font installed";
    const std::vector<std::string> pieces = ListAudioFiles(kData + "/music", ".mid");
    ASSERT_FALSE(pieces.empty());
    std::ifstream piece(kData + "/music/" + pieces[0], std::ios::binary);
    const std::string midi((std::istreambuf_iterator<char>(piece)), std::istreambuf_iterator<char>());
    std::set<int> programs;
    ASSERT_TRUE(ReadMidiPrograms(midi, &programs));
    // The percussion kit is chosen as the copy is loaded, before the file breaks: without it every
    // sample played is read after.
    programs.erase(kPercussionDefault);
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*breaks)(const std::string& path);
        bool same;  // plays as the whole file does; else silent
    };
    const Case cases[] =
        {
            {"deleted", DeleteFont, true},
            {"replaced by another file", ReplaceFont, true},
            {"its headers overwritten in place",
             [](const std::string& p) {
        std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
        f.write(std::string(64, '\x5A').data(), 64);
             },
             true},
            {"emptied in place", [](const std::string& p) { fs::resize_file(p, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = MakeTempFolder();
        ASSERT_FALSE(folder.empty());
        Synth whole, broken;
        std::vector<std::string> names;
        for (Synth* synth : {&whole, &broken}) {
            const std::string copy = folder + "/font" + std::to_string(names.size()) + ".sf2";
            fs::copy_file(font, copy);
            auto subset = std::make_shared<SoundFontSubset>();
            ASSERT_TRUE(MakeSoundFontSubset(copy, programs, subset.get()));
            names.push_back(RegisterSoundFontSubset(subset));
            ASSERT_NE(fluid_synth_sfload(synth->synth, names.back().c_str(), 1), FLUID_FAILED);
        }
        c.breaks(folder + "/font1.sf2");
        // The piece's program changes read the samples.
        const std::vector<int16_t> expected = whole.Play(midi, 3);
        const std::vector<int16_t> got = broken.Play(midi, 3);
        EXPECT_GT(Rms16(expected), 50.0) << "not a comparison of silence";
        if (c.same)
            EXPECT_EQ(got, expected);
        else
            EXPECT_LT(Rms16(got), 1.0);
        for (const std::string& name : names)
            ForgetSoundFontSubset(name);
        fs::remove_all(folder);
    }
}

// A piece whose programs cannot be read gets every preset of the font, as a copy that holds the
// font open like the others: the font deleted after it plays, the piece plays on.
TEST(MusicRender, PieceWhoseProgramsCannotBeReadPlaysOnWhenTheFontGoes)
{
    ASSERT_FALSE(DefaultSoundFont().empty()) << "no General MIDI sound font installed";
    const DiskRecording disk;
    ASSERT_FALSE(disk.folder.empty());
    const std::string font = disk.folder + "/font.sf2";
    std::filesystem::copy_file(DefaultSoundFont(), font);
    // A chunk after the only track, cut short: the player never reads it, the program scan does.
    std::vector<unsigned char> bytes = MakeMidiFile({60, 64, 67, 72, 67, 64, 60, 64, 67, 72}, 96);
    // On the violin, not the piano every channel is reset to: its samples are let go between.
    ASSERT_EQ(bytes[23], 0xC0);
    bytes[24] = 40;
    bytes.insert(bytes.end(), {'X', 'X', 'X', 'X', 0, 0, 0x10, 0, 1, 2});
    std::set<int> programs;
    ASSERT_FALSE(ReadMidiPrograms(std::string(bytes.begin(), bytes.end()), &programs));
    const std::string piece = disk.folder + "/piece.mid";
    ASSERT_TRUE(WriteFileBytes(piece, bytes));
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(font));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the font in place" : "the font deleted");
        ASSERT_TRUE(audio.MidiOpen(piece));
        double rms = 0;
        ASSERT_NO_FATAL_FAILURE(PlayOpenedPiece(disk, audio, &rms));
        EXPECT_GT(rms, 200.0);
        std::filesystem::remove(font);
    }
    audio.Close();
}

// The font is opened once and every later piece reads it from there: one deleted or replaced
// between two pieces still gives the second the presets it lacks and their samples, whether the
// pieces get copies of it or, for a font no copy can be made of, the whole font. Emptied in place, it gives
// nothing more: the next piece is refused, or plays as silence when its presets were there before, and the
// music goes on.
TEST(MusicRender, FontFileBrokenBetweenPiecesLeavesTheNextOnePlayable)
{
    const std::string font = DefaultSoundFont();
    ASSERT_FALSE(font.empty()) << "no General MIDI sound font installed";
    const std::vector<unsigned char> bytes = ReadFileBytes(font);
    ASSERT_GT(bytes.size(), 24u);
    ASSERT_EQ(std::memcmp(bytes.data() + 12, "LIST", 4), 0);
    ASSERT_EQ(std::memcmp(bytes.data() + 20, "INFO", 4), 0);
    const auto le32 = [](const std::vector<unsigned char>& b, size_t at) {
        return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
    };
    const auto put_le32 = [](std::vector<unsigned char>* b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            (*b)[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    // Chunks inserted at the given place of the font, the sizes of the lists around them grown.
    const auto with_chunks = [&](size_t at, const std::vector<unsigned char>& chunks, bool in_info) {
        std::vector<unsigned char> font_bytes = bytes;
        font_bytes.insert(font_bytes.begin() + static_cast<std::ptrdiff_t>(at), chunks.begin(), chunks.end());
        const uint32_t grown = static_cast<uint32_t>(chunks.size());
        if (in_info)
            put_le32(&font_bytes, 16, le32(font_bytes, 16) + grown);
        put_le32(&font_bytes, 4, le32(font_bytes, 4) + grown);
        return font_bytes;
    };
    // Two long comments at the end of its information list, more than a copy used to hold.
    std::vector<unsigned char> comments;
    for (int i = 0; i < 2; ++i) {
        comments.insert(comments.end(), {'I', 'C', 'M', 'T', 0x40, 0x9C, 0, 0});
        comments.insert(comments.end(), 40000 - 1, 'c');
        comments.push_back(0);
    }
    struct Font {
        const char* name;
        std::vector<unsigned char> bytes;
        bool copied;  // a copy with some presets can be made of it
    };
    const Font fonts[] = {
        {"as installed", bytes, true},
        {"long comments before its samples", with_chunks(20 + le32(bytes, 16), comments, true), true},
        {"a chunk after its preset data",
         with_chunks(bytes.size(), {'j', 'u', 'n', 'k', 4, 0, 0, 0, 1, 2, 3, 4}, false), false},
    };

    // The first piece on the violin, the next on the trumpet, whose samples the first never read.
    const auto piece_on = [](int program) {
        std::vector<unsigned char> midi = MakeMidiFile({60, 64, 67, 72, 67, 64, 60, 64, 67, 72}, 96);
        midi[24] = static_cast<unsigned char>(program);
        return midi;
    };
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*breaks)(const std::string& path);
        bool heard;
    };
    const Case breaks[] = {
        {"deleted", DeleteFont, true},
        {"replaced by another file", ReplaceFont, true},
        {"emptied in place", [](const std::string& p) { fs::resize_file(p, 0); }, false},
    };
    for (const Font& f : fonts) {
        for (const Case& c : breaks) {
            SCOPED_TRACE(std::string(f.name) + ", " + c.name);
            const DiskRecording disk;
            ASSERT_FALSE(disk.folder.empty());
            const std::string copy = disk.folder + "/font.sf2";
            ASSERT_TRUE(WriteFileBytes(copy, f.bytes));
            SoundFontSubset subset;
            ASSERT_EQ(MakeSoundFontSubset(copy, {40}, &subset), f.copied);
            const std::string first = disk.folder + "/first.mid", next = disk.folder + "/next.mid";
            ASSERT_TRUE(WriteFileBytes(first, piece_on(40)));
            ASSERT_TRUE(WriteFileBytes(next, piece_on(56)));
            SdlAudio audio;
            ASSERT_TRUE(audio.Open(copy));
            for (const std::string& piece : {first, next}) {
                const bool heard = piece == first || c.heard;
                // A font emptied before the piece's presets were read leaves it unplayable.
                if (!audio.MidiOpen(piece)) {
                    EXPECT_FALSE(heard) << piece;
                    break;
                }
                double rms = 0;
                ASSERT_NO_FATAL_FAILURE(PlayOpenedPiece(disk, audio, &rms));
                if (heard)
                    EXPECT_GT(rms, 200.0) << piece;
                else
                    EXPECT_LT(rms, 1.0) << piece;
                c.breaks(copy);
            }
            audio.Close();
        }
    }
}

// Nothing heard for a while, the device stops mixing silence: the recording stops growing. An
// effect started then wakes it and comes out whole, and the device rests again once it is over.
TEST(MusicRender, ASilentDeviceRestsAndAnEffectWakesIt)
{
    const DiskRecording disk;
    ASSERT_FALSE(disk.folder.empty());
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(""));
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 22050 / 4; ++i)
        bytes.insert(bytes.end(), {0x30, 0x75});
    const std::vector<int16_t> expected = ToDeviceFormat(bytes, 1, 16, 22050);
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(expected[0], 0);
    const int voice = audio.CreateVoice(PcmOf(bytes, 1, 16, 22050));
    ASSERT_GE(voice, 0);
    constexpr int kRounds = 2;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(WaitFor([&] { return audio.Resting(); }));
        const size_t size = FileSize(disk.path);
        const size_t mixed = audio.MixedFrames();
        // Unpaced, a running device would have written megabytes meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(FileSize(disk.path), size);
        ASSERT_EQ(audio.MixedFrames(), mixed);
        ASSERT_EQ(audio.PlayVoice(voice, false), VoicePlay::Started);
        ASSERT_TRUE(WaitFor([&] { return !audio.IsVoicePlaying(voice); }));
    }
    ASSERT_TRUE(WaitFor([&] { return audio.Resting(); }));
    audio.Close();
    // Silence, the effect, silence, the effect, silence.
    const std::vector<int16_t> out = ReadSamples(disk.path, 0);
    size_t at = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const size_t silent_from = at;
        while (at < out.size() && out[at] == 0)
            ++at;
        ASSERT_LE(at + expected.size(), out.size());
        EXPECT_GT(at - silent_from, 22050u / 3) << "it rested after a stretch of silence";
        EXPECT_EQ(at % 2, 0u) << "starts on a frame";
        EXPECT_TRUE(
            std::equal(expected.begin(), expected.end(), out.begin() + static_cast<std::ptrdiff_t>(at)));
        at += expected.size();
    }
    EXPECT_EQ(std::count(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), 0),
              static_cast<std::ptrdiff_t>(out.size() - at));
}

// The device plays the synthesiser's samples unchanged: a piece recorded from the device is the
// piece rendered by a synthesiser set up as the program's, at the music's full gain, whether it
// started while the device ran or while it rested.
TEST(MusicRender, TheDevicePlaysThePiecesAsTheSynthesiserRendersThem)
{
    const std::string font = DefaultSoundFont();
    ASSERT_FALSE(font.empty()) << "no General MIDI sound font installed";
    const std::vector<std::string> pieces = ListAudioFiles(kData + "/music", ".mid");
    ASSERT_FALSE(pieces.empty());
    const std::string path = kData + "/music/" + pieces[0];
    std::ifstream piece(path, std::ios::binary);
    const std::string midi((std::istreambuf_iterator<char>(piece)), std::istreambuf_iterator<char>());
    std::vector<int16_t> expected;
    {
        Synth synth;
        ASSERT_NE(fluid_synth_sfload(synth.synth, font.c_str(), 1), FLUID_FAILED);
        fluid_synth_set_gain(synth.synth, 1.2f);
        expected = synth.Play(midi, 4);
    }
    ASSERT_GT(Rms16(expected), 50.0) << "not a comparison of silence";
    for (const bool resting : {false, true}) {
        SCOPED_TRACE(resting ? "started while the device rests" : "started while the device runs");
        const DiskRecording disk;
        ASSERT_FALSE(disk.folder.empty());
        SdlAudio audio;
        ASSERT_TRUE(audio.Open(font));
        ASSERT_TRUE(audio.MidiOpen(path));
        if (resting) {
            ASSERT_TRUE(WaitFor([&] { return audio.Resting(); }));
        }
        const size_t before = audio.MixedFrames();
        ASSERT_TRUE(audio.MidiPlay());
        ASSERT_TRUE(WaitFor([&] { return audio.MixedFrames() >= before + expected.size(); }));
        audio.Close();
        // The piece begins on a frame, after the silence written before it started.
        const std::vector<int16_t> out = ReadSamples(disk.path, 0);
        size_t found = SIZE_MAX;
        for (size_t at = 0; at + expected.size() <= out.size() && found == SIZE_MAX; at += 2) {
            if (std::equal(expected.begin(), expected.end(), out.begin() + static_cast<std::ptrdiff_t>(at)))
                found = at;
        }
        ASSERT_NE(found, SIZE_MAX) << "the piece sample for sample";
        EXPECT_EQ(std::count(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(found), 0),
                  static_cast<std::ptrdiff_t>(found));
    }
}
