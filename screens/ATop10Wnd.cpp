/*
 * Shows one score table at a time, picked by the game screen's difficulty and kind, which are read
 * afresh through Game() and TableId() rather than kept here. Build makes empty labels and places
 * the buttons. Show adds placeholders, then FillRows turns records into text and decides which
 * buttons have letters. Clicks lead to Publish or to a confirmation screen, whose result comes
 * back through OnChildClosed and may run ClearTable. Build has to run before Show, because the
 * labels are null until then.
 */
#include "screens/ATop10Wnd.h"

#include "engine/CBubleButton.h"
#include "engine/OClip.h"
#include "engine/OWindow.h"
#include "screens/AGameWnd.h"
#include "screens/ScorePublishing.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"

#include <cstdio>

namespace {

constexpr int kFont = 1;
constexpr int kTextDepth = -10;
constexpr int kButtonDepth = -40;
// Names are cut to this many characters so the longest still leaves room for the score.
constexpr size_t kShownNameLength = 22;
constexpr int kPlaceholders = 11;
// Ten rows between the headers (y 70) and the buttons at the bottom.
constexpr int kFirstRowY = 112;
constexpr int kRowGap = 8;
constexpr int kNameScoreGap = 20;

int FirstGlyphHeight(int font)
{
    const OClip* glyph = g_bubble_fonts[font][0];
    return glyph ? glyph->m_height : 0;
}

// An index outside 0 to count - 1 becomes 0, so a name array is never read past its end: with
// count 3, 2 stays 2 and 3 becomes 0.
int Clamped(int value, int count)
{
    return value < 0 || value >= count ? 0 : value;
}

}  // namespace

// Null when g_battle_field is null or is not an AGameWnd, so callers check the result.
AGameWnd* ATop10Wnd::Game() const
{
    return dynamic_cast<AGameWnd*>(g_battle_field);
}

// Kind 1 at difficulty 2 gives "102"; the factor 100 keeps the kinds' tables apart.
std::string ATop10Wnd::TableId() const
{
    const AGameWnd* game = Game();
    return game ? std::to_string(game->m_difficulty + 100 * game->m_game_kind) : std::string("0");
}

// The fields are date, name, table and score, parted by tabs. The score 0 lets FillRows tell these
// lines from real results.
void ATop10Wnd::AddPlaceholders(const char* date)
{
    AGameWnd* game = Game();
    if (!game)
        return;
    const std::string line = std::string(date) + "\tNOBODY\t" + TableId() + "\t0";
    for (int i = 0; i < kPlaceholders; ++i)
        game->m_scores.AddLine(line);
}

bool ATop10Wnd::Build()
{
    const int w = m_view_width, h = m_view_height;
    const int s = Spacing(kFont, 0.8);
    const int g1 = FirstGlyphHeight(kFont);
    auto make = [&](const char* text) {
        auto* button = new CBubleButton(this, g_bubble_fonts[kFont], 36, g_letter_bubble_clip);
        button->SetText(text, 0, 0, kTextDepth, s);
        return button;
    };

    UseDialogFrame(0);
    m_ok_button = make("Play");
    m_clear_button = make("Clear");
    m_publish_button = make("Publish");
    AddWidget(m_clear_button);
    AddWidget(m_publish_button);
    AFramedWnd::Build();
    SetTitle("Top 10", 0);

    // One row of buttons: "Play" in the middle of the screen, whether or not "Publish" is shown,
    // "Publish" and "Clear" at the sides, all on the same line.
    const int button_y = h - g1 - 15;
    m_clear_button->MoveTo(w - m_clear_button->GetWidth() - 60, button_y, kButtonDepth);
    m_publish_button->MoveTo(60, button_y, kButtonDepth);
    m_ok_button->MoveTo((w - m_ok_button->GetWidth()) / 2, button_y, kButtonDepth);

    auto label = [&]() {
        auto* l = new CLabel(this, g_bubble_fonts[kFont], 36, g_letter_bubble_clip);
        AddWidget(l);
        return l;
    };
    for (int i = 0; i < kRows; ++i) {
        m_name_labels[i] = label();
        m_score_labels[i] = label();
    }
    m_level_header = label();
    m_kind_header = label();
    SortByDepth();
    return true;
}

