// The help screen on the fake platform with the built data set: the text scrolls to its end by
// keys, the arrow buttons, the track and the slider, and every showing starts at the top.
#include "engine/CBubleButton.h"
#include "engine/OBitmap.h"
#include "engine/OClipButton.h"
#include "platform/VirtualKeys.h"
#include "screens/ABall.h"
#include "screens/AManualWnd.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "support/ScreenTestSupport.h"
#include "support/UiTestSupport.h"
#include "text/AFileView.h"
#include "text/AScrollText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using screen_test::ScreenEnv;
using ui_test::FatalExitCatcher;

// Stands in for the screen below the help: records what closed over it.
class FakeParent : public OEngine {
public:
    using OEngine::OEngine;
    void OnChildClosed(OEngine* child, int result) override
    {
        m_child = child;
        m_result = result;
    }
    OEngine* m_child = nullptr;
    int m_result = -1;
};

// The rectangle the clips span, relative to their screen, and their summed area.
struct PanelBounds {
    int x = 0, y = 0, w = 0, h = 0;
    long area = 0;
};

PanelBounds Bounds(const std::vector<OClip*>& clips)
{
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    PanelBounds b;
    for (const OClip* c : clips) {
        const OBitmap* f = c->m_frames.at(0);
        const int x = static_cast<int>(c->m_pos[0]), y = static_cast<int>(c->m_pos[1]);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + f->GetWidth());
        y1 = std::max(y1, y + f->GetHeight());
        b.area += static_cast<long>(f->GetWidth()) * f->GetHeight();
    }
    b.x = x0;
    b.y = y0;
    b.w = x1 - x0;
    b.h = y1 - y0;
    return b;
}

class HelpScreenTest : public screen_test::ScreenGlobalsTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ui_test::LoadSharedResources()); }
    static void TearDownTestSuite() { ui_test::FreeSharedResources(); }
    void SetUp() override
    {
        ScreenGlobalsTest::SetUp();
        g_battle_field = &m_parent;
        m_parent.Show(&g_current_screen);
        m_help = std::make_unique<AManualWnd>(&m_env.m_window, 0, 0, 800, 600);
        m_help->Build();
        g_help_wnd = m_help.get();
        ShowHelpWnd();
        ASSERT_EQ(g_current_screen, m_help.get());
        ASSERT_GT(View().Limit(), 2000) << "the help text did not load";
    }
    void TearDown() override
    {
        g_current_screen = nullptr;
        m_help.reset();
        g_battle_field = g_help_wnd = nullptr;
        g_picture_folder.clear();
        ScreenGlobalsTest::TearDown();
    }

    AFileView& View() { return *m_help->m_view; }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            m_env.m_window.OnTimer(30);
    }
    // Window point at the centre of a clip of the help screen.
    void Centre(const OClip* clip, int* x, int* y) const
    {
        *x = m_help->m_view_x + static_cast<int>(clip->m_pos[0]) + clip->m_width / 2;
        *y = m_help->m_view_y + static_cast<int>(clip->m_pos[1]) + clip->m_height / 2;
    }
    // Ticks while the text keeps moving (at most n ticks); the ticks it took.
    int TickWhileScrolling(int n)
    {
        int i = 0;
        for (int last = -1; i < n && View().m_position != last; ++i) {
            last = View().m_position;
            Tick();
        }
        return i;
    }
    void Key(int key)
    {
        m_env.m_window.OnKeyDown(key, 0);
        m_env.m_window.OnKeyUp(key, 0);
    }

    FatalExitCatcher m_data_set;
    ScreenEnv m_env{800, 600};
    FakeParent m_parent{&m_env.m_window, 0, 0, 800, 600};
    std::unique_ptr<AManualWnd> m_help;
};

TEST_F(HelpScreenTest, LaidOutUnderItsTitleWithPlayAtTheBottom)
{
    EXPECT_EQ(View().m_x, 30);
    EXPECT_EQ(View().m_y, 70);
    EXPECT_EQ(View().m_width, 748);
    EXPECT_TRUE(View().m_pixel_mode);
    EXPECT_EQ(View().m_step, 15);
    ASSERT_NE(m_help->m_title_label, nullptr);
    ASSERT_NE(m_help->m_ok_button, nullptr);
    const OClip* glyph = g_bubble_fonts[1][0];
    EXPECT_EQ(m_help->m_ok_button->m_letters[0]->m_pos[1], 600 - 30 - glyph->m_height);
    // The pictures the text names come from the data set.
    const AScrollText& text = *View().m_text_view;
    EXPECT_GE(text.m_file_pictures.size(), 10u);
    for (const auto& p : text.m_file_pictures)
        EXPECT_TRUE(p.second.readable) << "the picture " << p.first << " failed to load";
}

