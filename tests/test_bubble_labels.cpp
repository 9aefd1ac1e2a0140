// Bubble-letter labels and buttons: layout, jiggle, burst timing and the late click.
#include "engine/CBubleButton.h"
#include "engine/CLabel.h"
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace screen_test;

namespace {

// Owns one single-frame square clip per glyph. Each test declares its font before the labels and
// buttons, so the glyphs are destroyed after everything built on them.
struct Font {
    explicit Font(int size)
    {
        // Each glyph gets its own grey, so glyph 10 is 0x0B0B0B and no two letters look the same.
        for (int i = 0; i < CLabel::kGlyphCount; ++i)
            glyphs[i] = SolidClip(size, size, {0x010101 * (i + 1)});
    }
    ~Font()
    {
        for (OClip* g : glyphs)
            delete g;
    }
    OClip* glyphs[CLabel::kGlyphCount];
};

struct ClickScreen : OEngine {
    using OEngine::OEngine;
    std::vector<void*> clicks;
    std::function<void(void*)> on_click;
    void OnClick(void* source) override
    {
        // The source is recorded before the handler runs, so a click still counts when the handler
        // deletes the button. The pointer is only stored and compared, since it may dangle by
        // then.
        clicks.push_back(source);
        if (on_click)
            on_click(source);
    }
};

// Particle looks 0..frames-1, each 4x4.
OClip* Particles(int frames, int size = 4)
{
    std::vector<int> colors;
    // Every frame has its own colour: five frames run from 0x100000 to 0x500000. The caller owns
    // the returned clip and deletes it.
    for (int i = 0; i < frames; ++i)
        colors.push_back(0x100000 * (i + 1));
    return SolidClip(size, size, colors);
}

}  // namespace

TEST(BubbleLabel, GlyphMapAndLayout)
{
    // Both cases of a letter share one glyph, and -1 means the character has none. The last entry
    // is a negative value where char is signed, so it must not be used as an index unchecked.
    const struct {
        char ch;
        int glyph;
    } map[] = {{'0', 0},  {'9', 9},  {'A', 10}, {'a', 10}, {'Z', 35},   {'z', 35},
               {'!', 36}, {'.', 37}, {'-', 38}, {':', 39}, {'?', 40},   {'@', 41},
               {'_', 42}, {'^', 43}, {' ', -1}, {'#', -1}, {'\xe9', -1}};
    for (const auto& m : map)
        EXPECT_EQ(GlyphIndex(m.ch), m.glyph) << m.ch;

    Font font(30);
    OEngine screen(nullptr, 0, 0, 800, 600);
    CLabel lower(&screen, font.glyphs, 36, nullptr);
    CLabel upper(&screen, font.glyphs, 36, nullptr);
    lower.SetText("ok go", 10, 20, -10, 0);
    upper.SetText("OK GO", 10, 20, -10, 0);
    ASSERT_EQ(lower.m_letters.size(), 5u);
    EXPECT_EQ(lower.m_letters[2], nullptr);  // the space keeps its place empty
    for (size_t i = 0; i < 5; ++i) {
        if (!lower.m_letters[i])
            continue;
        // Equal m_data means both letters use the pixels of the same glyph, whichever case the
        // text was in.
        EXPECT_EQ(lower.m_letters[i]->m_frames[0]->m_data, upper.m_letters[i]->m_frames[0]->m_data);
        EXPECT_DOUBLE_EQ(lower.m_letters[i]->m_pos[0], 10 + 30.0 * i);
        EXPECT_DOUBLE_EQ(lower.m_letters[i]->m_pos[2], -10);
        EXPECT_FALSE(lower.m_letters[i]->m_AutoMove);
    }
    // Two labels with four visible letters each; a space puts no clip on the screen.
    EXPECT_EQ(screen.m_clips.size(), 8u);

    CLabel two(&screen, font.glyphs, 36, nullptr);
    EXPECT_EQ(two.GetWidth(), 0);
    two.SetText("AB", 0, 0, 0, 0);
    EXPECT_EQ(two.GetWidth(), 60);
    two.SetText("AB", 0, 0, 0, 0);
    // The last argument is the step from one letter to the next, and 0 takes the glyph width.
    // Three places at step 25 give 2 * 25 + 30 = 80, where "AB" at step 0 gave 30 + 30 = 60.
    two.SetText("A B", 0, 0, 0, 25);
    EXPECT_EQ(two.GetWidth(), 80);

    // The same text elsewhere changes nothing; MoveTo moves.
    lower.SetText("ok go", 300, 300, 0, 7);
    EXPECT_DOUBLE_EQ(lower.m_letters[0]->m_pos[0], 10);
    lower.MoveTo(100, 50, -4);
    // 100 + 4 * 30 = 220. The step of 7 passed with the repeated text was ignored too, or this
    // letter would be at 128.
    EXPECT_DOUBLE_EQ(lower.m_letters[4]->m_pos[0], 220);
    EXPECT_DOUBLE_EQ(lower.m_letters[4]->m_pos[1], 50);
    EXPECT_DOUBLE_EQ(lower.m_home[4].x, 220);
}

