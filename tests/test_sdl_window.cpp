// The real SDL layer under a headless driver: the 800x600 window, ticks, a blit, the real
// event queue and the clipboard; the window surface against the screen's picture after a
// run of ticks, in a window and in full screen; mouse points in full screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/OScreenWindow.h"
#include "engine/OWindow.h"
#include "platform/Platform.h"
#include "platform/ScaledView.h"
#include "platform/sdl/SdlVideo.h"

namespace {

class SmokeWindow : public OWindow {
public:
    bool OnCreate() override
    {
        m_picture.Create(800, 600, 0x204080);
        RECT r = {100, 50, 140, 90};
        m_picture.m_fill_color = 0xFF8000;
        m_picture.Fill(&r);
        return true;
    }
    void OnTimer(int elapsed) override
    {
        m_elapsed.push_back(elapsed);
        m_blits += BlitToWindow(&m_picture, 0, 0);
        if (m_elapsed.size() == 3) {
            // Keys through SDL's own queue: Enter sends its character, Esc ends the run.
            for (SDL_Keycode key : {SDLK_RETURN, SDLK_ESCAPE}) {
                SDL_Event e;
                std::memset(&e, 0, sizeof(e));
                e.type = SDL_KEYDOWN;
                e.key.keysym.sym = key;
                SDL_PushEvent(&e);
            }
        }
    }
    void OnKeyDown(int key, int) override
    {
        if (key == VK_ESCAPE) {
            m_close_allowed = true;
            Close();
        }
    }
    void OnChar(char ch, int) override { m_chars += ch; }

    OBitmap m_picture;
    std::vector<int> m_elapsed;
    int m_blits = 0;
    std::string m_chars;
};

}  // namespace

TEST(SdlWindow, OpensRunsTicksAndBlits)
{
    ResetPlatform();
    SmokeWindow w;
    w.SetFrameInterval(30);
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    w.Show();
    EXPECT_TRUE(SDL_IsTextInputActive());  // typed characters arrive as text
    int sw = 0, sh = 0;
    w.GetScreenSize(&sw, &sh);
    EXPECT_GT(sw, 0);
    EXPECT_GT(sh, 0);
    const uint32_t start = Platform().clock->NowMs();
    EXPECT_EQ(w.Run(), 0);
    const uint32_t spent = Platform().clock->NowMs() - start;
    ASSERT_EQ(w.m_elapsed.size(), 3u);
    for (int e : w.m_elapsed)
        EXPECT_GE(e, 30);
    EXPECT_GE(spent, 90u);
    EXPECT_EQ(w.m_blits, 3);
    EXPECT_EQ(w.m_chars, "\r");
    auto* video = dynamic_cast<SdlVideo*>(Platform().video);
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->HasWindow());
}

TEST(SdlWindow, WindowImageHoldsTheBlitAndFollowsFullScreen)
{
    ResetPlatform();
    SmokeWindow w;
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    auto* video = dynamic_cast<SdlVideo*>(Platform().video);
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(w.BlitToWindow(&w.m_picture, 0, 0), 1);
    ASSERT_EQ(video->ImageWidth(), 800);
    ASSERT_EQ(video->ImageHeight(), 600);
    EXPECT_EQ(video->Image()[0], 0x204080u);
    EXPECT_EQ(video->Image()[60 * 800 + 110], 0xFF8000u);
    w.SetPosition(10, 10, 400, 400);
    EXPECT_EQ(video->ImageWidth(), 400);
    EXPECT_EQ(video->Image()[60 * 400 + 110], 0xFF8000u);  // kept where the sizes overlap
    w.SetPosition(0, 0, 800, 600);
    if (w.EnterFullScreen()) {
        EXPECT_TRUE(w.m_full_screen);
        EXPECT_EQ(video->ImageWidth(), 800);  // the picture keeps its size
        EXPECT_TRUE(w.LeaveFullScreen());
    }
    EXPECT_FALSE(w.m_full_screen);
    int x = -1, y = -1;
    w.GetCursorPos(&x, &y);
}

