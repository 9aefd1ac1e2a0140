#include "engine/OMusic.h"
#include "platform/fake/FakeAudio.h"
#include "tests/support/AudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

constexpr int kPollMs = 40;

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeTempFolder();
        ASSERT_FALSE(folder.empty());
        for (const char* name : {"a", "b", "c"})
            ASSERT_TRUE(WriteFileBytes(Track(name), MakeMidiFile({60, 64, 67}, 96)));
    }
    void TearDown() override
    {
        music.reset();
        std::filesystem::remove_all(folder);
    }

    std::string Track(const std::string& name) const { return folder + "/" + name + ".mid"; }

    void Start() { music = std::make_unique<OMusic>(fake, kPollMs); }

    // Waits until the worker has polled the sequencer a few more times.
    void LetPollsPass(int polls = 3)
    {
        ASSERT_TRUE(fake.WaitMidiStatusCalls(fake.MidiStatusCalls() + polls, 3000));
    }

    std::vector<std::string> Opens() const
    {
        std::vector<std::string> opens;
        for (const auto& c : fake.MidiCalls())
            if (c.rfind("open", 0) == 0)
                opens.push_back(c);
        return opens;
    }

    std::string folder;
    FakeAudio fake;
    std::unique_ptr<OMusic> music;
};

}  // namespace

TEST_F(MusicTest, AddTrackOfMissingFileFailsAtOnce)
{
    Start();
    const auto t = Clock::now();
    EXPECT_FALSE(music->AddTrack(0, folder + "/none.mid"));
    EXPECT_LT(MsSince(t), 100);
    music->Play(0);
    LetPollsPass();
    EXPECT_TRUE(Opens().empty());
}

TEST_F(MusicTest, PlaysTheKeyAndNothingForAMissingKey)
{
    Start();
    ASSERT_TRUE(music->AddTrack(4, Track("a")));
    ASSERT_TRUE(music->AddTrack(4, Track("b")));  // the same key again keeps the second path
    music->Play(4);
    EXPECT_TRUE(music->m_playing);
    ASSERT_TRUE(fake.WaitMidiCalls(3, 2000));
    EXPECT_EQ(fake.MidiCalls(), std::vector<std::string>({"close", "open " + Track("b"), "play"}));

    music->Play(99);
    LetPollsPass();
    EXPECT_EQ(fake.MidiCalls().back(), "close");
    EXPECT_EQ(Opens().size(), 1u);
    EXPECT_EQ(fake.OpenTrack(), "");
}

TEST_F(MusicTest, RandomTrackComesFromThePlaylist)
{
    Start();
    music->Play(kMusicRandomTrack);  // empty playlist: silence, no failure
    LetPollsPass();
    EXPECT_TRUE(Opens().empty());

    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(music->AddTrack(k, Track(std::string(1, static_cast<char>('a' + k)))));
    music->Play(kMusicRandomTrack);
    LetPollsPass();
    const auto opens = Opens();
    ASSERT_EQ(opens.size(), 1u);
    const std::vector<std::string> allowed = {"open " + Track("a"), "open " + Track("b"), "open " + Track("c")};
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), opens[0]), allowed.end()) << opens[0];
}

TEST_F(MusicTest, NextTrackStartsOnlyAfterATrackEnded)
{
    fake.SetMidiLength(60000);
    Start();
    ASSERT_TRUE(music->AddTrack(0, Track("a")));
    ASSERT_TRUE(music->AddTrack(1, Track("b")));
    music->Play(0);
    LetPollsPass(4);
    EXPECT_EQ(Opens().size(), 1u);  // still playing: nothing new

    fake.Advance(60000);  // the track ends
    LetPollsPass(3);
    EXPECT_EQ(Opens().size(), 2u);
    EXPECT_NE(fake.OpenTrack(), "");

    // After a stop nothing starts by itself.
    music->Stop();
    EXPECT_FALSE(music->m_playing);
    fake.Advance(120000);
    LetPollsPass(4);
    EXPECT_EQ(Opens().size(), 2u);
    EXPECT_EQ(fake.OpenTrack(), "");
}