TEST(BubbleLabel, TextIsCutAtTheLabelLimitAndLettersLeaveWithTheLabel)
{
    Font font(10);
    OEngine screen(nullptr, 0, 0, 800, 600);
    {
        // The inner scope destroys the label while the screen is still alive, so the check after
        // it sees whether the letters were taken off.
        CLabel label(&screen, font.glyphs, 0, nullptr);
        label.SetText(std::string(400, 'x').c_str(), 0, 0, 0, 1);
        EXPECT_EQ(label.m_text.size(), 255u);
        EXPECT_EQ(screen.m_clips.size(), 255u);
    }
    EXPECT_TRUE(screen.m_clips.empty());
}

TEST(BubbleLabel, JiggleStaysNearHomeAndModeZeroSnapsBack)
{
    SeedRand(7);
    Font font(30);
    OEngine screen(nullptr, 0, 0, 800, 600);
    CLabel label(&screen, font.glyphs, 0, nullptr);
    label.SetText("HELLO", 100, 100, 0, 0);
    label.SetMode(CLabel::kJiggle);
    bool moved = false;
    for (int t = 0; t < 300; ++t) {
        label.Tick(30);
        for (size_t i = 0; i < label.m_letters.size(); ++i) {
            const OClip* l = label.m_letters[i];
            const double d = std::hypot(l->m_pos[0] - label.m_home[i].x, l->m_pos[1] - label.m_home[i].y);
            // The limit allows one unit beyond the radius, and 1e-9 covers rounding.
            EXPECT_LE(d, label.m_jiggle_radius + 1.0 + 1e-9);
            // Without this flag a label that never moved would pass the distance check.
            moved = moved || d > 0.5;
        }
    }
    EXPECT_TRUE(moved);
    // Moving a jiggling label moves the homes.
    const double home_before = label.m_home[0].x;
    const double first_x = label.m_letters[0]->m_pos[0];
    // MoveTo shifts by the distance from the first letter's current place, not from its home. If
    // that letter has drifted from 100 to 103, moving it to 143 takes its home to 140.
    label.MoveTo(first_x + 40, label.m_letters[0]->m_pos[1], 0);
    EXPECT_DOUBLE_EQ(label.m_home[0].x, home_before + 40);
    label.SetMode(CLabel::kStill);
    for (size_t i = 0; i < label.m_letters.size(); ++i) {
        EXPECT_EQ(label.m_letters[i]->m_pos[0], label.m_home[i].x);
        EXPECT_EQ(label.m_letters[i]->m_pos[1], label.m_home[i].y);
    }
}

TEST(BubbleButton, HoverJigglesAndLeavingStops)
{
    Font font(20);
    OEngine screen(nullptr, 0, 0, 800, 600);
    CBubleButton button(&screen, font.glyphs, 0, nullptr);
    button.SetText("OK", 100, 100, 0, 0);
    // The text box is open: its edges do not count.
    const struct {
        // Two 20-pixel letters at 100,100 span 100 to 140 across and 100 to 120 down. The first
        // four points alternate between inside and outside, so the jiggle is started and stopped
        // twice.
        int x, y;
        bool inside;
    } points[] = {{110, 110, true}, {100, 110, false}, {139, 119, true}, {140, 110, false}, {110, 120, false}};
    for (const auto& p : points) {
        // Hover returns true for points outside the text as well; m_hovered tells whether the
        // point was inside.
        EXPECT_TRUE(button.Hover(p.x, p.y));
        EXPECT_EQ(button.m_hovered, p.inside) << p.x << "," << p.y;
        EXPECT_EQ(button.m_anim_mode, p.inside ? CLabel::kJiggle : CLabel::kStill);
    }
}

