// The real SDL layer under a headless driver: the 800x600 window, ticks, a blit, the real
// event queue and the clipboard.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "engine/OBitmap.h"
#include "engine/OWindow.h"
#include "platform/Platform.h"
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

TEST(SdlWindow, MouseEventsAndCursorAgreeInFullScreen)
{
    ResetPlatform();
    struct MouseWindow : SmokeWindow {
        void OnMouseMove(int x, int y) override
        {
            m_x = x;
            m_y = y;
        }
        int m_x = -1, m_y = -1;
    } w;
    ASSERT_TRUE(w.Create("Qorvanet", "OMainWindow", 800, 600, 1));
    w.Show();
    if (!w.EnterFullScreen())
        GTEST_SKIP() << "no full screen in this video driver";
    auto* video = dynamic_cast<SdlVideo*>(Platform().video);
    ASSERT_NE(video, nullptr);
    SDL_Window* window = video->Window();
    ASSERT_NE(window, nullptr);
    // The switch may complete asynchronously: let its resize reach the renderer first.
    PlatformEvent pe;
    for (int i = 0; i < 50; ++i) {
        while (Platform().events->PollEvent(&pe))
            w.HandleEvent(pe);
        SDL_Delay(10);
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    // Events are pushed at the middle of the screen-sized window: the handler must see the
    // middle of the 800 x 600 picture.
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window);
    e.motion.x = ww / 2;
    e.motion.y = wh / 2;
    SDL_PushEvent(&e);
    while (Platform().events->PollEvent(&pe))
        w.HandleEvent(pe);
    EXPECT_NEAR(w.m_x, 400, 1) << "window " << ww << "x" << wh;
    EXPECT_NEAR(w.m_y, 300, 1);
    // The cursor position goes through the same mapping.
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(SDL_GetRenderer(window), ww / 2, wh / 2, &lx, &ly);
    EXPECT_NEAR(lx, 400, 1);
    EXPECT_NEAR(ly, 300, 1);
    EXPECT_TRUE(w.LeaveFullScreen());
}
