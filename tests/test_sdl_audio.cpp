// The real SDL2_mixer path, headless with the dummy audio driver.
#include "engine/OAudioSystem.h"
#include "engine/OMusic.h"
#include "engine/OSound.h"
#include "platform/AudioFolder.h"
#include "platform/Platform.h"
#include "platform/SoundFontSubset.h"
#include "platform/fake/FakeClock.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/MemoryCap.h"
#include "tests/support/MixerHeld.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SdlAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    void SetUp() override
    {
        folder = MakeTempFolder();
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string folder;
};

}  // namespace

TEST_F(SdlAudioTest, WavPlaysAndEndsOnBothVoices)
{
    SdlAudio audio;
    EXPECT_EQ(audio.GetLineVolume(AudioLine::Wave), -1);
    ASSERT_TRUE(audio.Open(DefaultSoundFont()));
    EXPECT_EQ(audio.GetLineVolume(AudioLine::Wave), 65535);
    {
        OSound sound(audio);
        ASSERT_TRUE(WriteFileBytes(folder + "/a.wav", MakeToneWav(1, 8, 11025, 200)));
        ASSERT_TRUE(WriteFileBytes(folder + "/b.wav", MakeToneWav(2, 16, 22050, 200)));
        ASSERT_TRUE(sound.Load(1, folder + "/a.wav"));
        ASSERT_TRUE(sound.Load(2, folder + "/b.wav"));

        // The sounds are short: each one is asked about while the device is held, so it cannot
        // have ended in between. The program voice: a second sound is dropped while the first
        // plays.
        {
            const MixerHeld held;
            ASSERT_TRUE(held) << "no playing device to hold";
            sound.Play(1, false);
            const int image_voice = sound.m_sounds[1].m_image_voice;
            ASSERT_GE(image_voice, 0);
            EXPECT_EQ(audio.PlayOnProgramVoice(image_voice, false), VoicePlay::Dropped);
        }

        ASSERT_TRUE(sound.SetMode(nullptr, 1));
        sound.SetVolume(65535);
        int voice = -1;
        {
            const MixerHeld held;
            sound.Play(2, false);
            voice = sound.m_sounds[2].m_sound_data->m_voice;
            EXPECT_TRUE(audio.IsVoicePlaying(voice));
            EXPECT_EQ(audio.PlayVoice(voice, false), VoicePlay::Continued);
        }
        EXPECT_TRUE(WaitFor([&] { return !audio.IsVoicePlaying(voice); }, kPatienceMs));
        {
            const MixerHeld held;
            EXPECT_EQ(audio.PlayVoice(voice, false), VoicePlay::Started);
            EXPECT_EQ(audio.PlayVoice(voice, true), VoicePlay::Restarted);
        }
    }
    audio.Close();
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_EQ(audio.GetLineVolume(AudioLine::Wave), -1);
}

// 8 MB of 8-bit samples at a few hundred frames per second need a conversion buffer hundreds of
// times as large on the way to the device format: more than SDL's int sizes hold. Such a sound
// gets no voice instead of a corrupted heap, mono or stereo.
TEST_F(SdlAudioTest, SoundTooLongToConvertGetsNoVoice)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(DefaultSoundFont()));
    const std::vector<unsigned char> samples(8u << 20, 128);
    struct Case {
        int channels, rate;
    };
    for (const Case& c : {Case{1, 100}, Case{2, 200}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) + " Hz");
        AudioPcm pcm = PcmOf(samples, c.channels, 8, c.rate);
        EXPECT_EQ(audio.CreateVoice(pcm), -1);
        pcm.size = 4000;  // a few seconds convert fine
        const int voice = audio.CreateVoice(pcm);
        EXPECT_GE(voice, 0);
        EXPECT_EQ(audio.PlayVoice(voice, false), VoicePlay::Started);
        audio.DestroyVoice(voice);
    }
    audio.Close();
}

