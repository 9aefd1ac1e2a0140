/*
 * Starts, runs and shuts down the application window. Start-up creates the game screen, shows the
 * intro in a small window, loads the shared pictures and then builds the remaining screens, giving
 * up with false as soon as a load fails. A tick first looks for a quit request, then matches the
 * music to the window's focus and finally goes on to the base class, as do the key presses not
 * used up here. A first quit signal normally just sets a flag that the next tick picks up, and
 * destruction saves the game before the screens are deleted.
 */
#include "screens/OMainWindow.h"

#include "engine/OClip.h"
#include "engine/OMusic.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "screens/AConfirmWnd.h"
#include "screens/AGameOverWnd.h"
#include "screens/AGameWnd.h"
#include "screens/AIntroWnd.h"
#include "screens/AManualWnd.h"
#include "screens/AMenuWnd.h"
#include "screens/AOptionsWnd.h"
#include "screens/AReklamaWnd.h"
#include "screens/ATop10Wnd.h"
#include "screens/BattleField.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"

#include <csignal>

#include <signal.h>
#include <unistd.h>

volatile std::sig_atomic_t OMainWindow::s_close_signalled = 0;

namespace {

constexpr int kIntroWindowSize = 400;

// The global slot is filled before Build runs, so code reached from Build already finds the screen
// through its pointer. The redraw mode is set after Build and so replaces whatever Build left
// there.
template <class Screen>
Screen* BuildScreen(OWindow* window, OEngine** slot, int width, int height, int redraw_mode)
{
    auto* screen = new Screen(window, 0, 0, width, height);
    *slot = screen;
    screen->Build();
    screen->m_redraw_mode = redraw_mode;
    return screen;
}

void DeleteScreen(OEngine*& screen)
{
    delete screen;
    screen = nullptr;
}

// Gives null once the screen has been deleted, so callers test the result before use.
AGameWnd* GameScreen()
{
    return dynamic_cast<AGameWnd*>(g_battle_field);
}

}  // namespace

void OMainWindow::RequestCloseFromSignal()
{
    s_close_signalled = 1;
}

