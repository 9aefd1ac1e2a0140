// The real bubble fonts, burst particle and button clips on a screen of the screen window,
// driven by mouse events as the window hands them over.
#include "engine/CBubleButton.h"
#include "engine/OBitmap.h"
#include "engine/OClipButton.h"
#include "engine/OClipCheckBox.h"
#include "engine/OClipEdit.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "platform/Platform.h"
#include "tests/support/RealData.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace real_data;
using namespace screen_test;

namespace {

// A screen that, like the program's screens, hands its bubble buttons mouse moves and
// releases in screen coordinates and ticks them every frame.
struct WidgetScreen : OEngine {
    using OEngine::OEngine;
    // Plain pointers that are never deleted here. The buttons live in the test body, so a test
    // clears this list before it clears their letters.
    std::vector<CLabel*> widgets;
    std::vector<void*> clicks;

    // Labels advance before the base class, whose tick brings the window picture up to date. In
    // the other order the picture would lag one tick behind the letters and particles.
    void Tick(int elapsed_ms) override
    {
        for (CLabel* w : widgets)
            w->Tick(elapsed_ms);
        OEngine::Tick(elapsed_ms);
    }
    // The window hands over its own coordinates, while labels expect those of the screen. With the
    // viewport at (40, 30), the window point (190, 250) reaches the labels as (150, 220).
    OClipControl* OnMouseMove(int x, int y) override
    {
        for (CLabel* w : widgets)
            w->Hover(x - m_view_x, y - m_view_y);
        // The base class gets the untouched window coordinates, not the ones shifted for the
        // labels.
        return OEngine::OnMouseMove(x, y);
    }
    OClipControl* OnLButtonUp(int x, int y) override
    {
        for (CLabel* w : widgets)
            w->Click(x - m_view_x, y - m_view_y);
        return OEngine::OnLButtonUp(x, y);
    }
    // Records the source and the time instead of acting on the click, so tests can check who
    // clicked, how often and when. The source is only compared by address.
    void OnClick(void* source) override
    {
        clicks.push_back(source);
        click_times.push_back(Platform().clock->NowMs());
    }
    // Runs parallel to clicks: entry i is the platform clock's time, in milliseconds, of
    // clicks[i].
    std::vector<uint32_t> click_times;
};

PlatformEvent MouseEvent(PlatformEventType type, int x, int y)
{
    PlatformEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

void Mouse(OWindow& w, PlatformEventType type, int x, int y)
{
    w.HandleEvent(MouseEvent(type, x, y));
}

// Mask value of a pixel (0 opaque .. 255 clear); 0 for a bitmap without a mask.
int MaskAt(const OBitmap* b, int x, int y)
{
    const uint8_t* mask = b->GetAlphaMask();
    // Mask rows are stored bottom row first while y counts from the top, so the row index is
    // flipped: in a bitmap 40 pixels high, y = 0 reads mask row 39.
    return mask ? mask[(b->GetHeight() - 1 - y) * b->GetWidth() + x] : 0;
}

// Whether every fully opaque pixel of the bitmap shows unchanged in the window at (x, y), and
// there is at least one such pixel.
bool ShowsOpaquePixels(const FakeVideo& video, const OBitmap* b, int x, int y)
{
    int opaque = 0;
    for (int by = 0; by < b->GetHeight(); ++by)
        for (int bx = 0; bx < b->GetWidth(); ++bx) {
            // Half-clear pixels mix with whatever lies below and pixels of the key colour count as
            // see-through, so neither can be compared exactly with the bitmap.
            if (MaskAt(b, bx, by) != 0 || b->GetPixel(bx, by) == b->m_color_key)
                continue;
            ++opaque;
            // The position names the clip's place. The bitmap's own offset within the clip has to
            // be added to find its pixels in the window.
            if (video.Pixel(x + b->m_offset_x + bx, y + b->m_offset_y + by) != b->GetPixel(bx, by))
                return false;
        }
    // Without this a wholly clear bitmap would pass with nothing compared.
    return opaque > 0;
}

class IntegrationWidgets : public ScreenGlobalsTest {
protected:
    // Goes through the window's timer rather than the screen's Tick, so a test must have shown its
    // screen first. One call stands for 30 ms.
    void Tick() { env.m_window.OnTimer(30); }

    ScreenEnv env{800, 600};
};

}  // namespace

// Takes a button through still, hovered, left, clicked, bursting and restored, once for each font.
// The picture taken at rest is the yardstick: after leaving and after the burst the window must
// match it pixel for pixel.
TEST_F(IntegrationWidgets, BubbleButtonsOfBothFontsBurstIntoRealParticlesAndClickAtTheEnd)
{
    // Shared by the buttons of both rounds, so it is declared outside the loop and outlives them.
    OClip particle;
    ASSERT_TRUE(particle.LoadFromFile(DataPath("clp/0al.clp").c_str()));
    for (int font_number : {1, 2}) {
        SCOPED_TRACE("font " + std::to_string(font_number));
        OClip* font[kFontGlyphs];
        ASSERT_TRUE(LoadFont(font_number, font));
        for (OClip* g : font)
            ASSERT_NE(g, nullptr);

        // A viewport away from the window's origin: the screen must turn window coordinates
        // into its own for the letters' text box.
        WidgetScreen screen(&env.m_window, 40, 30, 700, 500);
        // In this mode only changed areas are redrawn, so a letter or particle that is not erased
        // properly stays visible and breaks the comparisons with the still picture.
        screen.m_redraw_mode = OEngine::kRedrawDirty;
        screen.m_background_color = 0x102030;
        CBubleButton button(&screen, font, 10, &particle);
        ASSERT_EQ(button.m_particle_clip, &particle) << "the real particle must fit every glyph";
        screen.widgets.push_back(&button);
        // The text position is in screen coordinates. With the viewport at (40, 30) the first
        // letter appears in the window at (140, 230), which the checks below use.
        button.SetText("Play", 100, 200, 10, 0);
        ASSERT_EQ(button.m_letters.size(), 4u);
        screen.Show(&g_current_screen);
        Tick();

        const OClip* first = button.m_letters[0];
        const int gw = first->m_width, gh = first->m_height;
        EXPECT_EQ(button.GetWidth(), 4 * gw);
        // Letters stand side by side, one glyph width apart, so letter i starts at 140 + i * gw in
        // the window.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(
                ShowsOpaquePixels(env.m_video, button.m_letters[i]->m_layers[0], 140 + int(i) * gw, 230))
                << "letter " << i;
        // Taken before the mouse has touched the button; later stages are compared with this whole
        // window picture.
        const std::vector<uint32_t> still = env.m_video.m_image;

        // Hover over the second letter: the letters jiggle on screen.
        const int cx = 140 + gw + gw / 2, cy = 230 + gh / 2;
        Mouse(env.m_window, PlatformEventType::kMouseMove, cx, cy);
        // The hover state follows the event at once, with no tick in between.
        EXPECT_TRUE(button.m_hovered);
        for (int i = 0; i < 4; ++i)
            Tick();
        EXPECT_EQ(button.m_anim_mode, CLabel::kJiggle);
        EXPECT_NE(env.m_video.m_image, still);

        // Leaving snaps them home; the picture is the still one again.
        Mouse(env.m_window, PlatformEventType::kMouseMove, 20, 20);
        EXPECT_FALSE(button.m_hovered);
        Tick();
        EXPECT_EQ(env.m_video.m_image, still);

        // Press and release on the text: the burst starts, the click waits for its end.
        Mouse(env.m_window, PlatformEventType::kMouseMove, cx, cy);
        Mouse(env.m_window, PlatformEventType::kLButtonDown, cx, cy);
        Mouse(env.m_window, PlatformEventType::kLButtonUp, cx, cy);
        // The release itself switches the mode; the particles only appear with the next tick.
        EXPECT_EQ(button.m_anim_mode, CLabel::kBurst);
        // Counted after the release but before that tick, so it holds no particles yet and can
        // serve as the expected count once the burst is over.
        const size_t letters_only = screen.m_clips.size();
        Tick();
        // Three particles for each of the four letters, 12 clips in all, while the letters
        // themselves are hidden.
        ASSERT_EQ(button.m_particles.size(), 3u * 4u);
        EXPECT_EQ(screen.m_clips.size(), letters_only + 12);
        for (const OClip* l : button.m_letters)
            EXPECT_FALSE(l->m_Visible);
        int particles_seen = 0;
        for (const OClip* p : button.m_particles) {
            EXPECT_GE(p->m_cFrame, 2);
            // Adds 0 or 1 for each particle. Particles can overlap, and then the lower one does
            // not show all its opaque pixels, so the test asks for one intact particle and not for
            // twelve.
            particles_seen += ShowsOpaquePixels(env.m_video, p->m_layers[0], 40 + int(p->m_pos[0]),
                                                30 + int(p->m_pos[1]));
        }
        EXPECT_GT(particles_seen, 0) << "no particle is visible in the window";

        // A second click during the burst neither restarts it nor reaches the screen.
        Mouse(env.m_window, PlatformEventType::kLButtonDown, cx, cy);
        Mouse(env.m_window, PlatformEventType::kLButtonUp, cx, cy);
        // Starts at 1 because one tick has already run since the release.
        int ticks = 1;
        // The cap of 100 turns a burst that never ends into a failed check instead of an endless
        // loop.
        while (button.m_anim_mode == CLabel::kBurst && ticks < 100) {
            EXPECT_TRUE(screen.clicks.empty()) << "click before the burst ended, tick " << ticks;
            Tick();
            ++ticks;
        }
        // One tick starts the burst, then each particle frame lasts four ticks at most. With a
        // clip of 10 frames, for example, the limit would be 41 ticks.
        EXPECT_LE(ticks, 4 * particle.m_frame_count + 1);
        // Exactly one click, although the mouse was pressed and released twice.
        ASSERT_EQ(screen.clicks.size(), 1u);
        EXPECT_EQ(screen.clicks[0], &button);
        EXPECT_TRUE(button.m_particles.empty());
        EXPECT_EQ(screen.m_clips.size(), letters_only);
        // The letters are back and no particle is left on screen: the still picture again.
        Mouse(env.m_window, PlatformEventType::kMouseMove, 20, 20);
        Tick();
        EXPECT_EQ(env.m_video.m_image, still);

        // The order matters: the screen first forgets the button, then the letters leave the
        // screen, and the glyphs are freed last. The global pointer is reset because this screen
        // ends with the loop round.
        screen.widgets.clear();
        button.ClearLetters();
        screen.Close(0);
        g_current_screen = nullptr;
        FreeFont(font);
    }
}

