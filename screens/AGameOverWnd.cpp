/*
 * Fits the screen to the game just lost each time it is shown, and turns the answer into a score
 * record or none. Build makes the lasting widgets, so it must precede Show, which asks the score
 * table whether the score enters and adds or removes the name edit. That edit's presence is what
 * OnOk later reads as "a record is due". The next game depends on two shared flags: AGameWnd::Tick
 * starts it once g_new_game_needed is set and m_game_over_pending is clear.
 */
#include "screens/AGameOverWnd.h"

#include "engine/CBubleButton.h"
#include "engine/OClip.h"
#include "engine/OClipButton.h"
#include "engine/OClipEdit.h"
#include "screens/AGameWnd.h"
#include "screens/AppPaths.h"
#include "screens/ScreenRegistry.h"
#include "screens/TScoresTable.h"
#include "screens/UiResources.h"
#include "text/AClipNum.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kFont = 1;
constexpr int kTextDepth = -10;
constexpr int kCounterDigits = 6;
constexpr const char* kAnonymous = "Anonymous";

int FirstGlyphHeight(int font)
{
    const OClip* glyph = g_bubble_fonts[font][0];
    return glyph ? glyph->m_height : 0;
}

bool OnlySpaces(const std::string& s)
{
    return s.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

// The cut to 25 comes before the trim, so leading blanks use up room: three blanks and 30 letters
// leave 22 letters. For blanks alone the search gives npos, which erases everything and leads to
// the default name. Trailing blanks stay.
std::string RecordName(const std::string& typed)
{
    std::string name =
        CleanPlayerName(typed, AGameOverWnd::kNameEditLength).substr(0, AGameOverWnd::kRecordNameLength);
    name.erase(0, name.find_first_not_of(' '));
    return name.empty() ? std::string(kAnonymous) : name;
}

// Tabs part the fields, so the name must hold none. The year is written as passed, without adding
// 1900. A score of 4500 in table 102 ends the line with 102, a tab, three blanks and 4500.
std::string RecordLine(int day, int month, int years_since_1900, const std::string& name, int table, int score)
{
    char date[48], score_text[16];
    std::snprintf(date, sizeof(date), "%d-%d-%d", day, month, years_since_1900);
    // Scores of more than seven digits keep all of them.
    std::snprintf(score_text, sizeof(score_text), "%7d", score);
    return std::string(date) + '\t' + name + '\t' + std::to_string(table) + '\t' + score_text;
}

AGameOverWnd::~AGameOverWnd()
{
    delete m_score_counter;
}

// Null when there is no battle field or it is of another class; callers must test for it.
AGameWnd* AGameOverWnd::Game() const
{
    return dynamic_cast<AGameWnd*>(g_battle_field);
}

bool AGameOverWnd::Build()
{
    const int s = Spacing(kFont, 0.8);
    UseDialogFrame(0);
    SetTitle("Game Over", 0);
    // Made before AFramedWnd::Build, which adds it to the screen. No cancel button is created, so
    // only Esc leads to OnCancel. Positions here are provisional until Show.
    m_ok_button = new CBubleButton(this, g_bubble_fonts[kFont], 36, g_letter_bubble_clip);
    m_ok_button->SetText("Continue", 0, 0, kTextDepth, s);
    AFramedWnd::Build();
    m_score_label = new CLabel(this, g_bubble_fonts[kFont], 36, g_letter_bubble_clip);
    m_score_label->SetText("your score", 0, 0, kTextDepth, s);
    AddWidget(m_score_label);
    RebuildCounter(0, 290, 220);
    SortByDepth();
    return true;
}

// The digit count is fixed when the counter is constructed, so a new score gets a new counter. A
// negative score is sized as 0.
void AGameOverWnd::RebuildCounter(int score, int x, int y)
{
    delete m_score_counter;
    // Six digits, or as many as a larger score needs, kept centred on the same place.
    const int digits = std::max(kCounterDigits, static_cast<int>(std::to_string(std::max(score, 0)).size()));
    m_score_counter = new AClipNum(this, g_score_digits, score, digits, x, y, 10, 0);
    if (digits > kCounterDigits && !m_score_counter->m_digits.empty() && m_score_counter->m_digits[0]) {
        // Each extra digit widens the row by its width plus the gap of 10, and half of that goes
        // left: eight digits 30 wide move by 2 * 40 / 2 = 40 pixels.
        const double shift = (digits - kCounterDigits) * (m_score_counter->m_digits[0]->m_width + 10) / 2.0;
        for (OClip* digit : m_score_counter->m_digits)
            if (digit)
                digit->m_pos[0] -= shift;
    }
}

// Can be called on every Show: existing widgets are reused, while place, text and caret are set
// afresh.
void AGameOverWnd::AddNameEdit(AGameWnd& game)
{
    const int w = m_view_width;
    if (!m_name_label) {
        m_name_label = new CLabel(this, g_bubble_fonts[kFont], 36, g_letter_bubble_clip);
        m_name_label->SetText("Enter your name", 0, 0, kTextDepth, Spacing(kFont, 0.8));
        AddWidget(m_name_label);
    }
    m_name_label->MoveTo((w - m_name_label->GetWidth()) / 2, 340, kTextDepth);

    // Without the third button clip there is no edit, and OnOk then closes without a record.
    if (!m_name_edit && g_button_clips.size() > 2) {
        m_name_edit = new OClipEdit();
        m_name_edit->CopyFrom(g_button_clips[2], 0);
        m_name_edit->m_style.m_text_color = 0xFFFF00;
        m_name_edit->m_style.m_background_color = 0x3995EC;
        m_name_edit->m_style.m_flags = TextStyle::kBold;
        m_name_edit->m_style.m_size = 16;
        m_name_edit->m_style.SetFace("Times new roman");
        m_name_edit->m_max_length = kNameEditLength;
        AddControl(m_name_edit);
    }
    if (m_name_edit) {
        OClipEdit* edit = m_name_edit;
        edit->m_pos[0] = (w - edit->m_width) / 2;
        edit->m_pos[1] = 410;
        edit->m_pos[2] = -2;
        edit->m_text_rect = RECT{20, 1, edit->m_width - 25, edit->m_height - 5};
        edit->SetFocus(true);
        // The last name entered is offered again.
        if (OnlySpaces(game.m_player_name))
            game.m_player_name = kAnonymous;
        // Text, caret and scroll are set directly, so the rendering and the caret's placing must
        // follow.
        edit->m_text = CleanPlayerName(game.m_player_name, kNameEditLength);
        edit->m_caret = static_cast<int>(edit->m_text.size());
        edit->m_scroll = 0;
        edit->RenderText();
        edit->PlaceCaret();
    }
}

// Resetting the pointers makes a second call harmless and lets the next record build new widgets.
void AGameOverWnd::RemoveNameEdit()
{
    if (m_name_edit) {
        RemoveControl(m_name_edit, true);
        m_name_edit = nullptr;
    }
    if (m_name_label) {
        RemoveWidget(m_name_label, true);
        m_name_label = nullptr;
    }
}

void AGameOverWnd::Show(OEngine** current_slot)
{
    const int w = m_view_width, h = m_view_height;
    g_new_game_needed = true;
    AGameWnd* game = Game();
    const int score = game ? game->m_shown_score : 0;
    // The table id joins difficulty and kind: difficulty 1 of kind 1 is table 101. OnOk must form
    // it the same way.
    const bool record = game &&
                        game->m_scores.EntersTable(std::to_string(game->m_difficulty + 100 * game->m_game_kind),
                                                   score);
    const int continue_x = (w - m_ok_button->GetWidth()) / 2;
    if (record) {
        RebuildCounter(score, 290, 220);
        m_ok_button->MoveTo(continue_x, h - FirstGlyphHeight(0) - 15, -4);
        AddNameEdit(*game);
        m_score_label->MoveTo((w - m_score_label->GetWidth()) / 2, 125, kTextDepth);
    } else {
        RemoveNameEdit();
        m_score_label->MoveTo((w - m_score_label->GetWidth()) / 2, 190, kTextDepth);
        RebuildCounter(score, 295, 290);
        m_ok_button->MoveTo(continue_x, h - FirstGlyphHeight(0) - 45, -4);
    }
    SortByDepth();
    // Comes last because it runs 100 warm-up ticks before the screen appears, and those need the
    // finished layout.
    AFramedWnd::Show(current_slot);
}

void AGameOverWnd::OnOk()
{
    AGameWnd* game = Game();
    if (m_name_edit && game) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // Read before RemoveNameEdit takes the edit away.
        const std::string name = RecordName(m_name_edit->m_text);
        game->m_player_name = name;
        game->m_scores.AddLine(RecordLine(local.tm_mday, local.tm_mon + 1, local.tm_year, name,
                                          game->m_difficulty + 100 * game->m_game_kind, game->m_shown_score));
        RemoveNameEdit();
        // This path leaves m_game_over_pending set, so AGameWnd::Tick holds the new game back
        // until it is cleared.
        Close(0);
        ShowTop10Wnd();
        return;
    }
    RemoveNameEdit();
    Close(0);
    // With the request set and the pending flag cleared below, the game screen's next tick can
    // start a new game.
    g_new_game_needed = true;
    if (game)
        game->m_game_over_pending = false;
}

void AGameOverWnd::OnCancel()
{
    // The typed name is dropped: neither the score table nor m_player_name receives it.
    RemoveNameEdit();
    Close(1);
    g_new_game_needed = true;
    if (AGameWnd* game = Game())
        game->m_game_over_pending = false;
}
