// The top-10 screen and the game-over screen over a game screen, on the fake platform with the
// built data set.
#include "engine/CBubleButton.h"
#include "engine/OClipEdit.h"
#include "screens/AConfirmWnd.h"
#include "screens/AGameWnd.h"
#include "screens/ATop10Wnd.h"
#include "screens/ScorePublishing.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "support/ScreenTestSupport.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using screen_test::ScreenEnv;

class ScoreScreensTest : public screen_test::ScreenGlobalsTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ui_test::LoadSharedResources()); }
    static void TearDownTestSuite() { ui_test::FreeSharedResources(); }
    void SetUp() override
    {
        ScreenGlobalsTest::SetUp();
        m_saved_prefix = g_publish_url_prefix;
        g_publish_url_prefix.clear();
        g_new_game_needed = false;
        m_game = std::make_unique<AGameWnd>(&m_env.m_window, 0, 0, 800, 600);
        g_battle_field = m_game.get();
        m_game->Show(&g_current_screen);

        m_top10 = std::make_unique<ATop10Wnd>(&m_env.m_window, 0, 0, 800, 600);
        m_top10->Build();
        m_top10->m_redraw_mode = 3;
        g_top10_wnd = m_top10.get();
        m_clear = std::make_unique<AClearTop10Wnd>(&m_env.m_window, 0, 0, g_dialog_frames[1]->m_width + 5,
                                                   g_dialog_frames[1]->m_height + 5);
        m_clear->Build();
        g_clear_top10_wnd = m_clear.get();
    }
    void TearDown() override
    {
        g_current_screen = nullptr;
        m_top10.reset();
        m_clear.reset();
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
        const OClip* letter = button->m_letters[0];
        const int x = screen->m_view_x + static_cast<int>(letter->m_pos[0]) + letter->m_width / 2;
        const int y = screen->m_view_y + static_cast<int>(letter->m_pos[1]) + letter->m_height / 2;
        m_env.m_window.OnLButtonDown(x, y);
        m_env.m_window.OnLButtonUp(x, y);
        for (int i = 0; i < 200 && g_current_screen == screen; ++i)
            m_env.m_window.OnTimer(30);
    }

    static bool LettersShown(const CLabel* label)
    {
        for (const OClip* l : label->m_letters)
            if (l && l->m_Visible)
                return true;
        return false;
    }

    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < ATop10Wnd::kRows; ++i)
            rows.push_back(m_top10->m_name_labels[i]->m_text + " " + m_top10->m_score_labels[i]->m_text);
        return rows;
    }

    void AddRecord(const std::string& name, int table, int score)
    {
        m_game->m_scores.AddLine("1-1-126\t" + name + "\t" + std::to_string(table) + "\t" +
                                 std::to_string(score));
    }

    ui_test::FatalExitCatcher m_data_set;
    ScreenEnv m_env{800, 600};
    std::unique_ptr<AGameWnd> m_game;
    std::unique_ptr<ATop10Wnd> m_top10;
    std::unique_ptr<AClearTop10Wnd> m_clear;
    std::string m_saved_prefix;
};

}  // namespace

TEST_F(ScoreScreensTest, Top10WithoutRecordsShowsTenPlaceholdersAndNoButtons)
{
    g_publish_url_prefix = "https://scores.example.org/post?g=qvt&e=";
    m_game->m_game_kind = 1;
    m_game->m_difficulty = 1;
    m_game->m_game_over_pending = true;
    AddRecord("Other", 0, 500);  // another table
    ShowTop10Wnd();
    ASSERT_EQ(g_current_screen, m_top10.get());
    EXPECT_EQ(Rows(), std::vector<std::string>(10, "NOBODY 0"));
    EXPECT_FALSE(LettersShown(m_top10->m_clear_button));
    EXPECT_FALSE(LettersShown(m_top10->m_publish_button));
    EXPECT_TRUE(LettersShown(m_top10->m_ok_button));
    EXPECT_EQ(m_top10->m_kind_header->m_text, "Arcade");
    EXPECT_EQ(m_top10->m_level_header->m_text, "Expert");
    EXPECT_LT(m_top10->m_kind_header->m_letters[0]->m_pos[0], m_top10->m_level_header->m_letters[0]->m_pos[0]);
    EXPECT_FALSE(m_game->m_game_over_pending);

    // Placeholders are added on every showing, but the saved text keeps ten per name and table.
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    EXPECT_EQ(g_current_screen, m_game.get());
    ShowTop10Wnd();
    std::string text;
    m_game->m_scores.ToText(text);
    size_t nobody = 0;
    for (size_t at = text.find("NOBODY"); at != std::string::npos; at = text.find("NOBODY", at + 1))
        ++nobody;
    EXPECT_EQ(nobody, 10u);
}

TEST_F(ScoreScreensTest, Top10ShowsTheBestTenOfItsTableAndPublishesOnlyWithAService)
{
    for (int i = 1; i <= 12; ++i)
        AddRecord("Player" + std::to_string(i), 2, i * 100);
    AddRecord("AVeryLongNameThatDoesNotFitTheRow", 2, 5000);
    AddRecord("Arcade", 102, 9999);
    AddRecord(std::string(25, 'W'), 2, 2000000000);  // wide letters and the widest score
    m_game->m_difficulty = 2;
    ShowTop10Wnd();
    const std::vector<std::string> rows = Rows();
    // The name loses letters until it ends 20 pixels before its score.
    const CLabel* wide = m_top10->m_name_labels[0];
    EXPECT_EQ(m_top10->m_score_labels[0]->m_text, "2000000000");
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
    EXPECT_TRUE(m_env.m_platform.shell.m_opened.empty());
    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(g_current_screen, m_game.get());

    g_publish_url_prefix = "https://scores.example.org/post?g=qvt&e=";
    ShowTop10Wnd();
    ASSERT_TRUE(LettersShown(m_top10->m_publish_button));
    ClickButton(m_top10.get(), m_top10->m_publish_button);
    EXPECT_EQ(g_current_screen, m_game.get());
    ASSERT_EQ(m_env.m_platform.shell.m_opened.size(), 1u);
    EXPECT_EQ(m_env.m_platform.shell.m_opened[0],
              g_publish_url_prefix +
                  EncodePublishedScore("2000000000\t3\t" + std::string(25, 'W') + "\tqvt\texe"));
}

TEST_F(ScoreScreensTest, ClearingRemovesOnlyTheShownTableAndSavesAtOnce)
{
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
    const int saves = m_game->m_saves;

    ClickButton(m_top10.get(), m_top10->m_clear_button);
    ASSERT_EQ(g_current_screen, m_clear.get());
    m_env.m_window.OnKeyDown(VK_RETURN, 0);
    EXPECT_EQ(g_current_screen, m_top10.get());
    EXPECT_EQ(Rows(), std::vector<std::string>(10, "NOBODY 0"));
    EXPECT_FALSE(LettersShown(m_top10->m_clear_button));
    EXPECT_EQ(m_game->m_saves, saves + 1);
    std::string text;
    m_game->m_scores.ToText(text);
    EXPECT_EQ(text.find("Ann"), std::string::npos);
    EXPECT_NE(text.find("Bob\t100\t800"), std::string::npos);
    EXPECT_NE(text.find("USD\tNOBODY\t0\t0"), std::string::npos);
}