namespace {

// The eight button clips as the program loads them: every one into a button.
struct ButtonClips {
    // A failed load is only recorded here. Tests assert the loaded flag of a clip before they rely
    // on its contents.
    ButtonClips()
    {
        for (int i = 0; i < 8; ++i) {
            clips[i] = std::make_unique<OClipButton>();
            loaded[i] = clips[i]->LoadFromFile(DataPath("clp/but" + std::to_string(i) + ".clp").c_str());
        }
    }
    std::unique_ptr<OClipButton> clips[8];
    bool loaded[8] = {};
};

}  // namespace

TEST_F(IntegrationWidgets, RealButtonClipsChangeLooksOnScreenAndClickAtTheRelease)
{
    ButtonClips source;
    // Three looks for a plain button and six for but3 and but7, the two clips the check box test
    // uses.
    const int groups[8] = {3, 3, 3, 6, 3, 3, 3, 6};
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(source.loaded[i]) << "but" << i;
        EXPECT_EQ(source.clips[i]->m_group_count, groups[i]) << "but" << i;
    }

    WidgetScreen screen(&env.m_window, 0, 0, 800, 600);
    screen.m_redraw_mode = OEngine::kRedrawDirty;
    screen.m_background_color = 0x204060;
    // The side panel's link: shaped, so its clear corners do not hit.
    OClipButton* link = new OClipButton();
    // The control is a separate object made from the loaded clip, so its position and hit mode can
    // be set without touching the source.
    link->CopyFrom(source.clips[1].get(), 0);
    link->m_pos[0] = 595;
    link->m_pos[1] = 566;
    link->m_shape_hit = true;
    screen.AddControl(link);
    screen.Show(&g_current_screen);
    Tick();

    const int w = link->m_width, h = link->m_height;
    const int cx = 595 + w / 2, cy = 566 + h / 2;
    // Checks both the chosen group and the pixels in the window, so a look that changes without
    // being redrawn fails too.
    auto shows_look = [&](int group) {
        return link->m_cGroup == group &&
               ShowsOpaquePixels(env.m_video, link->m_groups[group]->m_frames[0], 595, 566);
    };
    EXPECT_TRUE(shows_look(0));
    // The viewport starts at (0, 0) here, so window and screen coordinates are the same.
    EXPECT_TRUE(link->IsTransparentAt(595, 566));
    EXPECT_TRUE(link->IsTransparentAt(595 + w - 1, 566 + h - 1));
    EXPECT_FALSE(link->IsTransparentAt(cx, cy));

    // Each step continues from the state the one before left, so the rows cannot be reordered. The
    // look is 0 at rest, 1 pressed and 2 hovered; clicks is the running total, not the number
    // added by the step.
    const struct {
        const char* step;
        PlatformEventType type;
        int x, y;
        int look;
        size_t clicks;
    } steps[] = {
        {"hover", PlatformEventType::kMouseMove, cx, cy, 2, 0},
        {"press", PlatformEventType::kLButtonDown, cx, cy, 1, 0},
        {"held", PlatformEventType::kMouseMove, cx + 3, cy, 1, 0},
        {"release", PlatformEventType::kLButtonUp, cx + 3, cy, 2, 1},
        {"leave", PlatformEventType::kMouseMove, 100, 100, 0, 1},
        {"press on the clear corner", PlatformEventType::kLButtonDown, 595, 566, 0, 1},
        {"release on the clear corner", PlatformEventType::kLButtonUp, 595, 566, 0, 1},
        {"press again", PlatformEventType::kLButtonDown, cx, cy, 1, 1},
        {"dragged off", PlatformEventType::kMouseMove, 100, 100, 0, 1},
        {"released off", PlatformEventType::kLButtonUp, 100, 100, 0, 1},
    };
    // The tick between event and check lets the new look reach the window.
    for (const auto& s : steps) {
        Mouse(env.m_window, s.type, s.x, s.y);
        Tick();
        EXPECT_TRUE(shows_look(s.look)) << s.step;
        EXPECT_EQ(screen.clicks.size(), s.clicks) << s.step;
    }
    // Only the release over the button counted; the press on the clear corner and the press
    // dragged off added nothing.
    ASSERT_EQ(screen.clicks.size(), 1u);
    EXPECT_EQ(screen.clicks[0], link);
    screen.RemoveAll(true);
}

