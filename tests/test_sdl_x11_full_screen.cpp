// Full screen on a real X display (an Xvfb of the test's own): the window is made to fill the
// screen by the window manager, so on a bare server, or under one that cannot do it, the game
// stays a window with its picture unscaled. The window manager's marks are set by another
// client of the test that does nothing more.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "platform/sdl/SdlVideo.h"
#include "tests/support/OwnXServer.h"

namespace {

// What a window manager leaves on the root window.
enum class Manager {
    kNone,
    kCanFillTheScreen,  // its check window, and full screen among what it supports
    kCannotFillTheScreen,
    kGone,  // its check window was destroyed
};

// Puts the marks of the given manager on the root window; false when the client cannot.
bool MarkManager(Display* display, Manager manager)
{
    const ::Window root = DefaultRootWindow(display);
    const Atom check_atom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported_atom = XInternAtom(display, "_NET_SUPPORTED", False);
    XDeleteProperty(display, root, check_atom);
    XDeleteProperty(display, root, supported_atom);
    if (manager != Manager::kNone) {
        ::Window check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        for (::Window on : {root, check})
            XChangeProperty(display, on, check_atom, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&check), 1);
        std::vector<Atom> supported = {check_atom, XInternAtom(display, "_NET_WM_STATE", False)};
        if (manager != Manager::kCannotFillTheScreen)
            supported.push_back(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
        XChangeProperty(display, root, supported_atom, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(supported.data()), static_cast<int>(supported.size()));
        if (manager == Manager::kGone)
            XDestroyWindow(display, check);
    }
    return XSync(display, False) != 0;
}

}  // namespace

TEST(X11FullScreen, IsAskedOnlyOfAWindowManagerThatCanFillTheScreen)
{
    OwnXServer server;
    QV_REQUIRE_X_SERVER(server);
    server.UseForSdl();
    Display* manager = XOpenDisplay(nullptr);
    ASSERT_NE(manager, nullptr);
    SdlVideo video;
    ASSERT_TRUE(video.OpenWindow("full screen", 800, 600, 0));
    video.ShowWindow();
    struct Case {
        const char* name;
        Manager manager;
        bool full;
    };
    const Case cases[] = {
        {"a bare server", Manager::kNone, false},
        {"a manager that can fill the screen", Manager::kCanFillTheScreen, true},
        {"a manager that cannot", Manager::kCannotFillTheScreen, false},
        {"a manager that has ended", Manager::kGone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(MarkManager(manager, c.manager));
        EXPECT_EQ(video.SetFullScreen(true), c.full);
        if (!c.full) {
            // Nothing changed: the picture is not scaled past the window's edges.
            int width = 0, height = 0;
            SDL_GetWindowSize(video.Window(), &width, &height);
            EXPECT_EQ(width, 800);
            EXPECT_EQ(height, 600);
        }
        // Back to the window, as the game leaves full screen.
        ASSERT_TRUE(video.SetFullScreen(false));
        video.SetWindowRect(112, 84, 800, 600);
    }
    video.CloseWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    XCloseDisplay(manager);
}
