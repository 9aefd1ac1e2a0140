#pragma once
// What the screens share to open one another: one pointer per screen (set and cleared by the
// main window), two application flags and the show functions that centre a screen and show
// it over the current one (g_current_screen, the top of the modal stack).
class OEngine;

// The area in which the show functions centre a screen; only the width ever changes.
struct DialogArea {
    int width = 800;
    int height = 600;
};
extern DialogArea g_dialog_area;

// The screens, held as engines: the show functions and the screens that compare a closed
// child with them need nothing more.
extern OEngine* g_battle_field;
extern OEngine* g_intro_wnd;
extern OEngine* g_help_wnd;
extern OEngine* g_game_over_wnd;
extern OEngine* g_menu_wnd;
extern OEngine* g_options_wnd;
extern OEngine* g_reklama_wnd;
extern OEngine* g_top10_wnd;
extern OEngine* g_restart_wnd;
extern OEngine* g_clear_top10_wnd;
extern OEngine* g_exit_wnd;

// The next tick of the main window closes the window.
extern bool g_quit_requested;
// The music option; F1 clears it.
extern bool g_music_enabled;
// The game screen starts a new game at its next tick (saved with the options).
extern bool g_new_game_needed;

// Centre the screen in a window-wide area (800 x 600) and show it over the current screen.
void ShowGameOverWnd();
void ShowMenuWnd();
void ShowHelpWnd();
void ShowTop10Wnd();
void ShowOptionsWnd();
// The small dialogs: centred on the 600-pixel playing area over the game screen, else on the
// whole window.
void ShowRestartWnd();
void ShowClearTop10Wnd();
void ShowExitWnd();
// The promotion screen places itself.
void ShowReklamaWnd();

// The two centring rules, for any screen; nothing happens for none.
void ShowInWindowArea(OEngine* screen);
void ShowAsSmallDialog(OEngine* screen);
