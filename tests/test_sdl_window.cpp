// The real SDL layer under a headless driver: the 800x600 window, ticks, a blit, the real
// event queue and the clipboard; the window surface against the screen's picture after a
// run of ticks, in a window (the picture kept in the surface or apart) and in full screen;
// the picture through resizes, full-screen switches, exposures and a surface lost unannounced;
// mouse points in full screen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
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

// Reading the window's picture back gives what was blitted, wherever the picture is kept; a
// block not wholly in the window is refused and the bitmap left alone.
TEST(SdlWindow, ReadingBackGivesTheBlittedPixels)
{
    ResetPlatform();
    for (bool on_surface : {true, false}) {
        SmokeWindow w;
        ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
        auto* video = dynamic_cast<SdlVideo*>(Platform().video);
        ASSERT_NE(video, nullptr);
        video->AllowDrawingOnSurface(on_surface);
        OBitmap picture(800, 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                picture.SetPixel(x, y, (x * 0x010203 + y * 0x030101) & 0xFFFFFF);
        ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
        EXPECT_EQ(video->DrawsOnSurface(), on_surface);
        struct Block {
            int x, y, w, h;
            bool inside;
        };
        for (const Block& b :
             {Block{0, 0, 800, 600, true}, Block{13, 7, 31, 5, true}, Block{790, 0, 11, 3, false},
              Block{-1, 10, 5, 5, false}, Block{5, 598, 4, 3, false}}) {
            OBitmap back(b.w, b.h);
            EXPECT_EQ(w.ReadFromWindow(&back, b.x, b.y), b.inside) << b.x << "," << b.y;
            for (int y = 0; y < b.h; ++y)
                for (int x = 0; x < b.w; ++x)
                    ASSERT_EQ(back.GetPixel(x, y), b.inside ? picture.GetPixel(b.x + x, b.y + y) : 0xFFFFFF)
                        << "surface " << on_surface << ", block at " << b.x << "," << b.y << ", pixel " << x
                        << "," << y;
        }
    }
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

// Where the window surface differs from the picture (800 x 600, scaled as the surface's size
// asks, black around it): the first differing pixel, or empty.
std::string SurfaceMismatch(const OBitmap& picture)
{
    int sw = 0, sh = 0;
    const std::vector<uint32_t> pixels = SurfacePixels(&sw, &sh);
    if (pixels.empty())
        return "no window surface";
    const ScaledView view(picture.GetWidth(), picture.GetHeight(), sw, sh);
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            const int lx = view.LogicalX(x), ly = view.LogicalY(y);
            const bool inside = lx >= 0 && lx < picture.GetWidth() && ly >= 0 && ly < picture.GetHeight();
            const uint32_t expected = inside ? uint32_t(picture.GetPixel(lx, ly)) : 0u;
            if (pixels[size_t(y) * sw + x] != expected) {
                std::ostringstream out;
                out << "window pixel " << x << "," << y << " of " << sw << "x" << sh << " is " << std::hex
                    << pixels[size_t(y) * sw + x] << ", the picture has " << expected;
                return out.str();
            }
        }
    }
    return "";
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
// show what a full redraw of the screen draws, scaled as the window's size asks, the
// screen's picture brought up to date from the window must be that too, and the tick must
// have sent only a small part of the window.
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
        const std::unique_ptr<OBitmap> full(m_screen->DrawPicture());
        ASSERT_NE(full, nullptr);
        const std::string mismatch = SurfaceMismatch(*full);
        if (!mismatch.empty()) {
            ADD_FAILURE() << "tick " << m_ticks << ": " << mismatch;
            return;
        }
        const OBitmap* current = m_screen->CurrentPicture();
        ASSERT_NE(current, nullptr);
        for (int y = 0; y < full->GetHeight(); ++y)
            for (int x = 0; x < full->GetWidth(); ++x)
                ASSERT_EQ(current->GetPixel(x, y), full->GetPixel(x, y))
                    << "tick " << m_ticks << ", pixel " << x << "," << y << " of the current picture";
        int sw = 0, sh = 0;
        SurfacePixels(&sw, &sh);
        m_drawn_on_surface.insert(Video()->DrawsOnSurface());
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
    std::set<bool> m_drawn_on_surface;
};

enum class SceneMode { kOnSurface, kApart, kFullScreen };