// WCAG relative luminance of an 0xRRGGBB colour, and the contrast ratio of two colours.
double Luminance(int rgb)
{
    auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 255) + 0.7152 * channel((rgb >> 8) & 255) +
           0.0722 * channel(rgb & 255);
}

double Contrast(int a, int b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(HelpScreenTest, TextStandsOnADarkPanelInFrontOfTheBalls)
{
    const AScrollText* text = View().m_text_view;
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(m_help->m_panel.empty());
    // The panel holds the whole text column; it is kept only around the text, which is drawn
    // opaque on the panel's colour.
    PanelBounds panel = Bounds(m_help->m_panel);
    EXPECT_LE(panel.x, text->m_pos[0]);
    EXPECT_LE(panel.y, text->m_pos[1]);
    EXPECT_GE(panel.x + panel.w, text->m_pos[0] + text->m_width);
    EXPECT_GE(panel.y + panel.h, text->m_pos[1] + text->m_height);
    EXPECT_LT(panel.area, panel.w * panel.h / 5);
    // Drawn after the rising balls (larger depths are drawn first) and before the text.
    ASSERT_FALSE(m_help->m_balls.empty());
    for (const OClip* piece : m_help->m_panel) {
        for (const OClip* ball : m_help->m_balls)
            EXPECT_GT(ball->m_pos[2], piece->m_pos[2]);
        EXPECT_GT(piece->m_pos[2], text->m_pos[2]);
    }
    // The text's background is the panel's colour, and the text stands out from it.
    const OBitmap* piece = m_help->m_panel[0]->m_frames[0];
    const int colour = piece->GetPixel(piece->GetWidth() / 2, piece->GetHeight() / 2);
    EXPECT_EQ(text->m_style.m_background_color & 0xFFFFFF, colour);
    EXPECT_GE(Contrast(text->m_style.m_text_color, colour), 4.5);
    // On the window, no ball shows through the panel's margin left of the text, tick after tick.
    const int x = m_help->m_view_x + panel.x + 2;
    for (int t = 0; t < 20; ++t) {
        Tick();
        for (int y = panel.y + 12; y < panel.y + panel.h - 12; ++y)
            ASSERT_EQ(m_env.m_video.Pixel(x, m_help->m_view_y + y), colour) << "row " << y << ", tick " << t;
    }
}

TEST_F(HelpScreenTest, PageDownReachesTheEndAndArrowKeysDoNotScroll)
{
    m_env.m_window.OnKeyDown(VK_DOWN, 0);
    Tick(5);
    m_env.m_window.OnKeyUp(VK_DOWN, 0);
    EXPECT_EQ(View().m_position, 0);

    Key(VK_NEXT);
    EXPECT_EQ(View().m_position, View().Page());
    int presses = 1;
    while (View().m_position < View().Limit() && presses < 1000) {
        Key(VK_NEXT);
        ++presses;
    }
    EXPECT_EQ(View().m_position, View().Limit());
    Key(VK_NEXT);
    EXPECT_EQ(View().m_position, View().Limit());
    Key(VK_PRIOR);
    EXPECT_EQ(View().m_position, View().Limit() - View().Page());
    EXPECT_EQ(g_current_screen, m_help.get());
}

TEST_F(HelpScreenTest, HeldArrowScrollsEveryFrameUntilTheEnd)
{
    int x = 0, y = 0;
    Centre(View().m_down, &x, &y);
    // One click moves the text by at least one step.
    m_env.m_window.OnLButtonDown(x, y);
    m_env.m_window.OnLButtonUp(x, y);
    EXPECT_GE(View().m_position, 15);
    EXPECT_EQ(View().m_held, 0);

    const int before = View().m_position;
    m_env.m_window.OnLButtonDown(x, y);
    Tick();
    EXPECT_EQ(View().m_position, before + 15);
    // Every frame one step: the end is reached in about Limit / 15 ticks and then it stays.
    const int ticks = TickWhileScrolling(1000);
    EXPECT_EQ(View().m_position, View().Limit());
    EXPECT_LE(ticks, (View().Limit() - before) / 15 + 3);
    m_env.m_window.OnLButtonUp(x, y);

    Centre(View().m_up, &x, &y);
    m_env.m_window.OnLButtonDown(x, y);
    TickWhileScrolling(1000);
    m_env.m_window.OnLButtonUp(x, y);
    EXPECT_EQ(View().m_position, 0);
}

TEST_F(HelpScreenTest, DraggingTheSliderAndPagingInTheTrack)
{
    int x = 0, y = 0;
    Centre(View().m_slider, &x, &y);
    m_env.m_video.m_cursor_x = x;
    m_env.m_video.m_cursor_y = y;
    m_env.m_window.OnLButtonDown(x, y);
    ASSERT_TRUE(View().m_dragging);
    m_env.m_video.m_cursor_y = 599;  // below the track: the slider stops at its end
    Tick();
    m_env.m_window.OnLButtonUp(x, 599);
    EXPECT_FALSE(View().m_dragging);
    EXPECT_EQ(View().m_position, View().Limit());

    // A press in the track above the slider pages back.
    const int track_y = View().Top() + 5;
    m_env.m_video.m_cursor_x = x;
    m_env.m_video.m_cursor_y = track_y;
    m_env.m_window.OnLButtonDown(x, track_y);
    m_env.m_window.OnLButtonUp(x, track_y);
    EXPECT_EQ(View().m_position, View().Limit() - View().Page());
}

// The help's pictures cost memory only while the help shows: a help that was never opened has
// read its text but laid out no line and decoded no picture; closing frees them and opening
// again gives the same text and pictures.
TEST_F(HelpScreenTest, TextAndPicturesAreLaidOutOnlyWhileShown)
{
    AManualWnd unopened(&m_env.m_window, 0, 0, 800, 600);
    unopened.Build();
    EXPECT_FALSE(unopened.m_view->m_text.empty()) << "the text is read at start-up";
    EXPECT_TRUE(unopened.m_view->m_text_view->m_file_pictures.empty());
    EXPECT_TRUE(unopened.m_view->m_text_view->m_lines.empty());
    // Neither the text's canvas nor the panel behind it holds pixels before the first showing.
    EXPECT_FALSE(unopened.m_view->m_text_view->m_canvas->HasPixels());
    EXPECT_TRUE(unopened.m_panel.empty());

    const int limit = View().Limit();
    const size_t pictures = View().m_text_view->m_file_pictures.size();
    const size_t lines = View().m_text_view->m_lines.size();
    ASSERT_GE(pictures, 10u);
    // What the window shows inside the panel (the balls stay behind it), the text's first page.
    const PanelBounds panel = Bounds(m_help->m_panel);
    auto panel_on_window = [&] {
        std::vector<int> pixels;
        const int x0 = m_help->m_view_x + panel.x, y0 = m_help->m_view_y + panel.y;
        for (int y = y0 + 12; y < y0 + panel.h - 12; ++y)
            for (int x = x0; x < x0 + panel.w; ++x)
                pixels.push_back(m_env.m_video.Pixel(x, y));
        return pixels;
    };
    Tick();
    const std::vector<int> first_showing = panel_on_window();
    Key(VK_ESCAPE);
    ASSERT_EQ(g_current_screen, &m_parent);
    EXPECT_TRUE(View().m_text_view->m_file_pictures.empty());
    EXPECT_TRUE(View().m_text_view->m_lines.empty());
    EXPECT_FALSE(View().m_text_view->m_canvas->HasPixels());
    EXPECT_TRUE(m_help->m_panel.empty());

    ShowHelpWnd();
    ASSERT_EQ(g_current_screen, m_help.get());
    EXPECT_EQ(View().Limit(), limit);
    EXPECT_EQ(View().m_text_view->m_file_pictures.size(), pictures);
    EXPECT_EQ(View().m_text_view->m_lines.size(), lines);
    for (const auto& p : View().m_text_view->m_file_pictures)
        EXPECT_TRUE(p.second.readable) << "the picture " << p.first << " failed to load";
    const AScrollText& text = *View().m_text_view;
    EXPECT_EQ(text.m_canvas->GetWidth(), text.m_width);
    EXPECT_EQ(text.m_canvas->GetHeight(), text.m_height);
    Tick();
    EXPECT_TRUE(panel_on_window() == first_showing) << "the text or its panel shows otherwise the second time";
}

TEST_F(HelpScreenTest, EnterAndPlayCloseWithOkEscWithCancelAndShowingAgainStartsAtTheTop)
{
    struct Case {
        const char* name;
        int key;  // 0: click Play
        int result;
    };
    for (const Case& c : {Case{"Enter", VK_RETURN, 0}, Case{"Esc", VK_ESCAPE, 1}, Case{"Play", 0, 0}}) {
        if (g_current_screen != m_help.get())
            ShowHelpWnd();
        EXPECT_EQ(View().m_position, 0) << c.name;
        Key(VK_NEXT);
        ASSERT_GT(View().m_position, 0);
        m_parent.m_child = nullptr;
        if (c.key) {
            Key(c.key);
        } else {
            const OClip* letter = m_help->m_ok_button->m_letters[0];
            int x = 0, y = 0;
            Centre(letter, &x, &y);
            m_env.m_window.OnLButtonDown(x, y);
            m_env.m_window.OnLButtonUp(x, y);
            for (int i = 0; i < 200 && g_current_screen == m_help.get(); ++i)
                Tick();
        }
        EXPECT_EQ(g_current_screen, &m_parent) << c.name;
        EXPECT_EQ(m_parent.m_child, m_help.get()) << c.name;
        EXPECT_EQ(m_parent.m_result, c.result) << c.name;
    }
}

}  // namespace
