#pragma once
// The small yes-or-no dialogs: a two-line question in bubble letters over the second dialog
// frame, with the bubble buttons "Ok" and "cancel" (Enter and Esc). The screen that opened one
// learns the answer from the result of its close: 0 Ok, 1 cancel.
#include "screens/AFramedWnd.h"

class AConfirmWnd : public AFramedWnd {
public:
    // second_line_shift moves the second line from its centred place (pixels, negative = left).
    AConfirmWnd(OWindow* window, int x, int y, int width, int height, const char* first_line,
                const char* second_line, int second_line_shift);

    bool Build() override;

    CLabel* m_second_line_label = nullptr;

private:
    const char* m_first_line;
    const char* m_second_line;
    int m_second_line_shift;
};

// "Are you sure?" before the current top-10 table is cleared.
class AClearTop10Wnd : public AConfirmWnd {
public:
    AClearTop10Wnd(OWindow* window, int x, int y, int width, int height);
    void OnOk() override;
    void OnCancel() override;
};

// "Quit the game?": Ok asks the main window to close at its next tick.
class AExitWnd : public AConfirmWnd {
public:
    AExitWnd(OWindow* window, int x, int y, int width, int height);
    void OnOk() override;
    void OnCancel() override;
};

// "Start new game?": Ok asks the game screen for a new game at its next tick; cancel withdraws
// any such request.
class ARestartWnd : public AConfirmWnd {
public:
    ARestartWnd(OWindow* window, int x, int y, int width, int height);
    void OnOk() override;
    void OnCancel() override;
};
