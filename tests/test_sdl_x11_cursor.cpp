// The cursor position on a real X display (an Xvfb of the test's own, with no window manager):
// read in the window wherever the pointer went since, also without an event having told SDL.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>

#include <utility>

#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlVideo.h"
#include "tests/support/OwnXServer.h"

TEST(X11Cursor, IsReadInTheWindowWhereverThePointerWent)
{
    OwnXServer server;
    QV_REQUIRE_X_SERVER(server);
    server.UseForSdl();
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    SdlVideo video;
    SdlEvents events{&video};
    // The game's window, centred off the screen's corner as the program places it.
    constexpr int kLeft = 112, kTop = 84;
    ASSERT_TRUE(video.OpenWindow("cursor", 800, 600, 0));
    video.SetWindowRect(kLeft, kTop, 800, 600);
    PlatformEvent e;
    for (int i = 0; i < 200 && (events.PollEvent(&e) || events.WaitEvent(100)); ++i) {
    }
    // Another client moves the pointer, as a drag with the button held does: inside the
    // window, on its top edge, and outside it.
    for (const auto& [px, py] : {std::pair{300, 200}, std::pair{310, 5}, std::pair{-20, 650}}) {
        XWarpPointer(other, None, DefaultRootWindow(other), 0, 0, 0, 0, kLeft + px, kTop + py);
        XSync(other, False);
        int x = -1, y = -1;
        ASSERT_TRUE(video.GetCursorPos(&x, &y));
        EXPECT_EQ(x, px);
        EXPECT_EQ(y, py);
    }
    video.CloseWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    XCloseDisplay(other);
}