TEST(BubbleButton, BurstTimingInTicksAndTheClickAtItsEnd)
{
    SeedRand(1);
    Font font(30);
    ClickScreen screen(nullptr, 0, 0, 800, 600);
    OClip* particles = Particles(5);
    CBubleButton button(&screen, font.glyphs, 0, particles);
    button.SetText("GO", 100, 100, 0, 0);
    EXPECT_FALSE(button.Click(50, 50));
    EXPECT_TRUE(button.Click(110, 110));
    EXPECT_EQ(button.m_anim_mode, CLabel::kBurst);

    button.Tick(30);  // first step: letters hidden, particles out
    // Three particles for each of the two letters.
    ASSERT_EQ(button.m_particles.size(), 6u);
    EXPECT_FALSE(button.m_letters[0]->m_Visible);
    // Start frames are random, so the length of the burst has to be worked out from the highest
    // one drawn.
    int top_frame = 0;
    for (OClip* p : button.m_particles) {
        EXPECT_GE(p->m_cFrame, 2);
        EXPECT_LE(p->m_cFrame, 4);
        top_frame = std::max(top_frame, p->m_cFrame);
        const double speed = std::hypot(p->m_vel[0], p->m_vel[1]);
        EXPECT_GE(speed, 1.0 - 1e-9);
        EXPECT_LE(speed, 4.8 + 1e-9);
        // Placed inside the letter it came from.
        EXPECT_GE(p->m_pos[0], 100);
        EXPECT_LT(p->m_pos[0], 100 + 60);
    }
    // Hidden letters remain in the screen's clip list beside the particles.
    EXPECT_EQ(screen.m_clips.size(), 2u + 6u);

    // A particle on frame k vanishes after 4 * (k + 1) ticks; the last one ends the burst.
    // The screen ticks its clips as well: that must neither move nor animate the particles.
    const int ticks = 4 * (top_frame + 1);
    // With a top frame of 4 the burst takes 20 ticks. The loop runs 19 of them, none of which may
    // click, and the last one follows separately below.
    for (int t = 1; t < ticks; ++t) {
        // Fetched again each round and not used after button.Tick, which may end this particle and
        // remove it.
        const OClip* p0 = button.m_particles[0];
        const int frame = p0->m_cFrame;
        const double x = p0->m_pos[0];
        // 200 is more than a clip's default frame delay of 100, so a particle animated by the
        // screen would change frame here.
        screen.Tick(200);
        ASSERT_EQ(p0->m_cFrame, frame) << "tick " << t;
        ASSERT_EQ(p0->m_pos[0], x) << "tick " << t;
        button.Tick(30);
        // Clicks during the burst are ignored and do not restart it.
        EXPECT_FALSE(button.Click(110, 110));
        ASSERT_TRUE(screen.clicks.empty()) << "tick " << t;
    }
    screen.Tick(200);
    button.Tick(30);
    ASSERT_EQ(screen.clicks.size(), 1u);
    EXPECT_EQ(screen.clicks[0], static_cast<void*>(&button));
    EXPECT_EQ(button.m_anim_mode, CLabel::kStill);
    EXPECT_TRUE(button.m_particles.empty());
    EXPECT_EQ(screen.m_clips.size(), 2u);
    EXPECT_TRUE(button.m_letters[0]->m_Visible);
    EXPECT_DOUBLE_EQ(button.m_letters[1]->m_pos[0], 130);
    // One more tick shows that a finished burst does not report its click twice.
    button.Tick(30);
    EXPECT_EQ(screen.clicks.size(), 1u);
    delete particles;
}

TEST(BubbleButton, ClipsThatCannotMakeParticlesStillEndTheBurst)
{
    Font font(10);
    // Particles start on frame 2 or later, so a clip with only frames 0 and 1 yields none.
    OClip* two_frames = Particles(2);
    OClip* too_wide = Particles(5, 9);  // one pixel of room in a 10-pixel glyph
    // Two pixels of room in the 10-pixel glyph are enough, and frame 2 is the only possible start
    // frame.
    OClip* just_fits = Particles(3, 8);
    const struct {
        const char* name;
        OClip* clip;
        size_t particles;
    } cases[] = {{"none", nullptr, 0},
                 {"two frames", two_frames, 0},
                 {"too wide", too_wide, 0},
                 {"fits", just_fits, 3}};
    for (const auto& c : cases) {
        // Seeding inside the loop keeps each case independent of the random draws made by those
        // before it.
        SeedRand(3);
        ClickScreen screen(nullptr, 0, 0, 800, 600);
        CBubleButton button(&screen, font.glyphs, 0, c.clip);
        button.SetText("X", 0, 0, 0, 0);
        ASSERT_TRUE(button.Click(5, 5)) << c.name;
        button.Tick(30);
        EXPECT_EQ(button.m_particles.size(), c.particles) << c.name;
        // Starts at 1 to count the tick already made above. The limit of 100 keeps a burst that
        // never ends from hanging the test.
        int ticks = 1;
        while (screen.clicks.empty() && ticks < 100) {
            button.Tick(30);
            ++ticks;
        }
        EXPECT_EQ(screen.clicks.size(), 1u) << c.name;
        if (c.particles == 0) {
            // With no particles the first tick hides the letters and the second ends the burst and
            // sends the click. The case that fits takes longer, as its particles have to run out
            // first.
            EXPECT_EQ(ticks, 2) << c.name;
        }
    }
    delete two_frames;
    delete too_wide;
    delete just_fits;
}

