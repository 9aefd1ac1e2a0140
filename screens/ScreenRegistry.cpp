/*
 * Holds the pointers and flags the screens share and puts a chosen screen on top of the modal
 * stack. The named show functions pick a screen and one of two centring widths, and ShowCentred
 * does the placing and showing. A null pointer is ignored, so a show call made before a screen is
 * built has no effect.
 */
#include "screens/ScreenRegistry.h"

#include "engine/OEngine.h"

DialogArea g_dialog_area;

OEngine* g_battle_field = nullptr;
OEngine* g_intro_wnd = nullptr;
OEngine* g_help_wnd = nullptr;
OEngine* g_game_over_wnd = nullptr;
OEngine* g_menu_wnd = nullptr;
OEngine* g_options_wnd = nullptr;
OEngine* g_reklama_wnd = nullptr;
OEngine* g_top10_wnd = nullptr;
OEngine* g_restart_wnd = nullptr;
OEngine* g_clear_top10_wnd = nullptr;
OEngine* g_exit_wnd = nullptr;

bool g_quit_requested = false;
bool g_music_enabled = true;
bool g_new_game_needed = false;

namespace {

void ShowCentred(OEngine* screen, int area_width)
{
    // A screen lower in the stack keeps its place there.
    if (!screen || screen->IsCovered(&g_current_screen))
        return;
    g_dialog_area.width = area_width;
    // Divisions truncate towards zero: a screen wider than the area gets a negative place.
    screen->SetViewport((area_width - screen->m_view_width) / 2,
                        (g_dialog_area.height - screen->m_view_height) / 2, screen->m_view_width,
                        screen->m_view_height);
    screen->Show(&g_current_screen);
}

}  // namespace

void ShowInWindowArea(OEngine* screen)
{
    ShowCentred(screen, 800);
}

// The width depends on the screen that is current before the dialog opens. A dialog 400 wide is
// placed at x = 100 over the game and at x = 200 over another screen.
void ShowAsSmallDialog(OEngine* screen)
{
    const bool over_game = g_battle_field && g_current_screen == g_battle_field;
    ShowCentred(screen, over_game ? 600 : 800);
}

void ShowGameOverWnd()
{
    ShowInWindowArea(g_game_over_wnd);
}

void ShowMenuWnd()
{
    ShowInWindowArea(g_menu_wnd);
}

void ShowHelpWnd()
{
    ShowInWindowArea(g_help_wnd);
}

void ShowTop10Wnd()
{
    ShowInWindowArea(g_top10_wnd);
}

void ShowOptionsWnd()
{
    ShowInWindowArea(g_options_wnd);
}

void ShowRestartWnd()
{
    ShowAsSmallDialog(g_restart_wnd);
}

void ShowClearTop10Wnd()
{
    ShowAsSmallDialog(g_clear_top10_wnd);
}

void ShowExitWnd()
{
    ShowAsSmallDialog(g_exit_wnd);
}

void ShowReklamaWnd()
{
    // Shown without the centring and without the covered test that the other screens get.
    if (g_reklama_wnd)
        g_reklama_wnd->Show(&g_current_screen);
}