// Each voice keeps its samples in the device's format (16-bit at the device's rate, which the
// mixer plays as they are) and nothing more: no room left over from the conversion, and a mono
// sound, which comes out the same on both channels, in one channel.
TEST_F(SdlAudioTest, VoiceHoldsOnlyItsConvertedSamples)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(DefaultSoundFont()));
    struct Case {
        int channels, bits, rate;
    };
    ASSERT_EQ(audio.DeviceChannels(), 2);
    ASSERT_GT(audio.DeviceRate(), 0);
    for (const Case& c : {Case{1, 16, 22050}, Case{1, 8, 11025}, Case{2, 16, 44100}, Case{2, 8, 8000}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) + " bits, " +
                     std::to_string(c.rate) + " Hz");
        // Half a second of 2-byte samples.
        const double expected = audio.DeviceRate() / 2.0 * 2 * c.channels;
        const int frames = c.rate / 2;  // half a second
        const std::vector<unsigned char> samples(static_cast<size_t>(frames * c.channels * c.bits / 8), 100);
        const int voice = audio.CreateVoice(PcmOf(samples, c.channels, c.bits, c.rate));
        ASSERT_GE(voice, 0);
        // Give or take the resampler's edge.
        EXPECT_NEAR(static_cast<double>(audio.VoiceBytes(voice)), expected, expected * 0.01);
        audio.DestroyVoice(voice);
        EXPECT_EQ(audio.VoiceBytes(voice), 0u);
    }
    audio.Close();
}

// A mono sound is doubled into both channels only while some channel plays it: on its own
// channel or on the program voice. Once none does, the next sound played lets the copy go, and
// the sound plays again from its one channel.
TEST_F(SdlAudioTest, AMonoSoundHoldsBothChannelsOnlyWhilePlaying)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(DefaultSoundFont()));
    ASSERT_EQ(audio.DeviceChannels(), 2);
    const auto mono = [&](int frames) {
        const std::vector<unsigned char> samples(static_cast<size_t>(frames) * 2, 60);
        return audio.CreateVoice(PcmOf(samples, 1, 16, audio.DeviceRate()));
    };
    const int blip = mono(audio.DeviceRate() / 50);      // 20 ms
    const int long_one = mono(audio.DeviceRate() * 20);  // outlasts the test
    const int other = mono(audio.DeviceRate() / 50);
    ASSERT_GE(blip, 0);
    ASSERT_GE(long_one, 0);
    ASSERT_GE(other, 0);
    const size_t rest = audio.VoiceBytes(blip);
    const size_t long_rest = audio.VoiceBytes(long_one);
    ASSERT_GT(rest, 0u);

    ASSERT_EQ(audio.PlayVoice(blip, false), VoicePlay::Started);
    EXPECT_EQ(audio.VoiceBytes(blip), rest * 3) << "both channels while it plays";
    ASSERT_TRUE(WaitFor([&] { return !audio.IsVoicePlaying(blip); }, kPatienceMs));
    ASSERT_EQ(audio.PlayVoice(other, false), VoicePlay::Started);
    EXPECT_EQ(audio.VoiceBytes(blip), rest) << "let go once it ended";
    EXPECT_EQ(audio.PlayVoice(blip, false), VoicePlay::Started) << "and plays again";

    // On the program voice it keeps its copy as long as that plays it.
    ASSERT_EQ(audio.PlayOnProgramVoice(long_one, false), VoicePlay::Started);
    EXPECT_FALSE(audio.IsVoicePlaying(long_one));
    ASSERT_TRUE(
        WaitFor([&] { return !audio.IsVoicePlaying(other) && !audio.IsVoicePlaying(blip); }, kPatienceMs));
    ASSERT_EQ(audio.PlayVoice(other, false), VoicePlay::Started);
    EXPECT_EQ(audio.VoiceBytes(long_one), long_rest * 3);
    EXPECT_EQ(audio.VoiceBytes(blip), rest);
    EXPECT_EQ(audio.PlayOnProgramVoice(blip, true), VoicePlay::Cut);
    audio.PlayVoice(other, true);
    EXPECT_EQ(audio.VoiceBytes(long_one), long_rest) << "cut off the program voice, it lets go";
    audio.DestroyVoice(blip);
    EXPECT_EQ(audio.VoiceBytes(blip), 0u);
    audio.Close();
}

