#pragma once
// The program's one window. It builds every screen once at start-up (the intro shows while the
// rest loads), hands each frame tick and input event to the current screen, handles F1, F2 and
// F3 itself, lets the music follow the window's focus, and at shut-down saves the options and
// the unfinished game and deletes every screen in a fixed order.
#include <csignal>

#include "engine/OScreenWindow.h"

class AGameWnd;

class OMainWindow : public OScreenWindow {
public:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnTimer(int elapsed_ms) override;
    void OnKeyDown(int virtual_key, int modifiers) override;

    // SIGTERM and SIGINT close the window the normal way; a second one ends the program at once.
    // While a message box waits for its OK the frame loop cannot see the request: the program
    // ends there, with the fatal exit code when the box holds a fatal message.
    static void InstallQuitSignals();
    // Safe inside a signal handler: the next tick closes the window the normal way, so the
    // options and the running game are saved.
    static void RequestCloseFromSignal();
    // A quit signal came and the window has not closed for it yet.
    static bool CloseSignalled() { return s_close_signalled != 0; }
    // What the window's close saves: the options, the top 10 and the unfinished game. Draws
    // nothing on the display itself, so it also serves when the display has gone.
    static void SaveForShutDown();
    // Deletes every screen in the shut-down's order and frees the shared pictures; also for a
    // start-up that ends on a missing file, so the program ends with nothing left behind.
    static void DeleteEveryScreen();

protected:
    // The game screen, the root of the screen stack once the intro has gone.
    virtual AGameWnd* CreateGameScreen();

private:
    static volatile std::sig_atomic_t s_close_signalled;
};
