#pragma once
// The whole program on the fake platform with the built data set: the real main window with every
// real screen, driven by input events and 30 ms ticks as the player's machine would drive it, and
// a check of the screen stack and the screens' buttons that can run after every step.
#include "platform/fake/FakePlatform.h"
#include "tests/support/ScreenTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OEngine;
class OMainWindow;

namespace program_test {

class ProgramDriver {
public:
    // The seed gives every level the program starts its own seed in turn, so that a run replays.
    explicit ProgramDriver(unsigned seed = 1);
    ~ProgramDriver();
    ProgramDriver(const ProgramDriver&) = delete;
    ProgramDriver& operator=(const ProgramDriver&) = delete;

    // Starts the program (again, after a quit) and clicks the intro away: the game screen is
    // current, or the game-over screen over it when the restored game ended on its first move.
    // False when the window could not be made or another screen is current.
    bool Start();
    // Whether the window is still open (a quit closes it at the next tick).
    bool Running() const;
    // Ends a running program the way its window's close does (the game is saved).
    void Stop();

    void Ticks(int count);
    void MoveTo(int x, int y);
    void Press(int x, int y);
    void Release(int x, int y);
    void Click(int x, int y);
    void RightClick(int x, int y);
    // Key down, its character when it has one, key up.
    void Key(int key, char ch = 0);
    // The key held down for the ticks: a press (and its character) on each, as the keyboard
    // repeats it, then one release.
    void HoldKey(int key, char ch, int ticks);
    // Another window takes the focus (false) or gives it back (true).
    void SetFocus(bool focus);
    // The window loses its picture (every pixel turns the colour) and is asked to paint it again.
    void LoseAndPaint(uint32_t colour);

    const FakeVideo& Video() const { return m_platform.video; }

    // How many times the program was started.
    int m_starts = 0;

private:
    // Key down and its character when it has one; the window must be running.
    void KeyDown(int key, char ch);

    FakePlatform m_platform;
    ui_test::FatalExitCatcher m_catcher;
    screen_test::TempSaveFolder m_save_folder;
    std::unique_ptr<OMainWindow> m_window;
    unsigned (*m_saved_level_seed)() = nullptr;
};

// A short name of a screen of the program ("game", "menu", "help", ...); "?" for another.
std::string ScreenName(const OEngine* screen);

// The screens from the current one down to the root, current first (at most one pass round a loop).
std::vector<OEngine*> StackOfScreens();

// The same as names, current first: "menu game".
std::string StackText();

// Empty when the screen stack and the buttons are sound; otherwise what is wrong:
// - the current screen is a screen of the program and shown (it has its picture), and so is every
//   screen under it down to the game screen, each in the stack's slot, none twice; the screens
//   under it keep no picture of their own (the window holds it);
// - every other screen is hidden (no picture, no parent, no slot);
// - no screen under the current one has a button still bursting, and every bubble button that is
//   not bursting shows all its letters (the top-10's clear and publish buttons may be hidden
//   whole), with no particles left behind.
std::string StackFault();

// Tries to get back to the game screen with Esc (Enter on the menu, the close button on the
// promotion screen), ticking between the steps: true when the game screen is current within
// max_steps. Input that reaches a live screen always gets there.
bool BackToGame(ProgramDriver& driver, int max_steps = 12);

}  // namespace program_test
