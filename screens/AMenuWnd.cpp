#include "screens/AMenuWnd.h"

#include "engine/CBubleButton.h"
#include "screens/AGameWnd.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"

bool AMenuWnd::Build()
{
    UseDialogFrame(0);
    AFramedWnd::Build();

    struct Row {
        CBubleButton** field;
        const char* text;
        int y;
        int depth;
    };
    const Row rows[] = {
        {&m_new_game_button, "New game", 40, 36}, {&m_demo_button, "Demo", 110, 36},
        {&m_options_button, "Options", 180, 70},  {&m_help_button, "Help", 250, 170},
        {&m_top10_button, "Top 10", 320, 130},    {&m_more_games_button, "more games", 390, 0},
        {&m_play_button, "Play", 460, 130},       {&m_exit_button, "Exit", 530, 210},
    };
    for (const Row& row : rows) {
        auto* button = new CBubleButton(this, g_bubble_fonts[0], row.depth, g_letter_bubble_clip);
        button->SetText(row.text, 0, 0, -10, 0);
        button->MoveTo((m_view_width - button->GetWidth()) / 2, row.y, -10);
        AddWidget(button);
        *row.field = button;
    }
    return true;
}

void AMenuWnd::OnClick(void* source)
{
    if (!source)
        return;
    AGameWnd* game = dynamic_cast<AGameWnd*>(g_battle_field);
    if (source == m_new_game_button) {
        // A score that would be lost asks first; its Ok leaves the new game to the game
        // screen's next tick. With Autosave the running game is kept anyway.
        if (!game || (!game->m_autosave && game->m_shown_score != 0)) {
            ShowRestartWnd();
            return;
        }
        Close(0);
        if (game->m_demo)
            game->StopDemo(true);
        game->NewGame();
    } else if (source == m_demo_button) {
        if (game) {
            if (game->m_demo)
                game->StopDemo(true);
            if (game->m_paused)
                game->Resume();
            game->StartDemo(true);
        }
        Close(0);
    } else if (source == m_options_button) {
        ShowOptionsWnd();
    } else if (source == m_help_button) {
        ShowHelpWnd();
    } else if (source == m_top10_button) {
        ShowTop10Wnd();
    } else if (source == m_more_games_button) {
        ShowReklamaWnd();
    } else if (source == m_play_button) {
        OnOk();
    } else if (source == m_exit_button) {
        // With Autosave on nothing is lost: the next tick closes the window.
        if (game && game->m_autosave) {
            g_quit_requested = true;
            Close(0);
            return;
        }
        ShowExitWnd();
    }
}

void AMenuWnd::OnChildClosed(OEngine* child, int result)
{
    // The game screen takes the accepted options before the menu leaves.
    if (child && child == g_options_wnd && g_battle_field)
        g_battle_field->OnChildClosed(child, result);
    Close(result);
}

void AMenuWnd::OnOk()
{
    Close(0);
}
