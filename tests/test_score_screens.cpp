// The top-10 screen and the game-over screen over a game screen, on the fake platform with the
// built data set.
#include "engine/CBubleButton.h"
#include "engine/EncipheredFile.h"
#include "engine/OBitmap.h"
#include "engine/OClipEdit.h"
#include "screens/AConfirmWnd.h"
#include "screens/AGameOverWnd.h"
#include "screens/AGameWnd.h"
#include "screens/ATop10Wnd.h"
#include "screens/ScorePublishing.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "support/ScreenTestSupport.h"
#include "support/UiTestSupport.h"
#include "text/AClipNum.h"

#include "DataKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using screen_test::ScreenEnv;

// Wires a game screen, the top-10 screen, its clear dialog and the game-over screen into the
// globals that the Show functions work through. Tests drive them by window events on
// m_env.m_window and read the outcome from g_current_screen, the labels and the game's score
// table.
class ScoreScreensTest : public screen_test::ScreenGlobalsTest {
protected:
    // Fonts and dialog frames are loaded once for the whole suite. SetUp depends on them: the
    // clear dialog takes its size from g_dialog_frames[1].
    static void SetUpTestSuite() { ASSERT_TRUE(ui_test::LoadSharedResources()); }
    static void TearDownTestSuite() { ui_test::FreeSharedResources(); }
    void SetUp() override
    {
        ScreenGlobalsTest::SetUp();
        // Publishing depends on this global prefix. It is emptied so that a test starts without a
        // score service and has to set a prefix to get one; TearDown puts the saved value back.
        m_saved_prefix = g_publish_url_prefix;
        g_publish_url_prefix.clear();
        g_new_game_needed = false;
        m_game = std::make_unique<AGameWnd>(&m_env.m_window, 0, 0, 800, 600);
        g_battle_field = m_game.get();
        // The game screen has to be current before another screen opens over it, because Esc and
        // Return in the tests lead back to it.
        m_game->Show(&g_current_screen);

        m_top10 = std::make_unique<ATop10Wnd>(&m_env.m_window, 0, 0, 800, 600);
        m_top10->Build();
        m_top10->m_redraw_mode = 3;
        g_top10_wnd = m_top10.get();
        m_clear = std::make_unique<AClearTop10Wnd>(&m_env.m_window, 0, 0, g_dialog_frames[1]->m_width + 5,
                                                   g_dialog_frames[1]->m_height + 5);
        m_clear->Build();
        g_clear_top10_wnd = m_clear.get();
        m_game_over = std::make_unique<AGameOverWnd>(&m_env.m_window, 0, 0, 800, 600);
        m_game_over->Build();
        m_game_over->m_redraw_mode = 3;
        g_game_over_wnd = m_game_over.get();
    }
    void TearDown() override
    {
        // Cleared before the screens are destroyed, so that the global does not point at a deleted
        // one; the four screen globals follow once their objects are gone.
        g_current_screen = nullptr;
        m_top10.reset();
        m_clear.reset();
        m_game_over.reset();
        m_game.reset();
        g_battle_field = g_top10_wnd = g_clear_top10_wnd = g_game_over_wnd = nullptr;
        g_new_game_needed = false;
        g_publish_url_prefix = m_saved_prefix;
        ScreenGlobalsTest::TearDown();
    }

    // A full click at a bubble button's first letter, then ticks until its burst was reported
    // (the screen changed) or a while has passed.
    void ClickButton(OEngine* screen, const CLabel* button)
    {
        // Letter positions are relative to the screen's view, so the view origin is added to get
        // window coordinates, and half the letter's size moves the click to its middle.
        const OClip* letter = button->m_letters[0];
        const int x = screen->m_view_x + static_cast<int>(letter->m_pos[0]) + letter->m_width / 2;
        const int y = screen->m_view_y + static_cast<int>(letter->m_pos[1]) + letter->m_height / 2;
        m_env.m_window.OnLButtonDown(x, y);
        m_env.m_window.OnLButtonUp(x, y);
        // The loop stops at the first tick on which another screen is current. For a button that
        // does nothing it runs all 200 ticks, which is how a test shows that a click had no
        // effect.
        for (int i = 0; i < 200 && g_current_screen == screen; ++i)
            m_env.m_window.OnTimer(30);
    }