// What a blit draws again as it was is not sent again: only the parts whose pixels change.
TEST(SdlWindow, ABlitSendsOnlyThePixelsItChanges)
{
    ResetPlatform();
    SmokeWindow w;
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    w.Show();
    auto* video = dynamic_cast<SdlVideo*>(Platform().video);
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(w.BlitToWindow(&w.m_picture, 0, 0), 1);  // the first picture goes out whole
    RECT dot{300, 200, 301, 201};
    w.m_picture.m_fill_color = 0x00FF00;
    w.m_picture.Fill(&dot);
    ASSERT_EQ(w.BlitToWindow(&w.m_picture, 0, 0), 1);
    EXPECT_EQ(video->SentRects(), std::vector<PixelRect>{PixelRect({300, 200, 1, 1})});
    // The same picture again, then two changed pixels far apart in one blit: only their box.
    ASSERT_EQ(w.BlitToWindow(&w.m_picture, 0, 0), 1);
    RECT a{10, 500, 11, 501}, b{20, 520, 21, 521};
    w.m_picture.m_fill_color = 0x0000FF;
    w.m_picture.Fill(&a);
    w.m_picture.Fill(&b);
    ASSERT_EQ(w.BlitToWindow(&w.m_picture, 0, 0), 1);
    EXPECT_EQ(video->SentRects(), std::vector<PixelRect>{PixelRect({10, 500, 11, 21})});
    EXPECT_EQ(video->Image()[520 * 800 + 20], 0x0000FFu);
}

TEST(SdlWindow, ClipboardThroughSdl)
{
    ResetPlatform();
    SmokeWindow w;
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    if (SDL_SetClipboardText("caf\xC3\xA9 au lait") != 0)
        GTEST_SKIP() << "no clipboard in this video driver";
    char buffer[8];
    w.GetClipboardText(buffer, 5);
    EXPECT_STREQ(buffer, "caf\xE9 ");
}

namespace {

SdlVideo* Video()
{
    return dynamic_cast<SdlVideo*>(Platform().video);
}

// The window surface as 0xRRGGBB values, whatever its pixel format.
std::vector<uint32_t> SurfacePixels(int* width, int* height)
{
    SDL_Surface* s = SDL_GetWindowSurface(Video()->Window());
    if (!s)
        return {};
    std::vector<uint32_t> out(size_t(s->w) * s->h);
    SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGB888, out.data(),
                      s->w * 4);
    for (uint32_t& p : out)
        p &= 0xFFFFFF;
    *width = s->w;
    *height = s->h;
    return out;
}

// Waits for a full-screen switch to reach the window (it may complete asynchronously).
void SettleWindow(OWindow* w)
{
    PlatformEvent pe;
    for (int i = 0; i < 30; ++i) {
        while (Platform().events->PollEvent(&pe))
            w->HandleEvent(pe);
        SDL_Delay(5);
    }
}

OClip* AddSolid(OEngine* screen, int w, int h, int color, double x, double y, double vx, double vy)
{
    OBitmap* b = new OBitmap(w, h);
    b->m_fill_color = color;
    b->Fill(nullptr);
    OClip* c = new OClip(nullptr);
    c->AddFrame(b);
    c->m_pos[0] = x;
    c->m_pos[1] = y;
    c->m_vel[0] = vx;
    c->m_vel[1] = vy;
    screen->AddClip(c);
    return c;
}

// A screen redrawn by dirty rectangles: a square and a bar moving, a label jiggling, a
// small clip sliding at subpixel places. After each tick's present the window surface must
// show the screen's back buffer, scaled as the window's size asks, and the tick must have
// sent only a small part of the window.
class SceneWindow : public OScreenWindow {
public:
    static constexpr int kTicks = 10;