namespace {

volatile std::sig_atomic_t g_quit_signals = 0;

void OnQuitSignal(int signal_number)
{
    if (g_error_box_up) {
        Platform().message_box->CloseFromSignal();
        // _exit skips the exit handlers and static destructors, which must not run inside a signal
        // handler.
        _exit(g_fatal_error_shown ? kFatalExitCode : 0);
    }
    if (g_quit_signals++ == 0) {
        OMainWindow::RequestCloseFromSignal();
        return;
    }
    // The signal is blocked while its own handler runs, so the raised one is delivered on return
    // and then meets the default action, which ends the process.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

void OMainWindow::InstallQuitSignals()
{
    g_quit_signals = 0;
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls that the signal interrupts are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

AGameWnd* OMainWindow::CreateGameScreen()
{
    return new BattleField(this, 0, 0, 800, 600);
}

bool OMainWindow::OnCreate()
{
    // The game screen first: its construction reads the options file (and writes it back).
    AGameWnd* game = CreateGameScreen();
    g_battle_field = game;

    auto* intro = new AIntroWnd(this, 0, 0, 600, 600);
    g_intro_wnd = intro;
    if (!intro->m_intro_clip)
        return false;  // only when the fatal exit returned (tests)
    intro->m_background_color = 0xC8C8C8;
    intro->Init();
    // The intro picture is larger than the window: its top-left corner shows.
    int screen_w = 0, screen_h = 0;
    GetScreenSize(&screen_w, &screen_h);
    // On a 1024 x 768 screen the 400-pixel window lands at 312, 184.
    SetPosition((screen_w - kIntroWindowSize) / 2, (screen_h - kIntroWindowSize) / 2, kIntroWindowSize,
                kIntroWindowSize);
    g_current_screen = nullptr;
    intro->m_redraw_mode = 1;
    intro->Show(&g_current_screen);

    if (!LoadButtonClips() || !LoadDialogFrames())
        return false;
    // Checked; a frame is read again when a screen first shows it.
    ReleaseDialogFramePixels();
    if (!LoadBubbleFonts() || !LoadBallSprites())
        return false;

    game->Build();
    game->m_background_color = 0;
    game->m_redraw_mode = 3;

    BuildScreen<AManualWnd>(this, &g_help_wnd, 800, 600, 3);
    BuildScreen<AGameOverWnd>(this, &g_game_over_wnd, 800, 600, 3);
    BuildScreen<AMenuWnd>(this, &g_menu_wnd, 800, 600, 3);
    BuildScreen<AOptionsWnd>(this, &g_options_wnd, 800, 600, 3);
    BuildScreen<AReklamaWnd>(this, &g_reklama_wnd, 800, 600, 3);
    BuildScreen<ATop10Wnd>(this, &g_top10_wnd, 800, 600, 3);

    // The dialogs take their size from the second frame, plus 5 pixels each way. The clip's own
    // width and height are still there after the release above, which resets just the bitmaps.
    const int dialog_w = g_dialog_frames[1]->m_width + 5, dialog_h = g_dialog_frames[1]->m_height + 5;
    BuildScreen<ARestartWnd>(this, &g_restart_wnd, dialog_w, dialog_h, 1);
    BuildScreen<AClearTop10Wnd>(this, &g_clear_top10_wnd, dialog_w, dialog_h, 1);
    BuildScreen<AExitWnd>(this, &g_exit_wnd, dialog_w, dialog_h, 1);

    LoadUiSounds(this);
    return true;
}

void OMainWindow::OnTimer(int elapsed_ms)
{
    // The flag set in signal context is carried over to the ordinary quit flag, so both kinds of
    // request take the same way out.
    if (s_close_signalled)
        g_quit_requested = true;
    if (g_quit_requested) {
        Close();
        return;
    }
    // Music plays while the window is in front; another window in front stops it.
    if (IsForeground()) {
        if (g_music_enabled && !g_music.m_playing)
            g_music.Play(kMusicRandomTrack);
    } else {
        g_music.Stop();
    }
    OScreenWindow::OnTimer(elapsed_ms);
}

void OMainWindow::OnKeyDown(int virtual_key, int modifiers)
{
    // The keys act on the key code alone, whatever the modifiers.
    switch (virtual_key) {
    case VK_F1:
        g_music_enabled = false;
        g_music.Stop();
        return;
    case VK_F2:
        LeaveFullScreen();
        if (AGameWnd* game = GameScreen())
            game->m_window_mode = false;
        return;
    case VK_F3:
        g_music.Stop();
        Restore(false);
        break;  // the screen gets F3 too
    default: break;
    }
    OScreenWindow::OnKeyDown(virtual_key, modifiers);
}

void OMainWindow::SaveForShutDown()
{
    if (AGameWnd* game = GameScreen()) {
        // The game the demo interrupted is the one to keep.
        if (game->m_demo)
            game->StopDemo(true);
        game->SaveOptions();
    }
}

void OMainWindow::OnDestroy()
{
    // Saving comes first because it reaches the game screen through its global, which is null
    // after the deletion.
    SaveForShutDown();
    s_close_signalled = 0;
    DeleteEveryScreen();
}

void OMainWindow::DeleteEveryScreen()
{
    // Cleared before the deletions so that neither pointer is left aimed at a deleted screen.
    g_current_screen = nullptr;
    g_pressed_screen = nullptr;
    DeleteScreen(g_intro_wnd);
    DeleteScreen(g_battle_field);
    DeleteScreen(g_game_over_wnd);
    DeleteScreen(g_help_wnd);
    DeleteScreen(g_exit_wnd);
    DeleteScreen(g_restart_wnd);
    DeleteScreen(g_clear_top10_wnd);
    DeleteScreen(g_top10_wnd);
    DeleteScreen(g_options_wnd);
    DeleteScreen(g_reklama_wnd);
    DeleteScreen(g_menu_wnd);
    FreeBubbleFonts();
    FreeButtonClips();
    FreeDialogFrames();
    // Sprites no game store took over (a start that failed before the game was built).
    FreeBallSprites();
}