// Every voice plays on a channel of its own, as many as there are voices, and the program voice
// on one more: a voice on the program voice does not play as itself. A voice destroyed while it
// plays falls silent on both, and its slot comes back silent for the next sound.
TEST_F(SdlAudioTest, VoicesPlayOnChannelsOfTheirOwnBesideTheProgramVoice)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(DefaultSoundFont()));
    // Ten seconds each: none ends while the test looks.
    const std::vector<unsigned char> samples(8000 * 10, 200);
    const AudioPcm pcm = PcmOf(samples, 1, 8, 8000);
    std::vector<int> voices;
    for (int i = 0; i < 12; ++i) {
        voices.push_back(audio.CreateVoice(pcm));
        ASSERT_EQ(voices.back(), i);
    }
    for (int v : voices)
        EXPECT_EQ(audio.PlayVoice(v, false), VoicePlay::Started) << "voice " << v;
    for (int v : voices)
        EXPECT_TRUE(audio.IsVoicePlaying(v)) << "voice " << v;

    const int spare = audio.CreateVoice(pcm);
    ASSERT_EQ(spare, 12);
    EXPECT_EQ(audio.PlayOnProgramVoice(spare, false), VoicePlay::Started);
    EXPECT_FALSE(audio.IsVoicePlaying(spare)) << "the program voice is a channel of its own";
    EXPECT_EQ(audio.PlayOnProgramVoice(voices[0], false), VoicePlay::Dropped);
    EXPECT_EQ(audio.PlayVoice(spare, false), VoicePlay::Started);
    EXPECT_EQ(audio.PlayVoice(spare, false), VoicePlay::Continued);

    // Destroyed while on the program voice and on its own channel: both fall silent.
    audio.DestroyVoice(spare);
    EXPECT_FALSE(audio.IsVoicePlaying(spare));
    EXPECT_EQ(audio.PlayOnProgramVoice(voices[0], false), VoicePlay::Started);
    EXPECT_EQ(audio.PlayOnProgramVoice(voices[1], true), VoicePlay::Cut);

    audio.DestroyVoice(voices[3]);
    EXPECT_EQ(audio.VoiceBytes(voices[3]), 0u);
    EXPECT_EQ(audio.PlayVoice(voices[3], false), VoicePlay::Failed);
    for (int v : voices)
        EXPECT_EQ(audio.IsVoicePlaying(v), v != voices[3]) << "voice " << v;
    EXPECT_EQ(audio.CreateVoice(pcm), voices[3]) << "the first free slot";
    EXPECT_FALSE(audio.IsVoicePlaying(voices[3])) << "a new sound waits to be played";
    EXPECT_EQ(audio.PlayVoice(voices[3], false), VoicePlay::Started);
    audio.Close();
}

namespace {

int ThreadCount()
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)task;
        ++count;
    }
    return count;
}

}  // namespace

// The music costs one synthesiser on the audio thread: reading the sound font and playing start
// no threads of their own, and the synthesiser is set up for a small soundtrack.
TEST_F(SdlAudioTest, MidiSynthStartsNoThreadsAndIsSetUpForASmallSoundtrack)
{
    ASSERT_FALSE(DefaultSoundFont().empty()) << "no General MIDI sound font installed";
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(DefaultSoundFont()));
    MidiSynthConfig config;
    EXPECT_FALSE(audio.GetMidiSynthConfig(&config)) << "no synthesiser before the first track";
    const int threads_open = ThreadCount();
    ASSERT_TRUE(WriteFileBytes(folder + "/tune.mid", MakeMidiFile({60, 64, 67, 72, 76, 79}, 96)));
    ASSERT_TRUE(audio.MidiOpen(folder + "/tune.mid"));
    ASSERT_TRUE(audio.MidiPlay());
    EXPECT_EQ(audio.MidiStatus(), MidiState::Playing);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the audio thread renders
    EXPECT_EQ(ThreadCount(), threads_open);
    ASSERT_TRUE(audio.GetMidiSynthConfig(&config));
    EXPECT_LE(config.sample_rate, 22050);
    EXPECT_LE(config.polyphony, 64);
    EXPECT_EQ(config.cpu_cores, 1);
    EXPECT_FALSE(config.reverb);
    EXPECT_FALSE(config.chorus);
    EXPECT_TRUE(config.dynamic_samples);
    // A tune without program changes plays on program 0: the synthesiser has its presets only.
    SoundFontSubset program_zero;
    ASSERT_TRUE(MakeSoundFontSubset(DefaultSoundFont(), {0}, &program_zero));
    EXPECT_GT(program_zero.presets, 0);
    EXPECT_EQ(config.presets, program_zero.presets);
    // A second track reuses the synthesiser: still no thread more.
    ASSERT_TRUE(audio.MidiOpen(folder + "/tune.mid"));
    ASSERT_TRUE(audio.MidiPlay());
    EXPECT_EQ(ThreadCount(), threads_open);
    audio.Close();
}

