/*
 * Builds the yes-or-no dialogs and turns a click or key into an answer. The constructor only
 * stores the question; Build, which must run before the dialog is shown, creates and places the
 * widgets. AFramedWnd then routes the buttons, Enter and Esc to OnOk or OnCancel, where each
 * dialog closes with 0 or 1, and two of them also set a global flag that outlasts the close.
 */
#include "screens/AConfirmWnd.h"

#include "engine/CBubleButton.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"

namespace {

constexpr int kFont = 1;

}  // namespace

// The texts are kept as pointers, so they must last at least until Build has run; the dialogs
// below pass literals.
AConfirmWnd::AConfirmWnd(OWindow* window, int x, int y, int width, int height, const char* first_line,
                         const char* second_line, int second_line_shift)
    : AFramedWnd(window, x, y, width, height), m_first_line(first_line), m_second_line(second_line),
      m_second_line_shift(second_line_shift)
{
}

bool AConfirmWnd::Build()
{
    const int w = m_view_width, h = m_view_height;
    const OClip* glyph = g_bubble_fonts[kFont][0];
    const int glyph_height = glyph ? glyph->m_height : 0;
    const int s = Spacing(kFont, 0.8);
    const int button_y = h - glyph_height - 20;

    m_ok_button = new CBubleButton(this, g_bubble_fonts[kFont], 36, g_letter_bubble_clip);
    m_ok_button->SetText("Ok", 30, button_y, -10, s);
    m_cancel_button = new CBubleButton(this, g_bubble_fonts[kFont], 36, g_letter_bubble_clip);
    m_cancel_button->SetText("cancel", 0, 0, -10, s);
    // The width is known only once the text is set: in a view 300 wide a button of 90 starts at
    // 180.
    m_cancel_button->MoveTo(w - m_cancel_button->GetWidth() - 30, button_y, -10);

    UseDialogFrame(1);
    // Must follow the creation of both buttons, because it adds them to the screen.
    AFramedWnd::Build();

    SetTitle(m_first_line, kFont);
    m_title_label->MoveTo(HalfDown(w - m_title_label->GetWidth() - 5), 55, -10);

    m_second_line_label = new CLabel(this, g_bubble_fonts[kFont], 36, g_letter_bubble_clip);
    m_second_line_label->SetText(m_second_line, 0, 0, -10, s);
    m_second_line_label->MoveTo(HalfDown(w - m_second_line_label->GetWidth()) + m_second_line_shift, 115, -10);
    AddWidget(m_second_line_label);
    SortByDepth();
    return true;
}

AClearTop10Wnd::AClearTop10Wnd(OWindow* window, int x, int y, int width, int height)
    : AConfirmWnd(window, x, y, width, height, "Are you", "sure?", -5)
{
}

void AClearTop10Wnd::OnOk()
{
    // Clears nothing itself: 0 only reports the consent.
    Close(0);
}

void AClearTop10Wnd::OnCancel()
{
    Close(1);
}

AExitWnd::AExitWnd(OWindow* window, int x, int y, int width, int height)
    : AConfirmWnd(window, x, y, width, height, "Quit", "the game?", 0)
{
}

void AExitWnd::OnOk()
{
    // Set before the close, so the parent already finds it when told.
    g_quit_requested = true;
    Close(0);
}

void AExitWnd::OnCancel()
{
    Close(1);
}

ARestartWnd::ARestartWnd(OWindow* window, int x, int y, int width, int height)
    : AConfirmWnd(window, x, y, width, height, "Start", "new game?", 0)
{
}

void ARestartWnd::OnOk()
{
    // Closed first: the parent hears of it while the request still has its old value, and the
    // game screen serves the request on its next tick.
    Close(0);
    g_new_game_needed = true;
}

void ARestartWnd::OnCancel()
{
    g_new_game_needed = false;
    Close(1);
}