    bool OnCreate() override { return true; }
    void OnTimer(int elapsed) override
    {
        if (m_ticks > 0)
            CheckSurface();
        m_label->m_vel[0] = (m_ticks % 2) ? -1 : 1;
        OScreenWindow::OnTimer(elapsed);
        if (++m_ticks == kTicks) {
            m_close_allowed = true;
            Close();
        }
    }
    void CheckSurface()
    {
        int sw = 0, sh = 0;
        const std::vector<uint32_t> pixels = SurfacePixels(&sw, &sh);
        ASSERT_FALSE(pixels.empty());
        const ScaledView view(800, 600, sw, sh);
        const OBitmap* back = m_screen->m_back_buffer;
        for (int y = 0; y < sh; ++y) {
            for (int x = 0; x < sw; ++x) {
                const int lx = view.LogicalX(x), ly = view.LogicalY(y);
                const bool inside = lx >= 0 && lx < 800 && ly >= 0 && ly < 600;
                const uint32_t expected = inside ? uint32_t(back->GetPixel(lx, ly)) : 0u;
                if (pixels[size_t(y) * sw + x] != expected) {
                    ADD_FAILURE() << "tick " << m_ticks << ": window pixel " << x << "," << y << " is "
                                  << std::hex << pixels[size_t(y) * sw + x] << ", the picture has " << expected;
                    return;
                }
            }
        }
        long long area = 0;
        for (const PixelRect& r : Video()->SentRects())
            area += int64_t(r.w) * r.h;
        m_sent_share.push_back(double(area) / (double(sw) * sh));
        m_window_sizes.insert(int64_t(sw) << 32 | sh);
    }

    OEngine* m_screen = nullptr;
    OClip* m_label = nullptr;
    int m_ticks = 0;
    std::vector<double> m_sent_share;
    std::set<int64_t> m_window_sizes;
};

void RunScene(bool full_screen)
{
    ResetPlatform();
    g_current_screen = nullptr;
    SceneWindow w;
    w.SetFrameInterval(5);
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    w.Show();
    if (full_screen) {
        if (!w.EnterFullScreen())
            GTEST_SKIP() << "no full screen in this video driver";
        SettleWindow(&w);
    }
    OEngine screen(&w, 0, 0, 800, 600);
    screen.m_redraw_mode = 3;
    screen.m_background_color = 0x203040;
    AddSolid(&screen, 40, 40, 0xE04030, 100, 400, 3, -1);
    AddSolid(&screen, 12, 30, 0x40FF80, 600, 100, -2, 2);
    AddSolid(&screen, 9, 9, 0xFFFF00, 300, 300, 0.37, 0.61)->m_subpixel = true;
    OBitmap* label = new OBitmap(140, 30);
    label->m_fill_color = 0x203040;
    label->Fill(nullptr);
    label->TextOut("Score 12340", 4, 4);
    w.m_label = new OClip(nullptr);
    w.m_label->AddFrame(label);
    w.m_label->m_pos[0] = 330;
    w.m_label->m_pos[1] = 20;
    screen.AddClip(w.m_label);
    w.m_screen = &screen;
    screen.Show(&g_current_screen);
    EXPECT_EQ(w.Run(), 0);
    g_current_screen = nullptr;
    ASSERT_EQ(w.m_sent_share.size(), size_t(SceneWindow::kTicks - 1));
    // The first tick draws the new clips; from then on each tick sends a few small pieces.
    for (size_t k = 1; k < w.m_sent_share.size(); ++k)
        EXPECT_LT(w.m_sent_share[k], 0.05) << "tick " << k + 1;
    EXPECT_EQ(w.m_window_sizes.size(), 1u);
}

}  // namespace

TEST(SdlWindow, WindowSurfaceShowsThePictureAfterEveryTick)
{
    RunScene(false);
}

TEST(SdlWindow, FullScreenSurfaceShowsThePictureScaledAfterEveryTick)
{
    RunScene(true);
}

