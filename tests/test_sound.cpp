#include "engine/OSound.h"
#include "engine/OSoundData.h"
#include "platform/fake/FakeAudio.h"
#include "tests/support/AudioFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// 100 ms of sound at 8000 frames per second.
std::vector<unsigned char> Wav100ms(int bits = 16)
{
    // That is 800 frames, whatever the sample size, so the time steps in the tests can be reckoned
    // in whole milliseconds.
    return MakeToneWav(1, bits, 8000, 100);
}

class SoundTest : public ::testing::Test {
protected:
    // Declared before the sound object, which refers to it: members are destroyed in reverse
    // order, and OSound may still set the wave line when it ends.
    FakeAudio fake;
    OSound sound{fake};

    // An empty log reads as Failed, so a play that never reached the device fails a comparison
    // with Started or Dropped instead of calling back() on an empty list.
    VoicePlay LastPlay() const
    {
        const auto plays = fake.Plays();
        return plays.empty() ? VoicePlay::Failed : plays.back().result;
    }
    size_t PlayCount() const { return fake.Plays().size(); }
};

}  // namespace

TEST_F(SoundTest, ProgramVoiceDropsOrCutsWhileBusy)
{
    ASSERT_TRUE(sound.LoadFromImage(1, "a", Wav100ms()));
    ASSERT_TRUE(sound.LoadFromImage(2, "b", Wav100ms()));
    EXPECT_EQ(sound.m_mode, 0);

    sound.Play(1, false);
    EXPECT_EQ(LastPlay(), VoicePlay::Started);
    fake.Advance(50);
    sound.Play(2, false);  // still busy: dropped
    EXPECT_EQ(LastPlay(), VoicePlay::Dropped);
    sound.Play(1, false);  // the same sound is dropped too
    EXPECT_EQ(LastPlay(), VoicePlay::Dropped);
    sound.Play(2, true);  // cuts the first one off
    EXPECT_EQ(LastPlay(), VoicePlay::Cut);
    // The cut came at 50 ms, so the second sound runs until 150. This step reaches 149, where the
    // voice is still busy, and the next millisecond frees it.
    fake.Advance(99);
    sound.Play(1, false);
    EXPECT_EQ(LastPlay(), VoicePlay::Dropped);
    fake.Advance(1);  // the second sound has ended
    sound.Play(1, false);
    EXPECT_EQ(LastPlay(), VoicePlay::Started);
    // Dropped and cut plays are logged too, and they must also carry the program mark.
    for (const auto& p : fake.Plays())
        EXPECT_TRUE(p.program);
}

TEST_F(SoundTest, OwnVoicesMixContinueOrRestart)
{
    ASSERT_TRUE(sound.LoadFromImage(1, "a", Wav100ms()));
    // The sound loaded in mode 0 gets its voice from this change of mode; the one loaded below
    // gets its own while loading. Together they make the two voices counted.
    ASSERT_TRUE(sound.SetMode(nullptr, 1));
    EXPECT_EQ(sound.m_mode, 1);
    ASSERT_TRUE(sound.LoadFromImage(2, "b", Wav100ms()));  // loaded in mode 1: voice at once
    EXPECT_EQ(fake.VoiceCount(), 2);

    sound.Play(1, false);
    EXPECT_EQ(LastPlay(), VoicePlay::Started);
    sound.Play(2, false);  // a different sound plays along
    EXPECT_EQ(LastPlay(), VoicePlay::Started);
    fake.Advance(30);
    sound.Play(1, false);
    EXPECT_EQ(LastPlay(), VoicePlay::Continued);
    sound.Play(1, true);
    EXPECT_EQ(LastPlay(), VoicePlay::Restarted);
    // The restart at 30 ms set the sound back to its beginning, so it ends at 130, exactly where
    // this step arrives. A sound at its very end counts as ended.
    fake.Advance(100);
    sound.Play(1, false);  // ended: plays again from the start
    EXPECT_EQ(LastPlay(), VoicePlay::Started);
    for (const auto& p : fake.Plays())
        EXPECT_FALSE(p.program);

    // Back to mode 0: own voices go, sounds stay and play on the program voice.
    ASSERT_TRUE(sound.SetMode(nullptr, 0));
    // A leftover own voice would show here as data that is still set.
    for (const auto& entry : sound.m_sounds)
        EXPECT_FALSE(entry.second.m_sound_data);
    fake.Advance(200);
    sound.Play(2, false);
    EXPECT_TRUE(fake.Plays().back().program);
    EXPECT_EQ(fake.Plays().back().result, VoicePlay::Started);
}