// The group is a base plus 1 when checked: 0 at rest, 4 hovered, 2 pressed. The first release sets
// the check mark but keeps the pressed base, giving 2 + 1 = 3; the next mouse move turns that into
// the hovered 4 + 1 = 5.
TEST_F(IntegrationWidgets, RealCheckBoxesShowHoverPressedAndStateLooks)
{
    ButtonClips source;
    for (int index : {3, 7}) {
        SCOPED_TRACE("but" + std::to_string(index));
        ASSERT_TRUE(source.loaded[index]);
        WidgetScreen screen(&env.m_window, 0, 0, 800, 600);
        screen.m_redraw_mode = OEngine::kRedrawDirty;
        screen.m_background_color = 0x204060;
        OClipCheckBox* box = new OClipCheckBox();
        box->CopyFrom(source.clips[index].get(), 0);
        box->m_pos[0] = 300;
        box->m_pos[1] = 200;
        box->m_shape_hit = true;
        screen.AddControl(box);
        screen.Show(&g_current_screen);
        Tick();
        const int cx = 300 + box->m_width / 2, cy = 200 + box->m_height / 2;

        // The rows form one sequence: the check state flips on each release, and later rows build
        // on it.
        const struct {
            const char* step;
            PlatformEventType type;
            int x, y;
            int look;
            bool checked;
        } steps[] = {
            {"start", PlatformEventType::kMouseMove, 10, 10, 0, false},
            {"hover", PlatformEventType::kMouseMove, cx, cy, 4, false},
            {"press", PlatformEventType::kLButtonDown, cx, cy, 2, false},
            {"release", PlatformEventType::kLButtonUp, cx, cy, 3, true},
            {"hover checked", PlatformEventType::kMouseMove, cx + 1, cy, 5, true},
            {"leave", PlatformEventType::kMouseMove, 10, 10, 1, true},
            {"press again", PlatformEventType::kLButtonDown, cx, cy, 3, true},
            {"release again", PlatformEventType::kLButtonUp, cx, cy, 2, false},
            {"leave again", PlatformEventType::kMouseMove, 10, 10, 0, false},
        };
        for (const auto& s : steps) {
            Mouse(env.m_window, s.type, s.x, s.y);
            Tick();
            EXPECT_EQ(box->m_cGroup, s.look) << s.step;
            EXPECT_EQ(box->m_checked, s.checked) << s.step;
            EXPECT_TRUE(ShowsOpaquePixels(env.m_video, box->m_groups[s.look]->m_frames[0], 300, 200)) << s.step;
        }
        // Check boxes toggle without a click being reported.
        EXPECT_TRUE(screen.clicks.empty());
        // The screen ends with this loop round, so its controls are removed and the global pointer
        // is reset before the next round makes a new one.
        screen.RemoveAll(true);
        screen.Close(0);
        g_current_screen = nullptr;
    }
}