// In full screen a mouse event at a window point reports the picture pixel shown there,
// and the cursor position goes through the same mapping.
TEST(SdlWindow, MousePointsInFullScreenMapToThePicturePixelsShown)
{
    ResetPlatform();
    struct MouseWindow : SmokeWindow {
        void OnMouseMove(int x, int y) override { m_points.push_back({x, y}); }
        void OnLButtonDown(int x, int y) override { m_points.push_back({x, y}); }
        std::vector<std::pair<int, int>> m_points;
    } w;
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    w.Show();
    // Every pixel of the picture tells its own place: x in the upper bits, y in the lower.
    OBitmap picture(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            picture.SetPixel(x, y, x << 12 | y);
    if (!w.EnterFullScreen())
        GTEST_SKIP() << "no full screen in this video driver";
    SettleWindow(&w);
    ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
    int sw = 0, sh = 0;
    const std::vector<uint32_t> pixels = SurfacePixels(&sw, &sh);
    ASSERT_FALSE(pixels.empty());
    struct Case {
        int wx, wy, lx, ly;
    };
    // The dummy driver's 1024 x 768 screen (same proportions, 1.28 window pixels per picture
    // pixel) and a wide 1280 x 720 one (960 x 720 in the middle, 1.2 per pixel).
    const std::vector<Case> square = {
        {0, 0, 0, 0},       {1, 1, 1, 1},         {2, 2, 1, 1},
        {128, 96, 100, 75}, {512, 384, 400, 300}, {1023, 767, 799, 599},
    };
    const std::vector<Case> wide = {
        {160, 0, 0, 0},        {161, 1, 1, 1},  {640, 360, 400, 300},
        {1119, 719, 799, 599}, {159, 0, -1, 0}, {1120, 360, 800, 300},
    };
    std::vector<Case> cases;
    if (sw == 1024 && sh == 768)
        cases = square;
    else if (sw == 1280 && sh == 720)
        cases = wide;
    else
        GTEST_SKIP() << "no table for a screen of " << sw << "x" << sh;

    SDL_Window* window = Video()->Window();
    for (const Case& c : cases) {
        w.m_points.clear();
        for (Uint32 type : {Uint32(SDL_MOUSEMOTION), Uint32(SDL_MOUSEBUTTONDOWN)}) {
            SDL_Event e;
            std::memset(&e, 0, sizeof(e));
            e.type = type;
            if (type == SDL_MOUSEMOTION) {
                e.motion.windowID = SDL_GetWindowID(window);
                e.motion.x = c.wx;
                e.motion.y = c.wy;
            } else {
                e.button.windowID = SDL_GetWindowID(window);
                e.button.button = SDL_BUTTON_LEFT;
                e.button.clicks = 1;
                e.button.x = c.wx;
                e.button.y = c.wy;
            }
            SDL_PushEvent(&e);
        }
        PlatformEvent pe;
        while (Platform().events->PollEvent(&pe))
            w.HandleEvent(pe);
        const std::vector<std::pair<int, int>> expected(2, {c.lx, c.ly});
        EXPECT_EQ(w.m_points, expected) << "window point " << c.wx << "," << c.wy;
        // The pixel shown at that window point is the one the mouse reports; the bars are black.
        const uint32_t shown = pixels[size_t(c.wy) * sw + c.wx];
        if (c.lx >= 0 && c.lx < 800 && c.ly >= 0 && c.ly < 600) {
            EXPECT_EQ(int(shown >> 12), c.lx) << c.wx;
            EXPECT_EQ(int(shown & 0xFFF), c.ly) << c.wy;
        } else {
            EXPECT_EQ(shown, 0u) << c.wx << "," << c.wy;
        }
    }
    SDL_WarpMouseInWindow(window, sw / 2, sh / 2);
    int cx = -1, cy = -1;
    w.GetCursorPos(&cx, &cy);
    EXPECT_EQ(cx, 400);
    EXPECT_EQ(cy, 300);
    EXPECT_TRUE(w.LeaveFullScreen());
}