TEST_F(SoundTest, FileImageFreedOnceAVoiceHoldsItAndSoundsSurviveModeChanges)
{
    FakeAudio closed(false);
    OSound s(closed);
    ASSERT_TRUE(s.LoadFromImage(1, "a", Wav100ms()));
    // One image has 8-bit samples and the other 16-bit, so both kinds go through the changes of
    // mode.
    ASSERT_TRUE(s.LoadFromImage(2, "b", Wav100ms(8)));
    EXPECT_FALSE(s.SetMode(nullptr, 1));
    // No voice could be made: the image is all there is.
    EXPECT_TRUE(s.m_sounds[1].m_image);

    closed.SetOpen(true);
    ASSERT_TRUE(s.SetMode(nullptr, 1));
    for (const auto& entry : s.m_sounds) {
        // The voice now holds the samples, so keeping the image as well would store them twice.
        // From here on, every later mode has to get its sound from a voice.
        EXPECT_FALSE(entry.second.m_image);
        ASSERT_TRUE(entry.second.m_sound_data);
        EXPECT_GE(entry.second.m_sound_data->m_voice, 0);
        EXPECT_EQ(entry.second.m_sound_data->GetDataSize(), 0u);  // nor kept by the voice's data
    }
    ASSERT_TRUE(s.LoadFromImage(3, "c", Wav100ms()));  // loaded in mode 1
    EXPECT_FALSE(s.m_sounds[3].m_image);

    // Every sound still plays after each change of mode, on the voice its mode uses.
    const struct {
        int mode;
        bool program;
    } steps[] = {{0, true}, {1, false}, {0, true}, {1, false}};
    for (const auto& step : steps) {
        ASSERT_TRUE(s.SetMode(nullptr, step.mode));
        for (int id = 1; id <= 3; ++id) {
            // 200 ms outlasts the previous 100 ms sound. Without it, the shared voice in mode 0
            // would still be busy and the result would be Dropped.
            closed.Advance(200);
            s.Play(id, false);
            ASSERT_FALSE(closed.Plays().empty());
            EXPECT_EQ(closed.Plays().back().result, VoicePlay::Started) << "mode " << step.mode << " id " << id;
            EXPECT_EQ(closed.Plays().back().program, step.program) << "mode " << step.mode << " id " << id;
        }
        // One voice for each of the three sounds in either mode: going back and forth must neither
        // pile up voices nor lose the only samples left.
        EXPECT_EQ(closed.VoiceCount(), 3) << "mode " << step.mode;
    }
    s.Unload(-1);
    EXPECT_EQ(closed.VoiceCount(), 0);
}

TEST_F(SoundTest, OwnVoicesNeedAnOpenDevice)
{
    FakeAudio closed(false);
    OSound s(closed);
    ASSERT_TRUE(s.LoadFromImage(1, "a", Wav100ms()));
    EXPECT_FALSE(s.SetMode(nullptr, 1));
    // A refused change leaves the old mode in force, so later plays still go to the program voice.
    EXPECT_EQ(s.m_mode, 0);
    s.Play(1, false);
    EXPECT_TRUE(closed.Plays().empty());
    // The device opens later: sounds loaded before it play then.
    closed.SetOpen(true);
    s.Play(1, false);
    // Exactly one entry: the play tried while the device was closed was neither logged nor held
    // back for later.
    EXPECT_EQ(closed.Plays().size(), 1u);
    EXPECT_EQ(closed.Plays().back().result, VoicePlay::Started);
}