void RunScene(SceneMode mode)
{
    ResetPlatform();
    g_current_screen = nullptr;
    SceneWindow w;
    w.SetFrameInterval(5);
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    Video()->AllowDrawingOnSurface(mode != SceneMode::kApart);
    w.Show();
    if (mode == SceneMode::kFullScreen) {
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
    // The picture lives in the surface exactly when the surface has its size and may hold it.
    const bool on_surface = mode == SceneMode::kOnSurface ||
                            (mode == SceneMode::kFullScreen &&
                             w.m_window_sizes == std::set<int64_t>{800ll << 32 | 600});
    EXPECT_EQ(w.m_drawn_on_surface, std::set<bool>{on_surface});
}

}  // namespace

TEST(SdlWindow, WindowSurfaceShowsThePictureAfterEveryTick)
{
    RunScene(SceneMode::kOnSurface);
}

TEST(SdlWindow, WindowSurfaceShowsThePictureKeptApartAfterEveryTick)
{
    RunScene(SceneMode::kApart);
}

TEST(SdlWindow, FullScreenSurfaceShowsThePictureScaledAfterEveryTick)
{
    RunScene(SceneMode::kFullScreen);
}

namespace {

// A window that counts the repaints the system asks for.
struct PaintedWindow : SmokeWindow {
    void OnPaint() override { ++m_paints; }
    int m_paints = 0;
};

// A picture with a different value at every pixel, so that a misplaced row or column shows.
void Paint(OBitmap* picture, int seed)
{
    for (int y = 0; y < picture->GetHeight(); ++y)
        for (int x = 0; x < picture->GetWidth(); ++x)
            picture->SetPixel(x, y, (x * 7 + y * 13 + seed * 101) & 0xFFFFFF);
}

// The picture kept in the window surface through size changes: what both sizes share is
// kept, the rest is the background, and the first present after each change sends it all.
TEST(SdlWindow, APictureInTheSurfaceSurvivesResizes)
{
    ResetPlatform();
    PaintedWindow w;
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    w.Show();
    OBitmap picture(800, 600);
    Paint(&picture, 1);
    ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
    ASSERT_TRUE(Video()->DrawsOnSurface());
    EXPECT_EQ(SurfaceMismatch(picture), "");

    struct Step {
        int w, h;
    };
    for (const Step& step : {Step{400, 300}, Step{800, 600}, Step{640, 700}, Step{800, 600}}) {
        const int old_w = Video()->ImageWidth(), old_h = Video()->ImageHeight();
        w.SetPosition(0, 0, step.w, step.h);
        ASSERT_EQ(Video()->ImageWidth(), step.w);
        ASSERT_EQ(Video()->ImageHeight(), step.h);
        OBitmap expected(step.w, step.h);
        expected.m_fill_color = w.m_background_color;
        expected.Fill(nullptr);
        for (int y = 0; y < std::min(old_h, step.h); ++y)
            for (int x = 0; x < std::min(old_w, step.w); ++x)
                expected.SetPixel(x, y, picture.GetPixel(x, y));
        const std::vector<uint32_t> image = Video()->Image();
        ASSERT_EQ(image.size(), size_t(step.w) * step.h);
        for (int y = 0; y < step.h; ++y)
            for (int x = 0; x < step.w; ++x)
                ASSERT_EQ(image[size_t(y) * step.w + x], uint32_t(expected.GetPixel(x, y)))
                    << step.w << "x" << step.h << " at " << x << "," << y;
        Video()->Present();  // the next frame's, with nothing new drawn
        EXPECT_TRUE(Video()->DrawsOnSurface());
        EXPECT_EQ(SurfaceMismatch(expected), "") << step.w << "x" << step.h;
        EXPECT_EQ(Video()->SentRects(), std::vector<PixelRect>{PixelRect({0, 0, step.w, step.h})});
        // Drawing on goes by the changed pixels.
        picture.Create(step.w, step.h);
        Paint(&picture, step.w);
        ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
        EXPECT_TRUE(Video()->DrawsOnSurface());
        EXPECT_EQ(SurfaceMismatch(picture), "") << step.w << "x" << step.h;
        picture.SetPixel(5, 7, 0x123456);
        ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
        EXPECT_EQ(Video()->SentRects(), std::vector<PixelRect>{PixelRect({5, 7, 1, 1})});
        EXPECT_EQ(SurfaceMismatch(picture), "") << step.w << "x" << step.h;
    }
    EXPECT_EQ(w.m_paints, 0);  // nothing was lost that the screen had to draw again
}

// Into full screen and back: the picture moves out of the surface while it is scaled and
// back into it afterwards, with whatever was drawn in between.
TEST(SdlWindow, APictureDrawnWhileScaledIsShownWhenTheWindowReturns)
{
    ResetPlatform();
    SmokeWindow w;
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    w.Show();
    OBitmap picture(800, 600);
    Paint(&picture, 2);
    ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
    ASSERT_TRUE(Video()->DrawsOnSurface());
    for (int round = 0; round < 2; ++round) {
        if (!w.EnterFullScreen())
            GTEST_SKIP() << "no full screen in this video driver";
        SettleWindow(&w);
        int sw = 0, sh = 0;
        SurfacePixels(&sw, &sh);
        if (sw == 800 && sh == 600)
            GTEST_SKIP() << "the screen has the picture's size: nothing is scaled";
        EXPECT_EQ(SurfaceMismatch(picture), "") << "round " << round;
        RECT band{100 + round * 50, 200, 300, 260};
        picture.m_fill_color = 0x30C020 + round;
        picture.Fill(&band);
        ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
        EXPECT_FALSE(Video()->DrawsOnSurface());
        EXPECT_EQ(SurfaceMismatch(picture), "") << "round " << round;
        ASSERT_TRUE(w.LeaveFullScreen());
        SettleWindow(&w);
        Video()->Present();  // the next frame's
        EXPECT_EQ(SurfaceMismatch(picture), "") << "round " << round;
        EXPECT_TRUE(Video()->DrawsOnSurface());
        // Drawing on goes by the changed pixels again.
        picture.SetPixel(799, 599, 0xABCDEF + round);
        ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
        EXPECT_EQ(Video()->SentRects(), std::vector<PixelRect>{PixelRect({799, 599, 1, 1})});
        EXPECT_EQ(SurfaceMismatch(picture), "") << "round " << round;
    }
}

// An exposed window is sent whole, from the picture it keeps, and nothing else is drawn.
TEST(SdlWindow, AnExposedWindowIsSentWhole)
{
    ResetPlatform();
    PaintedWindow w;
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    w.Show();
    SettleWindow(&w);
    OBitmap picture(800, 600);
    Paint(&picture, 3);
    for (bool on_surface : {true, false}) {
        Video()->AllowDrawingOnSurface(on_surface);
        ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
        ASSERT_EQ(Video()->DrawsOnSurface(), on_surface);
        picture.SetPixel(400, 300, on_surface ? 0x010203 : 0x040506);
        ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
        ASSERT_EQ(Video()->SentRects(), std::vector<PixelRect>{PixelRect({400, 300, 1, 1})});
        const int paints = w.m_paints;
        SDL_Event e;
        std::memset(&e, 0, sizeof(e));
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        e.window.windowID = SDL_GetWindowID(Video()->Window());
        SDL_PushEvent(&e);
        PlatformEvent pe;
        while (Platform().events->PollEvent(&pe))
            w.HandleEvent(pe);
        EXPECT_EQ(w.m_paints, paints + 1);
        EXPECT_EQ(Video()->SentRects(), std::vector<PixelRect>{PixelRect({0, 0, 800, 600})}) << on_surface;
        EXPECT_EQ(SurfaceMismatch(picture), "") << on_surface;
    }
}

// SDL replaces the surface without the size-change event that lets the picture be kept
// (window events switched off meanwhile, someone else asking for the new surface): the
// picture is gone, so the window asks to be painted again and shows the background until then.
TEST(SdlWindow, ASurfaceLostUnannouncedAsksForARepaint)
{
    ResetPlatform();
    PaintedWindow w;
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    w.Show();
    SettleWindow(&w);
    OBitmap picture(800, 600);
    Paint(&picture, 4);
    ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
    ASSERT_TRUE(Video()->DrawsOnSurface());
    SDL_Window* window = Video()->Window();
    SDL_EventState(SDL_WINDOWEVENT, SDL_IGNORE);
    SDL_SetWindowSize(window, 640, 480);
    SDL_Surface* replaced = SDL_GetWindowSurface(window);
    SDL_EventState(SDL_WINDOWEVENT, SDL_ENABLE);
    ASSERT_NE(replaced, nullptr);
    if (replaced->w != 640)
        GTEST_SKIP() << "this video driver resizes later";
    const int paints = w.m_paints;
    Video()->Present();
    EXPECT_FALSE(Video()->DrawsOnSurface());  // 800 x 600 scaled to 640 x 480
    OBitmap background(800, 600);
    background.m_fill_color = w.m_background_color;
    background.Fill(nullptr);
    EXPECT_EQ(SurfaceMismatch(background), "");
    PlatformEvent pe;
    while (Platform().events->PollEvent(&pe))
        w.HandleEvent(pe);
    EXPECT_EQ(w.m_paints, paints + 1);
    ASSERT_EQ(w.BlitToWindow(&picture, 0, 0), 1);
    EXPECT_EQ(SurfaceMismatch(picture), "");
}

}  // namespace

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
