#include "engine/OMusic.h"
#include "platform/fake/FakeAudio.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/AudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace {

constexpr int kPollMs = 40;
constexpr int kAddTimeoutMs = 3000;
constexpr int kQuitTimeoutMs = 1000;
// How long the test waits for the worker to get somewhere: only a broken build waits this long.
constexpr int kPatienceMs = 60000;
// A look whether a waiting call is still waiting; a loaded machine can only make it look too early.
constexpr std::chrono::milliseconds kGlance(50);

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

    // The time-outs run on the test's clock, which stands still unless the test moves it.
    void Start()
    {
        music = std::make_unique<OMusic>(fake, MusicTiming{kPollMs, kAddTimeoutMs, kQuitTimeoutMs, &clock});
    }

    // Waits until the worker has polled the sequencer a few more times.
    void LetPollsPass(int polls = 3)
    {
        ASSERT_TRUE(fake.WaitMidiStatusCalls(fake.MidiStatusCalls() + polls, kPatienceMs));
    }

    // Runs call on another thread and returns once it has started a time-out on the clock.
    template <class F> auto StartWaiting(F call)
    {
        const int reads = clock.Reads();
        auto result = std::async(std::launch::async, call);
        // The first reading starts the time-out, the second is its first look.
        for (int waited = 0; clock.Reads() < reads + 2 && waited < kPatienceMs; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(clock.Reads(), reads + 2) << "the call never started a time-out";
        return result;
    }

    // The result of a call that must end now; should it still wait, fails and lets it end.
    template <class T> T Ended(std::future<T>& call)
    {
        if (call.wait_for(std::chrono::milliseconds(kPatienceMs)) != std::future_status::ready) {
            ADD_FAILURE() << "the call did not end when its time-out passed";
            clock.Advance(kPatienceMs);
        }
        return call.get();
    }

    // Holds the worker inside a sequencer call.
    void StickTheWorker()
    {
        fake.HoldMidiOpen(true);
        music->Play(0);
        ASSERT_TRUE(fake.WaitMidiOpenHeld(kPatienceMs));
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
    FakeClock clock;
    FakeAudio fake;
    std::unique_ptr<OMusic> music;
};

}  // namespace

TEST_F(MusicTest, AddTrackOfMissingFileFailsAtOnce)
{
    Start();
    // The worker is never asked: it would have taken the track.
    EXPECT_FALSE(music->AddTrack(0, folder + "/none.mid"));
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
    ASSERT_TRUE(fake.WaitMidiCalls(3, kPatienceMs));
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

// The worker is stuck in a sequencer call: AddTrack waits for its answer, and gives up (without the
// track being added later) once the time-out has passed on the clock.
TEST_F(MusicTest, AddTrackWaitsForTheWorkerWithATimeOut)
{
    Start();
    ASSERT_TRUE(music->AddTrack(0, Track("a")));
    StickTheWorker();
    auto answered = StartWaiting([&] { return music->AddTrack(1, Track("b")); });
    clock.Advance(kAddTimeoutMs - 1);
    EXPECT_EQ(answered.wait_for(kGlance), std::future_status::timeout);
    fake.HoldMidiOpen(false);  // the worker answers just in time
    EXPECT_TRUE(answered.get());

    StickTheWorker();
    auto given_up = StartWaiting([&] { return music->AddTrack(2, Track("c")); });
    clock.Advance(kAddTimeoutMs - 1);
    EXPECT_EQ(given_up.wait_for(kGlance), std::future_status::timeout);
    clock.Advance(1);
    EXPECT_FALSE(Ended(given_up));
    const size_t calls = fake.MidiCalls().size();
    fake.HoldMidiOpen(false);
    ASSERT_TRUE(fake.WaitMidiCalls(calls + 1, kPatienceMs));  // the stuck open ends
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
    ASSERT_TRUE(fake.WaitMidiCalls(3, kPatienceMs));
    // The clock stands still: the shut-down ends because the worker did, not by its time-out.
    music->ShutDown();
    EXPECT_EQ(fake.MidiCalls().back(), "close");
    EXPECT_FALSE(fake.Abandoned());
    EXPECT_FALSE(music->WorkerLeftRunning());
}

TEST_F(MusicTest, ShutDownWhileTheWorkerIsStuckEndsAfterItsTimeOut)
{
    Start();
    ASSERT_TRUE(music->AddTrack(0, Track("a")));
    StickTheWorker();
    auto shut_down = StartWaiting([&] { music->ShutDown(); });
    clock.Advance(kQuitTimeoutMs - 1);
    EXPECT_EQ(shut_down.wait_for(kGlance), std::future_status::timeout);
    clock.Advance(1);
    Ended(shut_down);
    // The device is left alone: it must never be closed under the stuck worker.
    EXPECT_TRUE(fake.Abandoned());
    EXPECT_TRUE(music->WorkerLeftRunning());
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