// A piece is a few kilobytes. A file in a piece's place that is far larger, a pipe or a folder is
// refused without being read: read whole, a huge one took the memory of the machine and held the
// music worker past the program's end, and a pipe held it for good. Run where the process may take
// only a little more memory than it has, and with an alarm for a hang.
TEST_F(SdlAudioTest, MidiFileThatIsNoPlainSmallFileIsRefusedUnread)
{
    ASSERT_FALSE(DefaultSoundFont().empty()) << "no General MIDI sound font installed";
    const std::vector<unsigned char> tune = MakeMidiFile({60, 64, 67}, 96);
    ASSERT_TRUE(WriteFileBytes(folder + "/tune.mid", tune));
    ASSERT_TRUE(WriteFileBytes(folder + "/huge.mid", tune));
    std::filesystem::resize_file(folder + "/huge.mid", 1ull << 30);
    ASSERT_EQ(mkfifo((folder + "/pipe.mid").c_str(), 0600), 0);
    std::filesystem::create_directory(folder + "/folder.mid");
    const char* const refused[] = {"huge.mid", "pipe.mid", "folder.mid"};
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(120);  // only a broken build waits this long
        if (!CapAddressSpace(256u << 20))
            _exit(2);
        try {
            SdlAudio audio;
            if (!audio.Open(DefaultSoundFont()))
                _exit(2);
            for (int i = 0; i < 3; ++i)
                if (audio.MidiOpen(folder + "/" + refused[i]))
                    _exit(10 + i);
            // A piece after them still plays.
            _exit(audio.MidiOpen(folder + "/tune.mid") ? 0 : 4);
        } catch (...) {
            _exit(3);  // out of memory, not back into the test runner
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    const int code = WEXITSTATUS(status);
    EXPECT_EQ(code, 0) << (code >= 10 && code < 13 ? std::string("opened ") + refused[code - 10]
                           : code == 3             ? std::string("ran out of memory")
                                                   : std::string("failed"));
}

// A track that reaches its end reads as stopped (the music worker then starts the next one);
// closed, it reads as closed.
TEST_F(SdlAudioTest, MidiTrackThatEndsReadsStopped)
{
    ASSERT_FALSE(DefaultSoundFont().empty()) << "no General MIDI sound font installed";
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(DefaultSoundFont()));
    ASSERT_TRUE(WriteFileBytes(folder + "/short.mid", MakeMidiFile({60, 67}, 24)));  // a quarter second
    ASSERT_TRUE(audio.MidiOpen(folder + "/short.mid"));
    EXPECT_EQ(audio.MidiStatus(), MidiState::Stopped) << "opened, not yet playing";
    ASSERT_TRUE(audio.MidiPlay());
    EXPECT_TRUE(WaitFor([&] { return audio.MidiStatus() == MidiState::Stopped; }, kPatienceMs));
    audio.MidiClose();
    EXPECT_EQ(audio.MidiStatus(), MidiState::Closed);
    audio.Close();
}

TEST_F(SdlAudioTest, MidiWrittenByTheTestPlays)
{
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(DefaultSoundFont()));
    ASSERT_FALSE(DefaultSoundFont().empty()) << "no General MIDI sound font installed";
    ASSERT_TRUE(WriteFileBytes(folder + "/tune.mid", MakeMidiFile({60, 64, 67, 72}, 96)));
    ASSERT_TRUE(WriteFileBytes(folder + "/fake.mid", MakeToneWav(1, 8, 8000, 100)));
    {
        OMusic music(audio);
        ASSERT_TRUE(music.AddTrack(0, folder + "/tune.mid"));
        ASSERT_TRUE(music.AddTrack(1, folder + "/fake.mid"));
        music.Play(0);
        EXPECT_TRUE(WaitFor([&] { return audio.MidiStatus() == MidiState::Playing; }, kPatienceMs));
        music.SetVolume(30000);
        EXPECT_EQ(audio.GetLineVolume(AudioLine::Synth), 30000);
        // A WAV file named .mid is no MIDI file: it stays silent.
        music.Play(1);
        EXPECT_TRUE(WaitFor([&] { return audio.MidiStatus() == MidiState::Closed; }, kPatienceMs));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(audio.MidiStatus(), MidiState::Closed);
        music.Play(0);
        EXPECT_TRUE(WaitFor([&] { return audio.MidiStatus() == MidiState::Playing; }, kPatienceMs));
    }
    // The music object's end closed the track.
    EXPECT_EQ(audio.MidiStatus(), MidiState::Closed);
    audio.Close();
}