    // A hidden button keeps its letters and only makes them invisible, so one visible letter is
    // enough to count as shown. Slots in m_letters may be null and are skipped.
    static bool LettersShown(const CLabel* label)
    {
        for (const OClip* l : label->m_letters)
            if (l && l->m_Visible)
                return true;
        return false;
    }

    // Joins the text of both labels in each row, for example "Ann 700". This is the text as
    // displayed, so a name already shortened for the row appears here in its short form.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < ATop10Wnd::kRows; ++i)
            rows.push_back(m_top10->m_name_labels[i]->m_text + " " + m_top10->m_score_labels[i]->m_text);
        return rows;
    }

    // The game is lost with this score: the game-over screen opens over the game screen.
    void LoseWith(int score)
    {
        // The score and the pending flag stand in for a lost game. g_new_game_needed is reset
        // first so that a test can tell that ShowGameOverWnd set it.
        m_game->m_shown_score = score;
        m_game->m_game_over_pending = true;
        g_new_game_needed = false;
        ShowGameOverWnd();
        ASSERT_EQ(g_current_screen, m_game_over.get());
    }

    // Sends one character event per byte, so the edit's own filtering and length limit apply as
    // they do for real typing.
    void Type(const std::string& text)
    {
        for (char ch : text)
            m_env.m_window.OnChar(ch, 0);
    }

    // Builds a tab-separated line of date, name, table and score. The table number is the game
    // kind times 100 plus the difficulty: kind 1 with difficulty 1 is table 101, and kind 0 with
    // difficulty 2 is table 2.
    void AddRecord(const std::string& name, int table, int score)
    {
        m_game->m_scores.AddLine("1-1-126\t" + name + "\t" + std::to_string(table) + "\t" +
                                 std::to_string(score));
    }

    ui_test::FatalExitCatcher m_data_set;
    screen_test::TempSaveFolder m_save_folder;
    // Declared before the screens, which are built on its window; members are destroyed in reverse
    // order, so the window outlives them.
    ScreenEnv m_env{800, 600};
    std::unique_ptr<AGameWnd> m_game;
    std::unique_ptr<ATop10Wnd> m_top10;
    std::unique_ptr<AClearTop10Wnd> m_clear;
    std::unique_ptr<AGameOverWnd> m_game_over;
    std::string m_saved_prefix;
};

}  // namespace

TEST_F(ScoreScreensTest, Top10WithoutRecordsShowsTenPlaceholdersAndNoButtons)
{
    // A service is configured here, so the hidden "Publish" button below can only be due to the
    // missing records.
    g_publish_url_prefix = "https://scores.example.org/post?g=qvt&e=";
    m_game->m_game_kind = 1;
    m_game->m_difficulty = 1;
    m_game->m_game_over_pending = true;
    // Goes to table 0 while the screen shows table 101, so this record must neither appear in a
    // row nor bring the buttons up.
    AddRecord("Other", 0, 500);  // another table
    ShowTop10Wnd();
    ASSERT_EQ(g_current_screen, m_top10.get());
    EXPECT_EQ(Rows(), std::vector<std::string>(10, "NOBODY 0"));
    EXPECT_FALSE(LettersShown(m_top10->m_clear_button));
    EXPECT_FALSE(LettersShown(m_top10->m_publish_button));
    EXPECT_TRUE(LettersShown(m_top10->m_ok_button));
    EXPECT_EQ(m_top10->m_kind_header->m_text, "Arcade");
    EXPECT_EQ(m_top10->m_level_header->m_text, "Expert");
    // The kind stands to the left of the level, compared by the first letter of each header.
    EXPECT_LT(m_top10->m_kind_header->m_letters[0]->m_pos[0], m_top10->m_level_header->m_letters[0]->m_pos[0]);
    // Opening the top 10 also clears the pending game over that was set above.
    EXPECT_FALSE(m_game->m_game_over_pending);

    // Placeholders are added on every showing, but the saved text keeps ten per name and table.
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    EXPECT_EQ(g_current_screen, m_game.get());
    ShowTop10Wnd();
    std::string text;
    m_game->m_scores.ToText(text);
    size_t nobody = 0;
    // Counts occurrences by restarting the search one character after each hit.
    for (size_t at = text.find("NOBODY"); at != std::string::npos; at = text.find("NOBODY", at + 1))
        ++nobody;
    EXPECT_EQ(nobody, 10u);
}