TEST_F(MusicTest, FailedOpenOrPlayStaysSilent)
{
    ASSERT_TRUE(WriteFileBytes(Track("text"), {'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'}));
    Start();
    ASSERT_TRUE(music->AddTrack(0, Track("text")));
    music->Play(0);
    LetPollsPass(4);
    EXPECT_EQ(Opens(), std::vector<std::string>({"open! " + Track("text")}));

    ASSERT_TRUE(music->AddTrack(1, Track("a")));
    fake.SetMidiPlayFails(true);
    music->Play(1);
    LetPollsPass(4);
    EXPECT_EQ(Opens().size(), 2u);
    EXPECT_EQ(fake.MidiCalls().back(), "close");
}

// Commands given in quick succession each keep their own value.
TEST_F(MusicTest, QuickCommandsAreNotLost)
{
    Start();
    ASSERT_TRUE(music->AddTrack(0, Track("a")));
    ASSERT_TRUE(music->AddTrack(1, Track("b")));
    music->Play(0);
    music->Stop();
    music->RemoveTrack(kMusicAllTracks);
    ASSERT_TRUE(music->AddTrack(5, Track("c")));
    music->Play(kMusicRandomTrack);
    LetPollsPass();
    const auto opens = Opens();
    ASSERT_FALSE(opens.empty());
    EXPECT_EQ(opens.back(), "open " + Track("c"));

    music->RemoveTrack(5);
    for (int key : {5, 0, 1})  // 0 and 1 went with the remove of every track
        music->Play(key);
    LetPollsPass();
    EXPECT_EQ(Opens().size(), opens.size());
}

// The worker is busy in a slow sequencer call: AddTrack waits for its answer, and gives up
// (without the track being added later) when it takes too long.
TEST_F(MusicTest, AddTrackWaitsForTheWorkerWithATimeOut)
{
    Start();
    ASSERT_TRUE(music->AddTrack(0, Track("a")));
    fake.SetMidiOpenDelay(500);
    music->Play(0);
    auto t = Clock::now();
    ASSERT_TRUE(music->AddTrack(1, Track("b")));
    EXPECT_GE(MsSince(t), 300);

    fake.SetMidiOpenDelay(5000);
    music->Play(0);
    t = Clock::now();
    EXPECT_FALSE(music->AddTrack(2, Track("c")));
    const long long waited = MsSince(t);
    EXPECT_GE(waited, 2900);
    EXPECT_LT(waited, 4000);
    fake.SetMidiOpenDelay(0);
    ASSERT_TRUE(fake.WaitMidiCalls(fake.MidiCalls().size() + 1, 4000));  // the slow open ends
    music->Play(2);
    LetPollsPass();
    for (const auto& open : Opens())
        EXPECT_NE(open, "open " + Track("c"));
}

TEST_F(MusicTest, ShutDownEndsTheWorkerAndClosesTheTrack)
{
    Start();
    ASSERT_TRUE(music->AddTrack(0, Track("a")));
    music->Play(0);
    ASSERT_TRUE(fake.WaitMidiCalls(3, 2000));
    const auto t = Clock::now();
    music.reset();
    EXPECT_LT(MsSince(t), 500);
    EXPECT_EQ(fake.MidiCalls().back(), "close");
    EXPECT_FALSE(fake.Abandoned());
}

TEST_F(MusicTest, ShutDownWhileTheWorkerIsStuckTakesAboutASecond)
{
    Start();
    ASSERT_TRUE(music->AddTrack(0, Track("a")));
    fake.SetMidiOpenDelay(10000);
    music->Play(0);
    ASSERT_TRUE(fake.WaitMidiCalls(1, 2000));  // the close before the open
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto t = Clock::now();
    music.reset();
    const long long took = MsSince(t);
    EXPECT_GE(took, 900);
    EXPECT_LT(took, 1500);
    // The device is left alone: it must never be closed under the stuck worker.
    EXPECT_TRUE(fake.Abandoned());
    // The fake's destructor releases the stuck call and waits for the worker to leave it.
}

TEST_F(MusicTest, VolumeIsTheSynthesizerLineAndIsRestored)
{
    fake.SetLineVolume(AudioLine::Synth, 20000);
    Start();
    EXPECT_EQ(music->m_saved_volume, 20000);
    music->SetVolume(100);
    EXPECT_EQ(music->m_volume_out.GetVolume(), 100);
    music->SetVolume(-1);
    music->SetVolume(65536);
    EXPECT_EQ(fake.GetLineVolume(AudioLine::Synth), 100);
    EXPECT_EQ(fake.GetLineVolume(AudioLine::Wave), 65535);
    music.reset();
    EXPECT_EQ(fake.GetLineVolume(AudioLine::Synth), 20000);
}
