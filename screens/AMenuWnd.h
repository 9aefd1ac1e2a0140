#pragma once
// The main menu over the game screen: eight bubble-letter buttons in one centred column. A
// screen opened from the menu closes the menu with its own result when it closes, so the
// player always comes back to the game.
#include "screens/AFramedWnd.h"

class AMenuWnd : public AFramedWnd {
public:
    using AFramedWnd::AFramedWnd;

    bool Build() override;
    void OnClick(void* source) override;
    void OnChildClosed(OEngine* child, int result) override;
    // "Play" and Enter.
    void OnOk() override;
    // Esc keeps the menu open.
    void OnCancel() override {}

    CBubleButton* m_new_game_button = nullptr;
    CBubleButton* m_demo_button = nullptr;
    CBubleButton* m_help_button = nullptr;
    CBubleButton* m_top10_button = nullptr;
    CBubleButton* m_exit_button = nullptr;
    CBubleButton* m_options_button = nullptr;
    CBubleButton* m_play_button = nullptr;
    CBubleButton* m_more_games_button = nullptr;
};