TEST_F(SoundTest, VolumeIsAttenuationOfOwnVoices)
{
    EXPECT_EQ(OSoundData::Attenuation(0), -3000);
    // A straight line from -3000 at 0 to 0 at 65535 gives about -1499.98 here; the expected value
    // is that number cut toward zero, not rounded to -1500.
    EXPECT_EQ(OSoundData::Attenuation(32768), -1499);
    EXPECT_EQ(OSoundData::Attenuation(65535), 0);

    ASSERT_TRUE(sound.LoadFromImage(1, "a", Wav100ms()));
    ASSERT_TRUE(sound.LoadFromImage(2, "b", Wav100ms()));
    ASSERT_TRUE(sound.SetMode(nullptr, 1));
    const int v1 = sound.m_sounds[1].m_sound_data->m_voice;
    const int v2 = sound.m_sounds[2].m_sound_data->m_voice;
    const struct {
        int volume, attenuation;
    } cases[] = {{0, -3000}, {32768, -1499}, {65535, 0}};
    for (const auto& c : cases) {
        sound.SetVolume(c.volume);
        EXPECT_EQ(sound.m_volume, c.volume);
        EXPECT_EQ(fake.VoiceAttenuation(v1), c.attenuation);
        EXPECT_EQ(fake.VoiceAttenuation(v2), c.attenuation);
    }
    // Mode 1 leaves the wave line alone.
    EXPECT_EQ(fake.GetLineVolume(AudioLine::Wave), 65535);
    // Every play uses the volume of that moment.
    sound.m_volume = 0;
    // The field was set directly, without SetVolume, so the voice still has attenuation 0 from the
    // last case until this play applies the new volume.
    sound.Play(1, false);
    EXPECT_EQ(fake.VoiceAttenuation(v1), -3000);
}

TEST_F(SoundTest, ProgramVoiceVolumeIsTheWaveLine)
{
    sound.SetVolume(1000);
    EXPECT_EQ(sound.m_volume, 1000);
    EXPECT_EQ(sound.m_volume_out.GetVolume(), 1000);
    EXPECT_EQ(fake.GetLineVolume(AudioLine::Wave), 1000);
    sound.SetVolume(70000);  // outside the line's range: the line keeps its volume
    EXPECT_EQ(fake.GetLineVolume(AudioLine::Wave), 1000);
}

TEST_F(SoundTest, LoadReplacesAndFailedLoadRemoves)
{
    const std::string folder = MakeTempFolder();
    // The two files differ only in their fill byte, 10 or 20, which tells below whose samples the
    // voice holds.
    const auto first = MakeWavImage(1, 8, 8000, std::vector<unsigned char>(800, 10));
    const auto second = MakeWavImage(1, 8, 8000, std::vector<unsigned char>(800, 20));
    ASSERT_TRUE(WriteFileBytes(folder + "/1.wav", first));
    ASSERT_TRUE(WriteFileBytes(folder + "/2.wav", second));
    ASSERT_TRUE(sound.SetMode(nullptr, 1));

    ASSERT_TRUE(sound.Load(5, folder + "/1.wav"));
    ASSERT_TRUE(sound.Load(5, folder + "/2.wav"));
    EXPECT_EQ(sound.m_sounds[5].m_file_name, folder + "/2.wav");
    // Loading under an id in use must free the voice of the sound it replaces, or there would be
    // two.
    EXPECT_EQ(fake.VoiceCount(), 1);
    EXPECT_EQ(fake.VoiceData(sound.m_sounds[5].m_sound_data->m_voice), std::vector<unsigned char>(800, 20));

    EXPECT_FALSE(sound.Load(5, folder + "/missing.wav"));
    // Checked with count, since looking the id up with [] would insert an empty entry. The failed
    // load has also taken away the good sound that was there.
    EXPECT_EQ(sound.m_sounds.count(5), 0u);
    EXPECT_EQ(fake.VoiceCount(), 0);
    sound.Play(5, false);
    EXPECT_TRUE(fake.Plays().empty());
    std::filesystem::remove_all(folder);
}

TEST_F(SoundTest, UnknownIdOrDisabledPlaysNothing)
{
    ASSERT_TRUE(sound.LoadFromImage(1, "a", Wav100ms()));
    sound.Play(99, true);
    sound.m_enabled = false;
    sound.Play(1, true);
    EXPECT_TRUE(fake.Plays().empty());
    sound.Stop(-1);
    sound.m_enabled = true;
    sound.Play(1, true);
    // Only the last play counts: one refused while sound was disabled is not made up for when it
    // is enabled again.
    EXPECT_EQ(PlayCount(), 1u);
}

