/*
 * Checks volume line objects against a fake audio device: their answers while it is closed, the
 * values they accept and who hears of a change. Kinds 0, 1 and 2 pick the wave, synthesizer and
 * speaker lines; volumes run from 0 to 65535, and -1 means no control. Change notices go through
 * the global g_volume_notify_target, so the order of building and destroying lines matters.
 */
#include "engine/OVolumeOut.h"
#include "platform/fake/FakeAudio.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(VolumeOut, NoControlWhileTheDeviceIsClosed)
{
    FakeAudio fake(false);
    OVolumeOut line(fake, 0);
    EXPECT_FALSE(line.HasVolumeControl());
    EXPECT_EQ(line.GetVolume(), -1);
    EXPECT_EQ(line.GetMaxVolume(), -1);
    // Dropped, not kept for later: once the device opens the volume reads 65535, not 1000.
    line.SetVolume(1000);
    EXPECT_FALSE(line.Mute());
    fake.SetOpen(true);
    EXPECT_TRUE(line.HasVolumeControl());
    EXPECT_EQ(line.GetVolume(), 65535);
    EXPECT_EQ(line.GetMinVolume(), 0);
    EXPECT_EQ(line.GetMaxVolume(), 65535);
    // A kind that names no line never has a control.
    OVolumeOut none(fake, 7);
    EXPECT_FALSE(none.HasVolumeControl());
    EXPECT_EQ(none.GetVolume(), -1);
}

TEST(VolumeOut, OutOfRangeValuesAreIgnored)
{
    FakeAudio fake;
    const struct {
        unsigned char kind;
        AudioLine line;
    } lines[] = {{0, AudioLine::Wave}, {1, AudioLine::Synth}, {2, AudioLine::Speakers}};
    for (const auto& l : lines) {
        OVolumeOut v(fake, l.kind);
        v.SetVolume(1234);
        EXPECT_EQ(v.GetVolume(), 1234);
        EXPECT_EQ(fake.GetLineVolume(l.line), 1234);
        // As unsigned this is 4294967295; 65536 below is the first value past the range.
        v.SetVolume(static_cast<unsigned int>(-1));
        v.SetVolume(65536);
        EXPECT_EQ(v.GetVolume(), 1234);
        v.SetVolume(0);
        EXPECT_EQ(v.GetVolume(), 0);
        v.SetVolume(65535);
        EXPECT_EQ(v.GetVolume(), 65535);
        EXPECT_TRUE(v.Mute());
        EXPECT_TRUE(fake.LineMuted(l.line));
        EXPECT_TRUE(v.Unmute());
        EXPECT_FALSE(fake.LineMuted(l.line));
    }
}

namespace {
std::vector<int> g_heard;
void Heard(int volume, int user_data)
{
    // Packs both arguments into one number: volume 200 with user data 2 gives 2002.
    g_heard.push_back(volume * 10 + user_data);
}
}  // namespace

// Changes reach the last line built; it reacts only to its own control.
TEST(VolumeOut, ChangesAreDeliveredToTheLastLineBuilt)
{
    FakeAudio fake;
    g_heard.clear();
    auto wave = std::make_unique<OVolumeOut>(fake, 0);
    auto synth = std::make_unique<OVolumeOut>(fake, 1);
    EXPECT_EQ(g_volume_notify_target, synth.get());
    wave->SetChangeCallback(Heard, 1);
    synth->SetChangeCallback(Heard, 2);
    wave->SetVolume(100);  // delivered to the synthesizer object, which ignores it
    EXPECT_TRUE(g_heard.empty());
    synth->SetVolume(200);
    EXPECT_EQ(g_heard, std::vector<int>({2002}));
    // Destroying the wave line clears the target although it pointed at the synthesizer, so 300 is
    // set without a callback.
    wave.reset();
    EXPECT_EQ(g_volume_notify_target, nullptr);
    synth->SetVolume(300);
    EXPECT_EQ(g_heard.size(), 1u);
}