TEST_F(IntegrationWidgets, RealNameBoxShowsOnlyItsFrameUntilTypedInAndThenTheText)
{
    ButtonClips source;
    ASSERT_TRUE(source.loaded[2]);
    WidgetScreen screen(&env.m_window, 0, 0, 800, 600);
    screen.m_redraw_mode = OEngine::kRedrawDirty;
    screen.m_background_color = 0x204060;
    OClipEdit* edit = new OClipEdit();
    edit->CopyFrom(source.clips[2].get(), 0);
    edit->m_pos[0] = 240;
    edit->m_pos[1] = 300;
    edit->m_style.m_background_color = 0x3995EC;  // the box's field
    edit->m_style.m_text_color = 0xFFFFFF;
    // The rectangle is relative to the box: 10 pixels in from the sides and 6 from top and bottom.
    // With the box at (240, 300), text can start at (250, 306) in the window.
    edit->m_text_rect = RECT{10, 6, edit->m_width - 10, edit->m_height - 6};
    screen.AddControl(edit);
    screen.Show(&g_current_screen);
    Tick();

    // Before anything is typed the box is its frame alone: its clear corner shows the screen.
    const OBitmap* normal = edit->m_groups[0]->m_frames[0];
    // The corner checks below mean something only if the frame is fully clear there, which is mask
    // value 255.
    ASSERT_EQ(MaskAt(normal, 0, 0), 255);
    EXPECT_EQ(env.m_video.Pixel(240, 300), 0x204060);
    EXPECT_TRUE(ShowsOpaquePixels(env.m_video, normal, 240, 300));

    // A press focuses it; typed letters show over the field, the corner stays clear.
    Mouse(env.m_window, PlatformEventType::kLButtonDown, 240 + edit->m_width / 2, 300 + edit->m_height / 2);
    Mouse(env.m_window, PlatformEventType::kLButtonUp, 240 + edit->m_width / 2, 300 + edit->m_height / 2);
    EXPECT_TRUE(edit->m_focused);
    // Each letter arrives as a character event of its own through the window, which passes it on
    // to the focused box.
    for (char c : std::string("ABC")) {
        PlatformEvent e;
        e.type = PlatformEventType::kChar;
        e.ch = c;
        env.m_window.HandleEvent(e);
    }
    Tick();
    EXPECT_EQ(edit->m_text, "ABC");
    // Counts pixels in exactly the text colour inside the text area, from its top-left corner at
    // (250, 306). The low threshold of 20 asks for visible writing without fixing the shape of the
    // letters.
    int ink = 0;
    for (int x = 250; x < 290; ++x)
        for (int y = 306; y < 332; ++y)
            ink += env.m_video.Pixel(x, y) == 0xFFFFFF;
    EXPECT_GT(ink, 20);
    EXPECT_EQ(env.m_video.Pixel(240, 300), 0x204060);
    screen.RemoveAll(true);
}