TEST_F(ScoreScreensTest, Top10ShowsTheBestTenOfItsTableAndPublishesOnlyWithAService)
{
    // Scores run from 100 to 1200. Together with the two longer names below, table 2 gets 14
    // records for ten rows, so the four lowest players, 100 to 400, drop out and "Player5" comes
    // last.
    for (int i = 1; i <= 12; ++i)
        AddRecord("Player" + std::to_string(i), 2, i * 100);
    AddRecord("AVeryLongNameThatDoesNotFitTheRow", 2, 5000);
    // Table 102 has the same difficulty but the other game kind. Its 9999 would take the second
    // row if the tables were mixed.
    AddRecord("Arcade", 102, 9999);
    AddRecord(std::string(25, 'W'), 2, 2000000000);  // wide letters and the widest score
    m_game->m_difficulty = 2;
    ShowTop10Wnd();
    const std::vector<std::string> rows = Rows();
    // The name loses letters until it ends 20 pixels before its score.
    const CLabel* wide = m_top10->m_name_labels[0];
    EXPECT_EQ(m_top10->m_score_labels[0]->m_text, "2000000000");
    // Fewer than 22 letters means that the width limit, not the limit on characters, cut this
    // name.
    EXPECT_LT(wide->m_text.size(), 22u);
    EXPECT_LE(30 + wide->GetWidth(), m_top10->m_score_labels[0]->m_letters[0]->m_pos[0] - 20);
    EXPECT_EQ(rows[1], "AVeryLongNameThatDoesN 5000");  // cut to 22 characters
    EXPECT_EQ(rows[2], "Player12 1200");
    EXPECT_EQ(rows[9], "Player5 500");
    EXPECT_TRUE(LettersShown(m_top10->m_clear_button));
    EXPECT_FALSE(LettersShown(m_top10->m_publish_button)) << "no score service configured";
    // Scores are right-aligned at 30 pixels from the right edge.
    const CLabel* score = m_top10->m_score_labels[2];
    EXPECT_EQ(static_cast<int>(score->m_letters[0]->m_pos[0]) + score->GetWidth(), 800 - 30);
    // A click where "Publish" would be does nothing while it is hidden.
    ClickButton(m_top10.get(), m_top10->m_publish_button);
    EXPECT_EQ(g_current_screen, m_top10.get());
    // Nothing was handed to the shell, so the click on the hidden button opened no address.
    EXPECT_TRUE(m_env.m_platform.shell.m_opened.empty());
    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(g_current_screen, m_game.get());

    g_publish_url_prefix = "https://scores.example.org/post?g=qvt&e=";
    ShowTop10Wnd();
    ASSERT_TRUE(LettersShown(m_top10->m_publish_button));
    ClickButton(m_top10.get(), m_top10->m_publish_button);
    // Publishing also closes the table and returns to the game screen.
    EXPECT_EQ(g_current_screen, m_game.get());
    ASSERT_EQ(m_env.m_platform.shell.m_opened.size(), 1u);
    // The published text carries all 25 letters of the name although the row shows fewer. Its
    // second field is the kind times three plus the difficulty plus one, here 0 * 3 + 2 + 1 = 3.
    EXPECT_EQ(m_env.m_platform.shell.m_opened[0],
              g_publish_url_prefix +
                  EncodePublishedScore("2000000000\t3\t" + std::string(25, 'W') + "\tqvt\texe"));
}

// Where a label's letters lie: from its first letter's left to its last letter's right.
struct LabelBox {
    double left, top, right, bottom;
};

LabelBox BoxOf(const CLabel* label)
{
    // The box starts inside out, so the first letter replaces all four sides and later ones can
    // only widen it.
    LabelBox b{1e9, 1e9, -1e9, -1e9};
    for (const OClip* l : label->m_letters) {
        if (!l)
            continue;
        b.left = std::min(b.left, l->m_pos[0]);
        b.top = std::min(b.top, l->m_pos[1]);
        b.right = std::max(b.right, l->m_pos[0] + l->m_width);
        b.bottom = std::max(b.bottom, l->m_pos[1] + l->m_height);
    }
    return b;
}