// Labels beyond the last matching record keep their former text, so Show and ClearTable add
// placeholders before calling this.
void ATop10Wnd::FillRows()
{
    AGameWnd* game = Game();
    if (!game)
        return;
    const int w = m_view_width;
    const int s = Spacing(kFont, 0.8);
    const int g1 = FirstGlyphHeight(kFont);
    const std::string table = TableId();
    bool any_score = false;
    int n = 0;
    const auto& records = game->m_scores.m_records;
    // Walked from the back, which puts the highest scores in the top rows. Records of other tables
    // are skipped without using up a row.
    for (auto it = records.rbegin(); it != records.rend() && n < kRows; ++it) {
        if (it->second.m_table != table)
            continue;
        const int y = kFirstRowY + n * (g1 + kRowGap);
        // The score is placed first because its width decides where the name must end. In a view
        // 800 wide, a score 100 wide starts at 670, so the name has to end by 650.
        CLabel* score = m_score_labels[n];
        score->SetText(std::to_string(it->first).c_str(), 0, y, kTextDepth, s);
        const int score_x = w - 30 - score->GetWidth();
        score->MoveTo(score_x, y, kTextDepth);
        // Wide letters can run a long name into its score: it loses letters until it fits.
        std::string name = it->second.m_name.substr(0, kShownNameLength);
        CLabel* name_label = m_name_labels[n];
        name_label->SetText(name.c_str(), 30, y, kTextDepth, s);
        while (!name.empty() && 30 + name_label->GetWidth() > score_x - kNameScoreGap) {
            name.pop_back();
            name_label->SetText(name.c_str(), 30, y, kTextDepth, s);
        }
        // Placeholders score 0 and do not count, so a table holding nothing else offers neither
        // "Clear" nor "Publish".
        any_score = any_score || it->first > 0;
        ++n;
    }
    if (any_score)
        m_clear_button->ShowLetters();
    else
        m_clear_button->HideLetters();
    // Without a score service there is nowhere to publish to.
    if (any_score && !g_publish_url_prefix.empty())
        m_publish_button->ShowLetters();
    else
        m_publish_button->HideLetters();
    SortByDepth();
}

void ATop10Wnd::Show(OEngine** current_slot)
{
    AGameWnd* game = Game();
    // Every table shows ten rows: placeholders fill what the players have not.
    AddPlaceholders("00-00-00");
    FillRows();
    if (game) {
        const int s = Spacing(kFont, 0.8);
        m_kind_header->SetText(g_kind_names[Clamped(game->m_game_kind, 2)], 0, 70, kTextDepth, s);
        m_level_header->SetText(g_level_names[Clamped(game->m_difficulty, 3)], 0, 70, kTextDepth, s);
        const int kind_w = m_kind_header->GetWidth(), level_w = m_level_header->GetWidth();
        // Both headers and the gap of 30 are centred as one block: widths 100 and 70 in a view of
        // 800 give x = 300, with the level at 430.
        const int x = (m_view_width - (kind_w + level_w + 30)) / 2;
        m_kind_header->MoveTo(x, 70, kTextDepth);
        m_level_header->MoveTo(x + kind_w + 30, 70, kTextDepth);
        SortByDepth();
    }
    AFramedWnd::Show(current_slot);
    // While this flag is set, BattleField does not save its level or show it again when the menu
    // closes.
    if (game)
        game->m_game_over_pending = false;
}

void ATop10Wnd::OnClick(void* source)
{
    AFramedWnd::OnClick(source);
    if (!source)
        return;
    if (source == m_publish_button)
        Publish();
    else if (source == m_clear_button)
        ShowClearTop10Wnd();
}

void ATop10Wnd::OnChildClosed(OEngine* child, int result)
{
    AFramedWnd::OnChildClosed(child, result);
    // Only result 0 from the confirmation screen clears the table. The null test keeps a null
    // child from matching a confirmation screen that is itself null.
    if (child && child == g_clear_top10_wnd && result == 0)
        ClearTable();
}

void ATop10Wnd::ClearTable()
{
    AGameWnd* game = Game();
    if (!game)
        return;
    game->m_scores.RemoveTable(TableId());
    // Placeholders go in before saving, so the written options include them, and before FillRows,
    // so every row gets new text.
    AddPlaceholders("USD");
    game->SaveOptions();
    FillRows();
}

void ATop10Wnd::Publish()
{
    if (const AGameWnd* game = Game()) {
        const std::string address = PublishAddress(game->m_scores, game->m_game_kind, game->m_difficulty);
        // An empty address means there is nothing to open.
        if (!address.empty())
            ShellOpen(address.c_str());
    }
    Close(0);
}

void ATop10Wnd::OnOk()
{
    Close(0);
}

void ATop10Wnd::OnCancel()
{
    Close(1);
}