// Here the window's own loop does the ticking, so this covers the timing of the click as well as
// its arrival.
TEST_F(IntegrationWidgets, BubbleButtonClickThroughTheFrameLoopArrivesAfterTheBurst)
{
    OClip particle;
    ASSERT_TRUE(particle.LoadFromFile(DataPath("clp/0al.clp").c_str()));
    OClip* font[kFontGlyphs];
    ASSERT_TRUE(LoadFont(1, font));
    WidgetScreen screen(&env.m_window, 0, 0, 800, 600);
    screen.m_redraw_mode = OEngine::kRedrawDirty;
    CBubleButton button(&screen, font, 10, &particle);
    screen.widgets.push_back(&button);
    button.SetText("Menu", 300, 250, 10, 0);
    screen.Show(&g_current_screen);

    // The events arrive at their times while the loop ticks every 30 ms.
    FakeEvents& events = env.m_platform.events;
    const uint32_t t0 = env.m_platform.clock.NowMs();
    // A point in the middle of the text's width and 20 pixels below its top, so that it falls on
    // the letters.
    const int x = 300 + button.GetWidth() / 2, y = 250 + 20;
    events.PushAt(t0 + 100, MouseEvent(PlatformEventType::kMouseMove, x, y));
    events.PushAt(t0 + 200, MouseEvent(PlatformEventType::kLButtonDown, x, y));
    events.PushAt(t0 + 230, MouseEvent(PlatformEventType::kLButtonUp, x, y));
    // The pointer leaves 30 ms after the release, while the burst is running; the click must still
    // arrive.
    events.PushAt(t0 + 260, MouseEvent(PlatformEventType::kMouseMove, 20, 20));
    PlatformEvent close;
    close.type = PlatformEventType::kCloseRequest;
    // Ends the loop, so it has to come later than the latest time at which the burst can finish.
    events.PushAt(t0 + 3000, close);
    EXPECT_EQ(env.m_window.Run(), 0);
    EXPECT_FALSE(events.m_spin_detected);

    ASSERT_EQ(screen.clicks.size(), 1u);
    // One tick starts the burst; a particle starting on frame k fades in 4 (k + 1) ticks, and
    // particles start on frame 2 or later.
    EXPECT_GE(screen.click_times[0], t0 + 230 + 30 * (1 + 4 * 3));
    // The earliest click has k = 2: 1 + 12 = 13 ticks, or 390 ms after the release. The latest has
    // a particle starting on the last frame, plus one spare tick because the release may fall
    // between two ticks.
    EXPECT_LE(screen.click_times[0], t0 + 230 + 30 * (2 + 4 * particle.m_frame_count));
    EXPECT_TRUE(button.m_particles.empty());
    for (const OClip* l : button.m_letters)
        EXPECT_TRUE(l->m_Visible);
    screen.widgets.clear();
    button.ClearLetters();
    FreeFont(font);
}
