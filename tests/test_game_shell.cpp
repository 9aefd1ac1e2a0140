// The game screen's shell on the fake platform with the built data set: the panel, pause,
// focus loss, the window drag, the demo labels and settings, the score counter and the exit
// button.
#include "engine/CBubleButton.h"
#include "engine/CLabel.h"
#include "platform/VirtualKeys.h"
#include "screens/AGameWnd.h"
#include "screens/AppPaths.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "support/ScreenTestSupport.h"
#include "support/UiTestSupport.h"
#include "text/AClipNum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

using screen_test::ScreenEnv;
using screen_test::TempSaveFolder;

class GameShellTest : public screen_test::ScreenGlobalsTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ui_test::LoadSharedResources()); }
    static void TearDownTestSuite() { ui_test::FreeSharedResources(); }
    void SetUp() override
    {
        ScreenGlobalsTest::SetUp();
        m_save_folder = std::make_unique<TempSaveFolder>();
        g_new_game_needed = false;
        m_shell = std::make_unique<AGameWnd>(&m_env.m_window, 0, 0, 800, 600);
        m_shell->Build();
        g_battle_field = m_shell.get();
        m_shell->Show(&g_current_screen);
        m_env.m_window.OnTimer(30);  // the first tick serves the new-game request of the load
    }
    void TearDown() override
    {
        g_current_screen = nullptr;
        m_shell.reset();
        g_battle_field = g_exit_wnd = nullptr;
        g_new_game_needed = false;
        m_save_folder.reset();
        ScreenGlobalsTest::TearDown();
    }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            m_env.m_window.OnTimer(30);
    }
    int CounterValue() const
    {
        int value = 0;
        for (const OClip* digit : m_shell->m_score_counter->m_digits)
            value = value * 10 + digit->m_cFrame;
        return value;
    }

    ui_test::FatalExitCatcher m_data_set;
    ScreenEnv m_env{800, 600};
    std::unique_ptr<AGameWnd> m_shell;
    std::unique_ptr<TempSaveFolder> m_save_folder;
};

TEST_F(GameShellTest, PanelShowsKindAndLevelCentredRightOfThePlayingArea)
{
    ASSERT_NE(m_shell->m_kind_label, nullptr);
    ASSERT_NE(m_shell->m_level_label, nullptr);
    for (const int kind : {0, 1}) {
        m_shell->m_game_kind = kind;
        m_shell->m_difficulty = 2 - kind;
        m_shell->UpdatePanelLabels();
        EXPECT_EQ(m_shell->m_kind_label->m_text, g_kind_names[kind]);
        EXPECT_EQ(m_shell->m_level_label->m_text, g_level_names[2 - kind]);
        // Centred on the panel's face, right of the gold wall (x 588 to 595), and inside it.
        for (const CLabel* label : {m_shell->m_kind_label, m_shell->m_level_label}) {
            const double left = label->m_letters.front()->m_pos[0];
            EXPECT_EQ(static_cast<int>(left), 596 + (800 - 596 - label->GetWidth()) / 2) << label->m_text;
            EXPECT_GE(left, 596) << label->m_text;
            EXPECT_LE(left + label->GetWidth(), 800) << label->m_text;
        }
    }
    for (const CBubleButton* b :
         {m_shell->m_menu_button, m_shell->m_help_button, m_shell->m_exit_button, m_shell->m_minimise_button,
          m_shell->m_at_button, m_shell->m_full_screen_button})
        ASSERT_NE(b, nullptr);
    EXPECT_EQ(m_shell->m_score_counter->m_digits.size(), 6u);
}

TEST_F(GameShellTest, FocusLossPausesARunningGameButNotTheDemo)
{
    m_env.m_video.m_focus = false;
    Tick();
    EXPECT_TRUE(m_shell->m_paused);
    EXPECT_NE(m_shell->m_paused_label, nullptr);
    EXPECT_NE(m_shell->m_click_label, nullptr);
    // Esc keeps it paused, another key resumes it.
    m_env.m_video.m_focus = true;
    m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
    EXPECT_TRUE(m_shell->m_paused);
    EXPECT_NE(m_shell->m_paused_label, nullptr);
    m_env.m_window.OnKeyDown('A', 0);
    EXPECT_FALSE(m_shell->m_paused);
    EXPECT_EQ(m_shell->m_paused_label, nullptr);
    // A right click pauses, a left release resumes.
    m_env.m_window.OnRButtonDown(300, 300);
    EXPECT_TRUE(m_shell->m_paused);
    m_env.m_window.OnLButtonDown(300, 300);
    m_env.m_window.OnLButtonUp(300, 300);
    EXPECT_FALSE(m_shell->m_paused);

    m_shell->StartDemo(true);
    m_env.m_video.m_focus = false;
    Tick(3);
    EXPECT_FALSE(m_shell->m_paused);
    m_env.m_window.OnRButtonDown(300, 300);
    EXPECT_FALSE(m_shell->m_paused);
}