TEST_F(SoundTest, UnloadFreesVoices)
{
    ASSERT_TRUE(sound.LoadFromImage(1, "a", Wav100ms()));
    ASSERT_TRUE(sound.LoadFromImage(2, "b", Wav100ms()));
    sound.Play(1, false);  // makes the program-voice copy
    ASSERT_TRUE(sound.SetMode(nullptr, 1));
    // Sound 1 has its program-voice copy and its own voice, and sound 2 has its own. Unloading 2
    // therefore leaves two, both belonging to sound 1.
    EXPECT_EQ(fake.VoiceCount(), 3);
    sound.Unload(2);
    EXPECT_EQ(fake.VoiceCount(), 2);
    sound.Unload(-1);
    EXPECT_TRUE(sound.m_sounds.empty());
    EXPECT_EQ(fake.VoiceCount(), 0);
}

// Reading past the end pads with silence of the right kind and counts only what was copied.
TEST(SoundData, ReadPadsWithSilence)
{
    FakeAudio fake;
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        const std::vector<unsigned char> samples = {1, 2, 3, 4, 5, 6};
        auto image = std::make_shared<const std::vector<unsigned char>>(MakeWavImage(1, bits, 8000, samples));
        OSoundData data(fake);
        ASSERT_TRUE(data.MapFile(image));
        EXPECT_EQ(data.GetDataSize(), 6u);
        unsigned char buf[10];
        EXPECT_EQ(data.Read(buf, 4), 4u);
        // Four of the six bytes are gone, so two are copied and the other eight of the buffer are
        // filled. A further read returns 0 until Rewind.
        EXPECT_EQ(data.Read(buf, 10), 2u);
        EXPECT_EQ(buf[0], 5);
        EXPECT_EQ(buf[1], 6);
        // 8-bit WAV samples are unsigned with their middle at 128, while 16-bit ones are signed
        // with silence at 0.
        const unsigned char pad = bits == 8 ? 128 : 0;
        for (int i = 2; i < 10; ++i)
            EXPECT_EQ(buf[i], pad);
        EXPECT_EQ(data.Read(buf, 10), 0u);
        data.Rewind();
        EXPECT_EQ(data.Read(buf, 10), 6u);
    }
}

TEST_F(SoundTest, EightBitSamplesReachTheVoiceUnchanged)
{
    std::vector<unsigned char> samples;
    // Every byte value occurs once, so a shift of sign or a change of sample size on the way to
    // the voice would show.
    for (int i = 0; i < 256; ++i)
        samples.push_back(static_cast<unsigned char>(i));
    ASSERT_TRUE(sound.LoadFromImage(1, "a", MakeWavImage(2, 8, 8000, samples)));
    ASSERT_TRUE(sound.SetMode(nullptr, 1));
    const int voice = sound.m_sounds[1].m_sound_data->m_voice;
    EXPECT_EQ(fake.VoiceBits(voice), 8);
    EXPECT_EQ(fake.VoiceData(voice), samples);
}

TEST(SoundLifetime, EndRestoresTheWaveLineOnlyInProgramVoiceMode)
{
    FakeAudio fake;
    // Set before OSound is built, because its constructor reads the line volume it will later put
    // back.
    fake.SetLineVolume(AudioLine::Wave, 40000);
    {
        OSound s(fake);
        EXPECT_EQ(s.m_saved_volume, 40000);
        s.SetVolume(100);
        EXPECT_EQ(fake.GetLineVolume(AudioLine::Wave), 100);
    }
    EXPECT_EQ(fake.GetLineVolume(AudioLine::Wave), 40000);
    {
        OSound s(fake);
        s.SetVolume(100);
        // Ending in mode 1 leaves the line at 100, although 40000 was saved: the restore depends
        // on the mode at the end, not on the one in which the volume was set.
        ASSERT_TRUE(s.SetMode(nullptr, 1));
    }
    EXPECT_EQ(fake.GetLineVolume(AudioLine::Wave), 100);
    // Built while no device was open: nothing to restore, the line keeps what was set.
    FakeAudio closed(false);
    {
        OSound s(closed);
        EXPECT_EQ(s.m_saved_volume, -1);
        // Opening the device later does not fill in the saved volume; it stays -1, and the end of
        // OSound then leaves the line at 500.
        closed.SetOpen(true);
        s.SetVolume(500);
    }
    EXPECT_EQ(closed.GetLineVolume(AudioLine::Wave), 500);
}