TEST_F(ScoreScreensTest, Top10LabelsStayInsideTheFrameWithoutOverlapAndButtonsShareOneLine)
{
    // Odd records get the widest name and even ones a short name; every score has ten digits, from
    // 1999999999 down to 1999999990, so the rows are tested at their fullest.
    for (int i = 1; i <= 10; ++i)
        AddRecord(i % 2 ? std::string(25, 'W') : "Player" + std::to_string(i), 0, 2000000000 - i);
    // The layout has to hold both with and without the "Publish" button.
    for (const bool service : {false, true}) {
        g_publish_url_prefix = service ? "https://scores.example.org/post?g=qvt&e=" : "";
        ShowTop10Wnd();
        ASSERT_EQ(LettersShown(m_top10->m_publish_button), service);
        std::vector<std::pair<const CLabel*, LabelBox>> shown;
        for (int i = 0; i < ATop10Wnd::kRows; ++i)
            for (const CLabel* l : {m_top10->m_name_labels[i], m_top10->m_score_labels[i]})
                shown.emplace_back(l, BoxOf(l));
        const std::vector<const CLabel*> others = {m_top10->m_kind_header, m_top10->m_level_header,
                                                   m_top10->m_title_label, m_top10->m_ok_button,
                                                   m_top10->m_clear_button};
        for (const CLabel* l : others)
            shown.emplace_back(l, BoxOf(l));
        // The button takes part in the overlap check only while it is visible.
        if (service)
            shown.emplace_back(m_top10->m_publish_button, BoxOf(m_top10->m_publish_button));
        // Inside the gold border (nine pixels wide), apart from one another.
        for (size_t i = 0; i < shown.size(); ++i) {
            const LabelBox& a = shown[i].second;
            EXPECT_GE(a.left, 9) << shown[i].first->m_text;
            EXPECT_GE(a.top, 9) << shown[i].first->m_text;
            EXPECT_LE(a.right, 800 - 9) << shown[i].first->m_text;
            EXPECT_LE(a.bottom, 600 - 9) << shown[i].first->m_text;
            // Starting at i + 1 compares each pair once and keeps a label from being compared with
            // itself.
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const LabelBox& b = shown[j].second;
                // The comparisons are strict, so labels whose edges merely touch do not count as
                // overlapping.
                const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom &&
                                     b.top < a.bottom;
                EXPECT_FALSE(overlap) << shown[i].first->m_text << " / " << shown[j].first->m_text;
            }
        }
        // "Play" in the middle, every button on the line of the others.
        const LabelBox play = BoxOf(m_top10->m_ok_button);
        // The middle of the 800-pixel screen is 400; one pixel of tolerance covers a width that
        // does not halve evenly.
        EXPECT_NEAR((play.left + play.right) / 2, 400, 1);
        EXPECT_EQ(BoxOf(m_top10->m_clear_button).top, play.top);
        // Checked without a service too: the hidden button's letters still have their positions.
        EXPECT_EQ(BoxOf(m_top10->m_publish_button).top, play.top);
        // Returns to the game screen so that the next pass opens the table anew.
        m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    }
}

TEST_F(ScoreScreensTest, ClearingRemovesOnlyTheShownTableAndSavesAtOnce)
{
    // Tables 0 and 100 share difficulty 0 and differ in the game kind, so a clear that looked at
    // the difficulty alone would take Bob as well.
    AddRecord("Ann", 0, 700);
    AddRecord("Bob", 100, 800);
    ShowTop10Wnd();
    ASSERT_TRUE(LettersShown(m_top10->m_clear_button));

    // Cancel keeps everything.
    ClickButton(m_top10.get(), m_top10->m_clear_button);
    ASSERT_EQ(g_current_screen, m_clear.get());
    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(g_current_screen, m_top10.get());
    EXPECT_EQ(Rows()[0], "Ann 700");
    // The clear writes the options file at once.
    std::filesystem::remove(m_game->m_options_file);

    // Cleared while the demo runs: the end of the demo does not bring the records back.
    m_game->StartDemo(true);
    ClickButton(m_top10.get(), m_top10->m_clear_button);
    ASSERT_EQ(g_current_screen, m_clear.get());
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    m_game->StopDemo(true);
    EXPECT_EQ(g_current_screen, m_top10.get());
    EXPECT_EQ(Rows(), std::vector<std::string>(10, "NOBODY 0"));
    EXPECT_FALSE(LettersShown(m_top10->m_clear_button));
    std::string file;
    // The file was removed before the clear, so being able to read it proves that the clear wrote
    // it, without waiting for the game to close.
    ASSERT_TRUE(ReadEncipheredFile(m_game->m_options_file.c_str(), file, QV_KEY_OPTIONS,
                                   static_cast<int>(std::strlen(QV_KEY_OPTIONS))));
    EXPECT_EQ(file.find("Ann"), std::string::npos);
    EXPECT_NE(file.find("Bob"), std::string::npos);
    std::string text;
    m_game->m_scores.ToText(text);
    // The table in memory is checked apart from the file, since the demo's end could restore old
    // records there only.
    EXPECT_EQ(text.find("Ann"), std::string::npos);
    EXPECT_NE(text.find("Bob\t100\t800"), std::string::npos);
    EXPECT_NE(text.find("USD\tNOBODY\t0\t0"), std::string::npos);
}

