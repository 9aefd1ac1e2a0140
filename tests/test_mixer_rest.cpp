// A device thread that rests in its callback while nothing plays: it rests only after its grace of
// silence, whatever is started meanwhile is mixed into the period it rested in, and calls that
// take the device's lock never wait on the resting thread that holds it.
#include "platform/MixerRest.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr size_t kPeriodFrames = 1024;

// A device as SDL runs one: a thread that mixes period after period holding the device's lock
// (recursive, as SDL's), and records what each period held. It mixes the periods the test
// allows, as a device plays them out one by one.
class FakeDevice {
public:
    explicit FakeDevice(size_t grace_periods, size_t allowed_periods) : allowed(allowed_periods)
    {
        rest.Start(grace_periods * kPeriodFrames);
        thread = std::thread([this] { Run(); });
    }
    ~FakeDevice()
    {
        {
            std::lock_guard<std::mutex> lk(pace_lock);
            quit = true;
            paced.notify_all();
        }
        rest.Stop();
        thread.join();
    }
    void Allow(size_t more)
    {
        std::lock_guard<std::mutex> lk(pace_lock);
        allowed += more;
        paced.notify_all();
    }
    // Starts a voice of the given periods, as the mixer would: under the device's lock.
    void StartVoice(int periods)
    {
        rest.Run([this, periods] {
            std::lock_guard<std::recursive_mutex> lk(device_lock);
            voice_left = periods;
            started_on = std::this_thread::get_id();
        });
    }
    // The periods mixed so far: true where something sounded.
    std::vector<bool> Periods()
    {
        std::lock_guard<std::mutex> lk(record_lock);
        return periods;
    }
    size_t PeriodCount() { return Periods().size(); }

    MixerRest rest;
    std::recursive_mutex device_lock;
    std::atomic<bool> music{false};
    std::thread::id started_on;
    std::thread thread;

private:
    bool Sounding()
    {
        std::lock_guard<std::recursive_mutex> lk(device_lock);
        return voice_left > 0 || music;
    }
    void Run()
    {
        for (size_t mixed = 0;; ++mixed) {
            {
                std::unique_lock<std::mutex> pace(pace_lock);
                paced.wait(pace, [&] { return quit || mixed < allowed; });
                if (quit)
                    return;
            }
            std::lock_guard<std::recursive_mutex> lk(device_lock);
            // The music is mixed first, then the voices, as SDL_mixer does.
            bool sounded = music;
            if (rest.Mixed(kPeriodFrames, sounded || voice_left > 0, [this] { return Sounding(); }))
                sounded = music;
            if (voice_left > 0) {
                --voice_left;
                sounded = true;
            }
            std::lock_guard<std::mutex> record(record_lock);
            periods.push_back(sounded);
        }
    }
    int voice_left = 0;
    std::mutex record_lock;  // the device's lock is held while it rests
    std::vector<bool> periods;
    std::mutex pace_lock;
    std::condition_variable paced;
    size_t allowed;
    bool quit = false;
};

}  // namespace

TEST(MixerRest, RestsAfterItsGraceAndMixesWhatStartsInThePeriodItRestedIn)
{
    struct Case {
        const char* name;
        bool music;  // started by the music and Wake, else by a voice through Run
    };
    for (const Case c : {Case{"a voice", false}, Case{"the music", true}}) {
        SCOPED_TRACE(c.name);
        FakeDevice device(4, 100);
        ASSERT_TRUE(WaitFor([&] { return device.rest.Resting(); }));
        // Three silent periods mixed, the fourth is the one it rests in.
        EXPECT_EQ(device.Periods(), std::vector<bool>(3, false));
        if (c.music) {
            device.music = true;
            device.rest.Wake();
        } else {
            device.StartVoice(2);
            EXPECT_EQ(device.started_on, device.thread.get_id()) << "made by the resting thread";
        }
        ASSERT_TRUE(WaitFor([&] { return device.PeriodCount() >= 6; }));
        const std::vector<bool> periods = device.Periods();
        EXPECT_EQ(std::vector<bool>(periods.begin(), periods.begin() + 6),
                  (std::vector<bool>{false, false, false, true, true, c.music}));
        device.music = false;
    }
}

TEST(MixerRest, SoundRestartsTheGraceAndCallsRunOnTheirOwnThreadWhileTheDeviceRuns)
{
    FakeDevice device(50, 10);
    ASSERT_TRUE(WaitFor([&] { return device.PeriodCount() == 10; }));
    ASSERT_FALSE(device.rest.Resting());
    device.StartVoice(3);
    EXPECT_EQ(device.started_on, std::this_thread::get_id());
    device.Allow(1000);
    ASSERT_TRUE(WaitFor([&] { return device.rest.Resting(); }));
    // After the voice's last period, 49 more silent ones, then the one it rests in.
    const std::vector<bool> periods = device.Periods();
    size_t last_sound = periods.size();
    while (last_sound > 0 && !periods[last_sound - 1])
        --last_sound;
    ASSERT_GT(last_sound, 0u);
    EXPECT_EQ(periods.size() - last_sound, 49u);
}

// Callers on several threads at once while the device rests and wakes: every call is made once,
// none waits for ever on the lock the resting thread holds.
TEST(MixerRest, ManyCallersAtOnceAllGetThrough)
{
    FakeDevice device(1, SIZE_MAX);
    std::atomic<int> made{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 6; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                const int got = device.rest.Run([&] {
                    std::lock_guard<std::recursive_mutex> lk(device.device_lock);
                    return ++made;
                });
                if (got <= 0)
                    return;
                if (i % 50 == 0)
                    device.StartVoice(1);
            }
        });
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(made, 6 * 300);
    EXPECT_TRUE(WaitFor([&] { return device.rest.Resting(); }));
}

TEST(MixerRest, StoppedItRunsOnAndNeverRestsAgain)
{
    FakeDevice device(2, SIZE_MAX);
    ASSERT_TRUE(WaitFor([&] { return device.rest.Resting(); }));
    device.rest.Stop();
    const size_t before = device.PeriodCount();
    ASSERT_TRUE(WaitFor([&] { return device.PeriodCount() > before + 100; }));
    EXPECT_FALSE(device.rest.Resting());
}

// A caller that takes the device's lock itself holds the device running first: a resting thread
// leaves its callback, and none rests while held.
TEST(MixerRest, HeldItLeavesItsRestAndRunsUntilReleased)
{
    FakeDevice device(2, SIZE_MAX);
    ASSERT_TRUE(WaitFor([&] { return device.rest.Resting(); }));
    device.rest.Hold();
    size_t held_at = 0;
    {
        std::lock_guard<std::recursive_mutex> lk(device.device_lock);
        held_at = device.PeriodCount();
    }
    ASSERT_TRUE(WaitFor([&] { return device.PeriodCount() > held_at + 100; }));
    EXPECT_FALSE(device.rest.Resting());
    device.rest.Release();
    EXPECT_TRUE(WaitFor([&] { return device.rest.Resting(); }));
}