TEST(BubbleButton, ScreenMayDeleteTheButtonFromItsClickHandler)
{
    Font font(20);
    ClickScreen screen(nullptr, 0, 0, 800, 600);
    auto* button = new CBubleButton(&screen, font.glyphs, 0, nullptr);
    button->SetText("OK", 0, 0, 0, 0);
    // The handler runs inside the button's own Tick, so Tick must not touch the button once
    // OnClick has returned.
    screen.on_click = [&](void*) {
        delete button;
        button = nullptr;
    };
    ASSERT_TRUE(button->Click(5, 5));
    button->Tick(30);
    // This second tick delivers the click and leaves the pointer null, so no further call through
    // it may follow.
    button->Tick(30);
    EXPECT_EQ(button, nullptr);
    EXPECT_TRUE(screen.m_clips.empty());
}

// When its screen stops taking input (covered or closed) a button drops the click of its running
// burst: the particles go, the letters are back home and shown, and no click follows. A button the
// screen hid stays hidden, a hovered one comes to rest.
TEST(BubbleButton, InterruptDropsTheClickOfARunningBurst)
{
    SeedRand(5);
    Font font(30);
    ClickScreen screen(nullptr, 0, 0, 800, 600);
    OClip* particles = Particles(5);
    CBubleButton button(&screen, font.glyphs, 0, particles);
    button.SetText("GO", 100, 100, 0, 0);
    ASSERT_TRUE(button.Click(110, 110));
    button.Tick(30);
    // The burst is still under way after two ticks: even a particle starting on frame 2 lasts 12
    // ticks after the first step.
    button.Tick(30);
    ASSERT_FALSE(button.m_particles.empty());
    ASSERT_FALSE(button.m_letters[0]->m_Visible);

    button.Interrupt();
    EXPECT_EQ(button.m_anim_mode, CLabel::kStill);
    EXPECT_TRUE(button.m_particles.empty());
    EXPECT_EQ(screen.m_clips.size(), 2u) << "only the letters stay on the screen";
    for (size_t i = 0; i < button.m_letters.size(); ++i) {
        EXPECT_TRUE(button.m_letters[i]->m_Visible);
        EXPECT_EQ(button.m_letters[i]->m_pos[0], button.m_home[i].x);
    }
    // The longest burst with this clip is 1 + 4 * 5 = 21 ticks, so a click that was merely delayed
    // would show up within 100.
    for (int t = 0; t < 100; ++t)
        button.Tick(30);
    EXPECT_TRUE(screen.clicks.empty());
    // It takes the next click as ever.
    ASSERT_TRUE(button.Click(110, 110));
    for (int t = 0; t < 100 && screen.clicks.empty(); ++t)
        button.Tick(30);
    EXPECT_EQ(screen.clicks.size(), 1u);

    button.Hover(110, 110);
    ASSERT_EQ(button.m_anim_mode, CLabel::kJiggle);
    button.Interrupt();
    EXPECT_EQ(button.m_anim_mode, CLabel::kStill);
    EXPECT_FALSE(button.m_hovered);

    // Interrupt shows the letters again only when it cuts off a burst. These were hidden while the
    // button was at rest, so they stay hidden.
    button.HideLetters();
    button.Interrupt();
    EXPECT_FALSE(button.m_letters[0]->m_Visible);
    delete particles;
}

// The letters are back when the screen hears of the click, so a screen it opens is drawn over the
// whole button; the screen may still hide them.
TEST(BubbleButton, LettersAreShownWhenTheScreenHearsOfTheClick)
{
    Font font(20);
    ClickScreen screen(nullptr, 0, 0, 800, 600);
    CBubleButton button(&screen, font.glyphs, 0, nullptr);
    button.SetText("OK", 0, 0, 0, 0);
    bool shown_at_click = false;
    screen.on_click = [&](void*) {
        // Visibility has to be sampled inside the handler, because the next statement hides the
        // letters again.
        shown_at_click = button.m_letters[0]->m_Visible && button.m_letters[1]->m_Visible;
        button.HideLetters();
    };
    ASSERT_TRUE(button.Click(5, 5));
    button.Tick(30);
    button.Tick(30);
    ASSERT_EQ(screen.clicks.size(), 1u);
    EXPECT_TRUE(shown_at_click);
    // Tick must restore the letters before it calls OnClick and not afterwards, or it would undo
    // the hiding done by the handler.
    EXPECT_FALSE(button.m_letters[0]->m_Visible) << "hidden by the screen's click handler";
}
