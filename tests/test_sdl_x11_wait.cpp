// The frame loop's wait on a real X display (an Xvfb of the test's own): a quiet display lets
// it sleep out its time; an event another client causes wakes it, also when the display's
// data was read already, by a round trip, before the wait began; the event then comes out of
// the queue. The wait leaves SDL's pump out on a quiet display, yet requests left in Xlib's
// buffer still go out.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <string>

#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlVideo.h"
#include "tests/support/OwnXServer.h"

namespace {

// A window on an Xvfb of the fixture's own.
class X11Wait : public ::testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_X_SERVER(m_server);
        m_server.UseForSdl();
        ASSERT_TRUE(m_video.OpenWindow("wait", 320, 240, 0));
        m_video.ShowWindow();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(m_video.Window(), &info));
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        m_display = info.info.x11.display;
        m_window = info.info.x11.window;
        m_other = XOpenDisplay(nullptr);
        ASSERT_NE(m_other, nullptr);
        // Whatever showing the window brought, until the display stays quiet for a while.
        for (int i = 0; i < 200 && (Drain() > 0 || m_events.WaitEvent(200)); ++i) {
        }
    }

    void TearDown() override
    {
        if (m_other)
            XCloseDisplay(m_other);
        m_video.CloseWindow();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_server.Stop();
    }

    // Takes every event waiting; their number.
    int Drain()
    {
        int n = 0;
        PlatformEvent e;
        while (m_events.PollEvent(&e)) {
            ++n;
            m_sizes += e.type == PlatformEventType::kSize;
        }
        return n;
    }

    // Another client resizes the window; the server has sent the notice when this returns.
    void ResizeFromOutside(int width, int height)
    {
        XResizeWindow(m_other, m_window, width, height);
        XSync(m_other, False);
    }

    OwnXServer m_server;
    SdlVideo m_video;
    SdlEvents m_events{&m_video};
    Display* m_display = nullptr;
    Display* m_other = nullptr;
    ::Window m_window = 0;
    int m_sizes = 0;
};

}  // namespace

TEST_F(X11Wait, AQuietDisplaySleepsTheWaitOut)
{
    EXPECT_FALSE(m_events.WaitEvent(50));
    EXPECT_EQ(Drain(), 0);
}

TEST_F(X11Wait, AnEventFromAnotherClientWakesTheWaitAndComesOut)
{
    ResizeFromOutside(400, 300);
    // A wait that missed it would sleep the whole minute and report nothing.
    bool woke = false;
    for (int i = 0; i < 10 && m_sizes == 0; ++i) {
        woke = m_events.WaitEvent(60000) || woke;
        Drain();
    }
    EXPECT_TRUE(woke);
    EXPECT_GT(m_sizes, 0);
}

TEST_F(X11Wait, AnEventReadInARoundTripBeforeTheWaitIsNotLeftBehind)
{
    // Only what the display holds can make the wait pump.
    m_events.SetPumpTimes(0, UINT32_MAX);
    ResizeFromOutside(480, 360);
    // The round trip reads the notice off the socket into Xlib's own queue, as a present's
    // does: nothing more arrives that could wake a sleep on the socket.
    XSync(m_display, False);
    ASSERT_GT(XEventsQueued(m_display, QueuedAlready), 0);
    EXPECT_TRUE(m_events.WaitEvent(60000));
    Drain();
    EXPECT_GT(m_sizes, 0);
}

TEST_F(X11Wait, ARequestLeftInXlibsBufferGoesOutBeforeTheSleep)
{
    m_events.SetPumpTimes(0, UINT32_MAX);
    XMoveWindow(m_display, m_window, 17, 23);
    // The move's notice wakes it, once the move has gone out.
    EXPECT_TRUE(m_events.WaitEvent(2000));
    // A round trip of the other client's: the server has seen the move when it answers.
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(m_other, m_window, &root, &x, &y, &w, &h, &border, &depth));
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 23);
}