TEST(GameOverRecord, NameAndLineOfARecord)
{
    struct Case {
        std::string typed;
        std::string name;
    };
    // Unwanted characters are dropped, the text is cut to 25, and only then are leading blanks
    // removed. The 60 spaces before "late" therefore fill the whole cut and leave nothing. The
    // fifth-character "E" is a literal of its own because it would otherwise be read as part of
    // the hex escape before it.
    const Case cases[] = {
        {"Ann", "Ann"},
        {"", "Anonymous"},
        {"      ", "Anonymous"},
        {"  Ann  ", "Ann  "},                                             // leading blanks go, trailing stay
        {"abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopqrstuvwxy"},  // 30 typed, 25 kept
        {"A\tB\nC\rD\x7f\xe9"
         "E",
         "ABCDE"},                                     // never a tab or line end
        {std::string(60, ' ') + "late", "Anonymous"},  // past the edit's 50
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordName(c.typed), c.name) << c.typed;

    // The score is padded on the left to seven characters, so 500 gets four blanks; a longer
    // number keeps all its digits.
    EXPECT_EQ(RecordLine(7, 3, 126, "Ann", 101, 500), "7-3-126\tAnn\t101\t    500");
    EXPECT_EQ(RecordLine(31, 12, 99, "B", 0, 123456789), "31-12-99\tB\t0\t123456789");  // not cut
    // One score below the padded width, one exactly filling it and one beyond it: each must read
    // back from the line as the same number.
    for (int score : {500, 1234567, 123456789}) {
        TScoresTable table;
        table.AddLine(RecordLine(1, 1, 126, "Ann", 2, score));
        ASSERT_EQ(table.m_records.size(), 1u);
        EXPECT_EQ(table.m_records.begin()->first, score);
        EXPECT_EQ(table.m_records.begin()->second.m_table, "2");
    }
}

TEST_F(ScoreScreensTest, GameOverAsksForANameOnlyForARecord)
{
    struct Case {
        const char* name;
        int records;  // in the game's table, scores 100, 200, ...
        int score;
        bool asks;
    };
    // A name is asked for when the score is positive and either the table has fewer than eleven
    // records or the score is at least the 11th best. With fifteen records, 100 to 1500, the 11th
    // best is 500, so 500 asks and 499 does not.
    const Case cases[] = {
        {"score 0 never enters", 0, 0, false},
        {"empty table, any positive score", 0, 1, true},
        {"ten records, below all of them", 10, 50, true},
        {"eleven records, equal to the 11th", 11, 100, true},
        {"eleven records, below the 11th", 11, 99, false},
        {"fifteen records, equal to the 11th", 15, 500, true},
        {"fifteen records, below the 11th", 15, 499, false},
    };
    for (const Case& c : cases) {
        // The cases share one game, so the records of the case before have to go first.
        m_game->m_scores.Clear();
        for (int i = 1; i <= c.records; ++i)
            AddRecord("P" + std::to_string(i), 101, i * 100);
        AddRecord("Other", 1, 1000000);  // another table changes nothing
        m_game->m_game_kind = 1;
        m_game->m_difficulty = 1;
        LoseWith(c.score);
        // A new game is due after every loss, whether or not a name is asked for.
        EXPECT_TRUE(g_new_game_needed) << c.name;
        EXPECT_EQ(m_game_over->m_name_edit != nullptr, c.asks) << c.name;
        EXPECT_EQ(m_game_over->m_name_label != nullptr, c.asks) << c.name;
        ASSERT_NE(m_game_over->m_score_counter, nullptr);
        m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
        EXPECT_EQ(g_current_screen, m_game.get()) << c.name;
        EXPECT_FALSE(m_game->m_game_over_pending) << c.name;
        // Closing the screen discards the name edit, so the next opening decides afresh whether
        // there is one.
        EXPECT_EQ(m_game_over->m_name_edit, nullptr) << c.name;
    }
}