TEST_F(SdlAudioTest, ProgramObjectsOpenAndCloseInOrder)
{
    // The music's time-outs run on the platform's clock: standing still, the close below can only
    // end because the worker did.
    struct StillClock {
        StillClock()
        {
            PlatformServices services;
            services.clock = &clock;
            SetPlatform(services);
        }
        ~StillClock() { ResetPlatform(); }
        FakeClock clock;
    } still_clock;
    EXPECT_EQ(g_sound.m_volume_out.GetVolume(), -1);
    ASSERT_TRUE(OpenAudio());
    EXPECT_EQ(g_sound.m_volume_out.GetVolume(), 65535);
    EXPECT_EQ(g_music.m_volume_out.GetVolume(), 65535);
    ASSERT_TRUE(WriteFileBytes(folder + "/i0.wav", MakeToneWav(1, 16, 22050, 100)));
    ASSERT_TRUE(g_sound.SetMode(nullptr, 1));
    ASSERT_TRUE(g_sound.Load(0, folder + "/i0.wav"));
    g_sound.Play(0, false);
    ASSERT_TRUE(WriteFileBytes(folder + "/x.mid", MakeMidiFile({60}, 96)));
    ASSERT_TRUE(g_music.AddTrack(0, folder + "/x.mid"));
    g_music.Play(kMusicRandomTrack);
    EXPECT_TRUE(WaitFor([] { return ProgramAudio().MidiStatus() == MidiState::Playing; }, kPatienceMs));
    CloseAudio();
    EXPECT_TRUE(g_sound.m_sounds.empty());
    EXPECT_FALSE(ProgramAudio().IsOpen());
    EXPECT_FALSE(g_music.AddTrack(1, folder + "/x.mid"));  // the worker has ended
    CloseAudio();
}

namespace {

// True while a thread of this process waits inside an open call.
bool SomeThreadWaitsInOpen()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "syscall");
        long number = -1;
        if (in >> number && number == SYS_openat)
            return true;
    }
    return false;
}

}  // namespace

// A music worker stuck opening the font at shut-down is left running: it may come back
// at any moment into the device, the font and the library. The program then ends at once
// without destroying a single static object under it. A static built last stands for them: it
// would be the first destroyed.
TEST_F(SdlAudioTest, ProgramLeavingAStuckMusicWorkerEndsWithoutDestroyingWhatItUses)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string font = folder + "/font.sf2";
    ASSERT_EQ(mkfifo(font.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileBytes(folder + "/x.mid", MakeMidiFile({60}, 96)));
    struct Destroyed {
        ~Destroyed()
        {
            std::fprintf(stderr, "a static object was destroyed\n");
            _exit(3);
        }
    };
    const auto stuck_at_exit = [&] {
        FakeClock clock;
        PlatformServices services;
        services.clock = &clock;
        SetPlatform(services);
        if (!OpenAudio(font) || !g_music.AddTrack(0, folder + "/x.mid"))
            _exit(10);
        g_music.Play(0);
        // The worker opens the font, a pipe no one writes: the open waits for ever.
        if (!WaitFor(SomeThreadWaitsInOpen, kPatienceMs))
            _exit(11);
        std::atomic<bool> closed{false};
        std::thread time_passes([&] {
            while (!closed) {
                clock.Advance(100);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        CloseAudio();
        closed = true;
        time_passes.join();
        std::filesystem::remove_all(folder);
        static Destroyed last;
        ExitProgram(0);
    };
    EXPECT_EXIT(stuck_at_exit(), ::testing::ExitedWithCode(0), "music thread did not end in time");
}

TEST_F(SdlAudioTest, FolderListingFindsSuffixIgnoringCaseInNameOrder)
{
    for (const char* name : {"c.mid", "a.MID", "b.mid", "notes.txt", "mid"})
        ASSERT_TRUE(WriteFileBytes(folder + "/" + name, {1}));
    std::filesystem::create_directory(folder + "/d.mid");
    EXPECT_EQ(ListAudioFiles(folder, ".mid"), std::vector<std::string>({"a.MID", "b.mid", "c.mid"}));
    EXPECT_TRUE(ListAudioFiles(folder + "/none", ".mid").empty());
}