// The smallest box that holds every letter of a label wherever its jiggle takes it.
struct Box {
    double left, top, right, bottom;
};

Box JiggleBox(const CLabel* label)
{
    Box b{1e9, 1e9, -1e9, -1e9};
    for (size_t i = 0; i < label->m_letters.size(); ++i) {
        const OClip* l = label->m_letters[i];
        if (!l)
            continue;
        const double r = label->m_jiggle_radius + 1;
        b.left = std::min(b.left, label->m_home[i].x - r);
        b.top = std::min(b.top, label->m_home[i].y - r);
        b.right = std::max(b.right, label->m_home[i].x + l->m_width + r);
        b.bottom = std::max(b.bottom, label->m_home[i].y + l->m_height + r);
    }
    return b;
}

bool Overlap(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every letter on its home, or at most a jiggle away from it.
void ExpectLettersNearHome(const CLabel* label, double reach)
{
    ASSERT_NE(label, nullptr);
    for (size_t i = 0; i < label->m_letters.size(); ++i) {
        const OClip* l = label->m_letters[i];
        if (!l)
            continue;
        const double dx = l->m_pos[0] - label->m_home[i].x, dy = l->m_pos[1] - label->m_home[i].y;
        EXPECT_LE(std::sqrt(dx * dx + dy * dy), reach) << label->m_text << " letter " << i;
    }
}

TEST_F(GameShellTest, PauseLabelsAppearCentredAtOnceAndOnlyJiggleThere)
{
    for (int round = 0; round < 3; ++round) {
        // Esc pauses; Esc again resumes and pauses anew, with new labels.
        m_env.m_window.OnKeyDown(VK_ESCAPE, 0);
        ASSERT_TRUE(m_shell->m_paused);
        for (const CLabel* label : {m_shell->m_paused_label, m_shell->m_click_label}) {
            ASSERT_NE(label, nullptr);
            const int w = label->GetWidth();
            EXPECT_EQ(static_cast<int>(label->m_letters.front()->m_pos[0]), (585 - w) / 2) << label->m_text;
            ExpectLettersNearHome(label, 0);
        }
        Tick(40);
        for (const CLabel* label : {m_shell->m_paused_label, m_shell->m_click_label})
            ExpectLettersNearHome(label, label->m_jiggle_radius + 1);
        EXPECT_FALSE(Overlap(JiggleBox(m_shell->m_paused_label), JiggleBox(m_shell->m_click_label)));
    }
}

TEST_F(GameShellTest, DemoLabelsHaveTheirOwnPlacesOffTheLowestRowAndTheLauncher)
{
    m_shell->StartDemo(true);
    const CLabel* demo = m_shell->m_demo_label;
    const CLabel* click = m_shell->m_click_label;
    ASSERT_NE(demo, nullptr);
    ASSERT_NE(click, nullptr);
    ExpectLettersNearHome(demo, 0);
    ExpectLettersNearHome(click, 0);
    const Box d = JiggleBox(demo), c = JiggleBox(click);
    // Apart from each other, with room between them: two phrases, not one.
    EXPECT_FALSE(Overlap(d, c));
    EXPECT_GE(std::max(d.top - c.bottom, c.top - d.bottom), 20);
    // The dashed line under the lowest row (y 510) and the launcher ball (x 288 to 334,
    // y 530 to 576) of the built data set stay clear; both stay inside the playing area.
    const Box line{0, 509, 600, 512}, launcher{288, 530, 334, 576};
    for (const Box& b : {d, c}) {
        EXPECT_FALSE(Overlap(b, line));
        EXPECT_FALSE(Overlap(b, launcher));
        EXPECT_GE(b.left, 12);
        EXPECT_LE(b.right, 587);
        EXPECT_LE(b.bottom, 600);
    }
    Tick(40);
    ExpectLettersNearHome(demo, demo->m_jiggle_radius + 1);
    ExpectLettersNearHome(click, click->m_jiggle_radius + 1);
}

TEST_F(GameShellTest, PressInTheTopRowsDragsTheWindow)
{
    m_env.m_window.LeaveFullScreen();  // the factory settings start in full screen
    m_env.m_window.SetPosition(100, 100, 800, 600);
    m_env.m_window.OnLButtonDown(50, 5);
    EXPECT_TRUE(m_shell->m_dragging);
    m_env.m_video.m_cursor_x = 80;
    m_env.m_video.m_cursor_y = 25;
    Tick();
    EXPECT_EQ(m_env.m_window.m_window_x, 130);
    EXPECT_EQ(m_env.m_window.m_window_y, 120);
    m_env.m_window.OnLButtonUp(80, 25);
    EXPECT_FALSE(m_shell->m_dragging);
    m_env.m_window.OnLButtonDown(50, 11);
    EXPECT_FALSE(m_shell->m_dragging);
    m_env.m_window.OnLButtonUp(50, 11);
}

TEST_F(GameShellTest, DemoKeepsTheGameSettingsAndAClickEndsIt)
{
    m_shell->m_difficulty = 1;
    m_shell->m_shown_score = 420;
    m_shell->StartDemo(true);
    EXPECT_TRUE(m_shell->m_demo);
    ASSERT_NE(m_shell->m_demo_label, nullptr);
    m_shell->m_difficulty = 0;
    m_shell->m_shown_score = 3;
    // A release over the panel does not end the demo; one over the playing area does.
    m_env.m_window.OnLButtonDown(700, 400);
    m_env.m_window.OnLButtonUp(700, 400);
    EXPECT_TRUE(m_shell->m_demo);
    m_env.m_window.OnLButtonDown(300, 300);
    m_env.m_window.OnLButtonUp(300, 300);
    EXPECT_FALSE(m_shell->m_demo);
    EXPECT_EQ(m_shell->m_demo_label, nullptr);
    EXPECT_EQ(m_shell->m_difficulty, 1);
    EXPECT_EQ(m_shell->m_shown_score, 420);
    EXPECT_EQ(CounterValue(), 420);

    // After a new game nothing is kept to restore.
    m_shell->NewGame();
    m_shell->m_difficulty = 2;
    m_shell->RestoreSettings();
    EXPECT_EQ(m_shell->m_difficulty, 2);
}

TEST_F(GameShellTest, CounterFollowsTheShownScoreOnlyWhenItChanges)
{
    // The first ordinary tick only records the score.
    m_shell->m_shown_score = 0;
    Tick();
    m_shell->m_shown_score = 1234;
    Tick();
    EXPECT_EQ(CounterValue(), 1234);
    EXPECT_EQ(g_counter_score, 1234);
    m_shell->m_score_counter->SetValue(5);  // nothing redraws an unchanged score
    Tick();
    EXPECT_EQ(CounterValue(), 5);
    m_shell->m_shown_score = 77;
    Tick();
    EXPECT_EQ(CounterValue(), 77);
}

TEST_F(GameShellTest, ExitAsksWithoutAutosaveAndClosesWithIt)
{
    OEngine exit_dialog(&m_env.m_window, 0, 0, 300, 200);
    g_exit_wnd = &exit_dialog;
    m_shell->m_autosave = false;
    m_shell->OnClick(m_shell->m_exit_button);
    EXPECT_EQ(g_current_screen, &exit_dialog);
    exit_dialog.Close(1);
    EXPECT_EQ(g_current_screen, m_shell.get());
    EXPECT_TRUE(m_env.m_video.m_open);

    m_shell->m_autosave = true;
    m_shell->OnClick(m_shell->m_exit_button);
    EXPECT_EQ(g_current_screen, m_shell.get());
    EXPECT_FALSE(m_env.m_video.m_open);
}

TEST_F(GameShellTest, AGameLeftPausedComesBackPausedWithItsLabels)
{
    m_shell->m_paused = true;
    ASSERT_TRUE(m_shell->SaveOptions());
    m_shell.reset();
    g_current_screen = nullptr;
    m_shell = std::make_unique<AGameWnd>(&m_env.m_window, 0, 0, 800, 600);
    m_shell->Build();
    EXPECT_TRUE(m_shell->m_paused);
    EXPECT_NE(m_shell->m_paused_label, nullptr);
}

}  // namespace