TEST_F(ScoreScreensTest, ContinueWithARecordAddsItAndOpensTheTop10)
{
    m_game->m_player_name = "   ";
    m_game->m_difficulty = 2;
    LoseWith(4321);
    ASSERT_NE(m_game_over->m_name_edit, nullptr);
    EXPECT_EQ(m_game_over->m_name_edit->m_text, "Anonymous");  // a name of spaces only
    EXPECT_TRUE(m_game_over->m_name_edit->m_focused);
    // Nine backspaces remove the nine letters of the offered "Anonymous".
    for (int i = 0; i < 9; ++i)
        m_env.m_window.OnChar(8, 0);  // backspace
    // With the tab dropped, eight characters arrive, so only 42 of the 50 that follow fit into the
    // edit.
    Type("  Zoe\tthe");               // the edit takes no tab
    Type(std::string(50, 'x'));
    EXPECT_EQ(m_game_over->m_name_edit->m_text.size(), 50u);  // the edit's length
    m_env.m_window.OnKeyDown(VK_RETURN, 0);

    EXPECT_EQ(g_current_screen, m_top10.get());
    EXPECT_FALSE(m_game->m_game_over_pending);
    EXPECT_TRUE(g_new_game_needed);
    EXPECT_EQ(m_game_over->m_name_edit, nullptr);
    // The first 25 characters, then the leading blanks go.
    const std::string name = "Zoethe" + std::string(17, 'x');
    EXPECT_EQ(m_game->m_player_name, name);
    // The row shows 22 of the 23 letters, while the saved record and m_player_name keep all of
    // them.
    EXPECT_EQ(Rows()[0], name.substr(0, 22) + " 4321");
    std::string text;
    m_game->m_scores.ToText(text);
    EXPECT_NE(text.find("\t" + name + "\t2\t4321\n"), std::string::npos) << text;

    // The next game over offers the name entered last.
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    LoseWith(5000);
    ASSERT_NE(m_game_over->m_name_edit, nullptr);
    EXPECT_EQ(m_game_over->m_name_edit->m_text, name);
}

TEST_F(ScoreScreensTest, ScoreCountersDrawTheFontsOwnDigits)
{
    // The counter of the screen's build, one rebuilt for a long score, the game panel's: every
    // digit shows the second bubble font's pictures themselves, not a copy loaded again.
    AGameWnd panel(&m_env.m_window, 0, 0, 800, 600);
    panel.Build();
    // -1 looks at the counter made by Build and so must come before any loss; 123456789 opens the
    // game-over screen with a long score; -2 picks the separate game panel.
    for (const int score : {-1, 123456789, -2}) {
        if (score >= 0)
            LoseWith(score);
        const AClipNum* counter = score == -2 ? panel.m_score_counter : m_game_over->m_score_counter;
        ASSERT_NE(counter, nullptr) << score;
        ASSERT_FALSE(counter->m_digits.empty()) << score;
        for (const OClip* digit : counter->m_digits) {
            // The frame count is asserted first because the loop below indexes every glyph.
            // Comparing the m_data pointers, not the pixels, is what tells shared pictures from
            // equal copies.
            ASSERT_EQ(digit->m_frames.size(), static_cast<size_t>(kBubbleFontGlyphs)) << score;
            for (int k = 0; k < kBubbleFontGlyphs; ++k)
                EXPECT_EQ(digit->m_frames[static_cast<size_t>(k)]->m_data,
                          g_bubble_fonts[1][k]->m_frames[0]->m_data)
                    << score << " glyph " << k;
        }
    }
}

TEST_F(ScoreScreensTest, EscAfterARecordMakesNone)
{
    LoseWith(123456789);
    ASSERT_NE(m_game_over->m_name_edit, nullptr);
    // A score wider than six digits keeps every digit.
    int shown = 0;
    // A digit's current frame is its value, and the digits run from the highest place down, so
    // multiplying by ten rebuilds the number.
    for (const OClip* digit : m_game_over->m_score_counter->m_digits)
        shown = shown * 10 + digit->m_cFrame;
    EXPECT_EQ(shown, 123456789);
    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(g_current_screen, m_game.get());
    // The table stays fully empty: Esc skips the top 10, whose showing would have added
    // placeholders.
    EXPECT_TRUE(m_game->m_scores.m_records.empty());
    EXPECT_TRUE(g_new_game_needed);
    EXPECT_FALSE(m_game->m_game_over_pending);
}
