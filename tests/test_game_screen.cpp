// The game screen headless on the fake platform with the built data set: levels won and lost,
// the demo and the game it interrupts, and the game kept in the options file.
#include "DataKeys.h"
#include "engine/CLabel.h"
#include "engine/EncipheredFile.h"
#include "engine/OConfig.h"
#include "engine/Random.h"
#include "game/level/CGame.h"
#include "game/field/CGameField.h"
#include "game/field/CSight.h"
#include "game/grid/CGameNet.h"
#include "game/level/CStepGame.h"
#include "game/demo/CStepGameDemo.h"
#include "game/level/CTimeGame.h"
#include "screens/AppPaths.h"
#include "screens/BattleField.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"
#include "support/ScreenTestSupport.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using screen_test::ScreenEnv;
using screen_test::TempSaveFolder;

unsigned int FixedSeed()
{
    return 12345;
}

// Stands in for the game-over screen: counts what reaches it.
class FakeScreen : public OEngine {
public:
    using OEngine::OEngine;
    OClipControl* OnLButtonUp(int, int) override
    {
        ++m_releases;
        return nullptr;
    }
    int m_releases = 0;
};

class GameScreenTest : public screen_test::ScreenGlobalsTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ui_test::LoadSharedResources()); }
    static void TearDownTestSuite() { ui_test::FreeSharedResources(); }
    void SetUp() override
    {
        ScreenGlobalsTest::SetUp();
        // The game store deleted the sprites of the last test's screen.
        if (!g_ball_sprites[0]) {
            ASSERT_TRUE(LoadBallSprites());
        }
        m_saved_seed = g_level_seed;
        g_level_seed = FixedSeed;
        m_save_folder = std::make_unique<TempSaveFolder>();
        g_new_game_needed = false;
        g_game_over_wnd = &m_game_over;
        Open();
    }
    void TearDown() override
    {
        Close();
        g_game_over_wnd = nullptr;
        g_new_game_needed = false;
        g_level_seed = m_saved_seed;
        m_save_folder.reset();
        ScreenGlobalsTest::TearDown();
    }
    void Open()
    {
        if (!g_ball_sprites[0]) {
            ASSERT_TRUE(LoadBallSprites());
        }
        m_field = std::make_unique<BattleField>(&m_env.m_window, 0, 0, 800, 600);
        m_field->Build();
        g_battle_field = m_field.get();
        m_field->Show(&g_current_screen);
    }
    void Close()
    {
        g_current_screen = nullptr;
        m_field.reset();
        g_battle_field = nullptr;
    }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            m_env.m_window.OnTimer(30);
    }
    std::string SavedText(CGame* game)
    {
        OConfig tree;
        game->Save(&tree);
        return tree.ToText();
    }
    OConfig ReadFile()
    {
        std::string text;
        EXPECT_TRUE(ReadEncipheredFile(SaveFile(kOptionsFileName).c_str(), text, QV_KEY_OPTIONS, 8));
        OConfig cfg;
        cfg.LoadFromString(text);
        return cfg;
    }

    ui_test::FatalExitCatcher m_data_set;
    ScreenEnv m_env{800, 600};
    FakeScreen m_game_over{&m_env.m_window, 0, 0, 400, 300};
    std::unique_ptr<BattleField> m_field;
    std::unique_ptr<TempSaveFolder> m_save_folder;
    unsigned int (*m_saved_seed)() = nullptr;
};

TEST_F(GameScreenTest, FirstTickStartsAGameOfTheChosenKind)
{
    EXPECT_EQ(ui_test::FatalExitCatcher::s_count, 0) << "every resource of the data set loads";
    EXPECT_EQ(m_field->m_game, nullptr);
    Tick();
    ASSERT_NE(m_field->m_game, nullptr);
    EXPECT_NE(dynamic_cast<CStepGame*>(m_field->m_game), nullptr);
    EXPECT_EQ(m_field->m_running_kind, BattleField::kStrategy);

    m_field->m_game_kind = 1;
    m_field->m_difficulty = 2;
    g_new_game_needed = true;
    Tick();
    EXPECT_NE(dynamic_cast<CTimeGame*>(m_field->m_game), nullptr);
    EXPECT_EQ(m_field->m_running_kind, BattleField::kArcade);
    EXPECT_EQ(m_field->m_level_label->m_text, "Master");
    EXPECT_GT(m_field->m_params.m_k_speed, 0.0);
}

TEST_F(GameScreenTest, WonLevelGoesOnWithTheScoreAndALostOneRaisesGameOverOnce)
{
    Tick();
    m_field->m_params.m_score = 500;
    m_field->m_game->m_is_over = 1;
    m_field->m_game->m_is_level_complete = 1;
    Tick();
    ASSERT_NE(m_field->m_game, nullptr);
    EXPECT_EQ(m_field->m_game->m_is_over, 0);
    EXPECT_EQ(m_field->m_params.m_score, 500);
    EXPECT_EQ(g_current_screen, m_field.get());

    // Past the level start, so the lost game would move on if it were updated.
    for (int i = 0; i < 2000 && m_field->m_game->m_new_game; ++i)
        Tick();
    ASSERT_EQ(m_field->m_game->m_new_game, nullptr);
    m_field->m_params.m_score = 777;
    m_field->m_game->m_is_over = 1;
    m_field->m_game->m_is_level_complete = 0;
    // The end animation runs, then waits for a click.
    for (int i = 0; i < 3000 && g_current_screen == m_field.get(); ++i) {
        Tick();
        if (i % 50 == 49) {
            m_env.m_window.OnLButtonDown(300, 300);
            m_env.m_window.OnLButtonUp(300, 300);
        }
    }
    EXPECT_EQ(g_current_screen, &m_game_over);
    EXPECT_TRUE(m_field->m_game_over_pending);
    EXPECT_EQ(m_field->m_shown_score, 777) << "the score as the level ended";
    // Back at the game with the lost game still there: no second game-over screen, and the
    // lost game, its grid emptied by the end animation, never turns into a level won.
    m_game_over.Close(1);
    m_field->m_game_over_pending = false;
    const int level = m_field->m_params.m_level;
    CGame* lost = m_field->m_game;
    lost->m_net->DeleteAll();
    Tick(3);
    EXPECT_EQ(g_current_screen, m_field.get());
    EXPECT_EQ(m_field->m_game, lost);
    EXPECT_EQ(m_field->m_params.m_level, level);
    EXPECT_EQ(m_field->m_shown_score, 777);
}

TEST_F(GameScreenTest, DemoStartsAndStopsAndTheGameComesBackAsItWas)
{
    Tick(40);
    m_field->m_shown_score = 250;
    const std::string before = SavedText(m_field->m_game);
    m_field->StartDemo(true);
    EXPECT_NE(dynamic_cast<CStepGameDemo*>(m_field->m_game), nullptr);
    EXPECT_EQ(m_field->m_running_kind, BattleField::kDemo);
    ASSERT_NE(m_field->m_snapshot, nullptr);
    Tick(60);
    // A lost demo level starts a new demo, never the game-over screen.
    m_field->m_game->m_is_over = 1;
    m_field->m_game->m_is_level_complete = 0;
    Tick();
    EXPECT_NE(dynamic_cast<CStepGameDemo*>(m_field->m_game), nullptr);
    EXPECT_EQ(g_current_screen, m_field.get());

    // A key ends the demo.
    m_env.m_window.OnKeyDown('A', 0);
    EXPECT_FALSE(m_field->m_demo);
    ASSERT_NE(m_field->m_game, nullptr);
    EXPECT_EQ(m_field->m_running_kind, BattleField::kStrategy);
    EXPECT_FALSE(g_new_game_needed);
    EXPECT_EQ(m_field->m_snapshot, nullptr);
    EXPECT_EQ(SavedText(m_field->m_game), before);
    EXPECT_EQ(m_field->m_shown_score, 250);
}

TEST_F(GameScreenTest, DemoWithoutAGameAndARestartAcceptedDuringTheDemoStartAFreshGame)
{
    for (const bool game_first : {false, true}) {
        if (game_first) {
            Tick(10);
            m_field->m_params.m_score = 90;
        }
        m_field->StartDemo(true);
        Tick(5);
        if (game_first)
            g_new_game_needed = true;  // the restart confirmation accepted over the demo
        m_field->StopDemo(true);
        EXPECT_EQ(m_field->m_game, nullptr) << game_first;
        EXPECT_TRUE(g_new_game_needed) << game_first;
        Tick();
        ASSERT_NE(m_field->m_game, nullptr) << game_first;
        EXPECT_EQ(m_field->m_params.m_score, 0) << game_first;
        EXPECT_FALSE(g_new_game_needed) << game_first;
    }
}

TEST_F(GameScreenTest, ReleaseAfterTheScreenChangedIsDropped)
{
    Tick();
    m_env.m_window.OnLButtonDown(300, 300);
    ShowGameOverWnd();
    m_env.m_window.OnLButtonUp(300, 300);
    EXPECT_EQ(m_game_over.m_releases, 0);
    m_env.m_window.OnLButtonDown(300, 300);
    m_env.m_window.OnLButtonUp(300, 300);
    EXPECT_EQ(m_game_over.m_releases, 1);
    m_game_over.Close(1);
}

TEST_F(GameScreenTest, GameInPlayIsRestoredAtTheNextStartWithAutosave)
{
    Tick(40);
    m_field->m_autosave = true;
    m_field->m_params.m_score = 1234;
    const std::string before = SavedText(m_field->m_game);
    ASSERT_TRUE(m_field->SaveOptions());
    Close();
    Open();
    ASSERT_NE(m_field->m_game, nullptr);
    EXPECT_FALSE(g_new_game_needed);
    EXPECT_EQ(m_field->m_params.m_score, 1234);
    EXPECT_EQ(SavedText(m_field->m_game), before);

    // Without Autosave nothing is restored, whatever the file holds.
    m_field->m_autosave = false;
    m_field->m_options.SetString("my_treashure", before);
    ASSERT_TRUE(m_field->AGameWnd::SaveOptions());
    Close();
    Open();
    EXPECT_EQ(m_field->m_game, nullptr);
    EXPECT_TRUE(g_new_game_needed);
}

TEST_F(GameScreenTest, WhatASaveKeepsDuringTheDemoAndAfterALostLevel)
{
    m_field->m_autosave = true;
    Tick(40);
    const std::string game = SavedText(m_field->m_game);
    m_field->StartDemo(true);
    Tick(30);
    // A top-10 table cleared during the demo saves the interrupted game, not the demo.
    ASSERT_TRUE(m_field->SaveOptions());
    EXPECT_EQ(ReadFile().GetString("my_treashure", ""), game);
    m_field->StopDemo(true);

    m_field->m_game->m_is_over = 1;
    m_field->m_game->m_is_level_complete = 0;
    Tick();
    ASSERT_TRUE(m_field->m_game_over_pending);
    m_game_over.Close(1);
    ASSERT_TRUE(m_field->SaveOptions());
    OConfig file = ReadFile();
    file.GetString("my_treashure", "");
    EXPECT_TRUE(file.m_not_found) << "a lost game is never kept";
}

TEST_F(GameScreenTest, RefusedOrShortSavedGameLeavesAFreshGame)
{
    for (const std::string& saved : {std::string("All_Saved=1"),
                                     std::string("m_level=3\nAll_Saved=1\nball0={}\n"), std::string("short")}) {
        m_field->m_autosave = true;
        m_field->m_options.SetString("my_treashure", saved);
        ASSERT_TRUE(m_field->AGameWnd::SaveOptions());
        Close();
        testing::internal::CaptureStderr();
        Open();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(g_new_game_needed) << saved;
        Tick();
        ASSERT_NE(m_field->m_game, nullptr) << saved;
        EXPECT_EQ(m_field->m_params.m_level, 1) << saved;
        EXPECT_FALSE(g_new_game_needed) << saved;
    }
}

}  // namespace

namespace {

// Each difficulty reads the game parameters under its own prefix; the demo always under "easy".
TEST_F(GameScreenTest, DifficultyChoosesTheParameterPrefix)
{
    auto lists = [this](const char* prefix) {
        CSrcStorage store;
        store.m_params_text = m_field->m_params.m_params_text;
        store.ReadParameters(prefix, nullptr);
        return std::make_pair(store.waves, store.AddRows);
    };
    const char* const prefixes[] = {"easy", "medium", "hard"};
    EXPECT_NE(lists("easy"), lists("hard")) << "the data set's difficulties differ";
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        m_field->m_difficulty = difficulty;
        g_new_game_needed = true;
        Tick();
        EXPECT_EQ(std::make_pair(m_field->m_params.waves, m_field->m_params.AddRows),
                  lists(prefixes[difficulty]))
            << difficulty;
    }
    m_field->StartDemo(true);
    EXPECT_EQ(std::make_pair(m_field->m_params.waves, m_field->m_params.AddRows), lists("easy"));
}

}  // namespace

namespace {

// What the aiming line shows: its end cell and the place of every dot.
std::vector<double> LineOf(const CSight& sight)
{
    std::vector<double> v;
    int i, j;
    v.push_back(sight.LandingCell(&i, &j) ? 1 : 0);
    v.push_back(i);
    v.push_back(j);
    for (int k = 0; k < sight.PlacedDots(); ++k) {
        v.push_back(sight.m_dots[static_cast<size_t>(k)]->m_pos[0]);
        v.push_back(sight.m_dots[static_cast<size_t>(k)]->m_pos[1]);
    }
    return v;
}

}  // namespace

// The speed option changes the flight of a shot; the aiming line is redrawn for it at once,
// before the next tick, as a mouse move to the same point would draw it.
TEST_F(GameScreenTest, AimingLineFollowsTheSpeedOptionAndARestoredGame)
{
    Tick();
    ASSERT_NE(m_field->m_game, nullptr);
    m_field->m_params.m_bonus1_steps_left = 5;
    CGameField* field = nullptr;
    for (int n = 0; n < 600; ++n) {
        Tick();
        field = m_field->m_game->m_field;
        if (field && field->m_master_ball && field->m_sight)
            break;
    }
    ASSERT_TRUE(field && field->m_master_ball && field->m_sight);
    int changed = 0;
    for (int x = 20; x < 600; x += 40) {
        m_field->m_game_speed = 0;
        m_field->ApplyOptions();
        field->Aim(x, 300);
        const auto slow = LineOf(*field->m_sight);
        m_field->m_game_speed = 5;
        m_field->ApplyOptions();
        const auto held = LineOf(*field->m_sight);
        field->Aim(x, 300);
        EXPECT_EQ(held, LineOf(*field->m_sight)) << "aim " << x;
        changed += held != slow ? 1 : 0;
    }
    EXPECT_GT(changed, 0) << "some lines differ between the slowest and the fastest speed";

    // A restored game draws its line at once, towards the mouse.
    OConfig saved;
    m_field->m_game->Save(&saved);
    m_env.m_video.m_cursor_x = 150;
    m_env.m_video.m_cursor_y = 220;
    m_field->StartGame();
    std::string reason;
    ASSERT_TRUE(m_field->m_game->Load(&saved, &reason)) << reason;
    field = m_field->m_game->m_field;
    ASSERT_TRUE(field->m_master_ball && field->m_sight);
    EXPECT_EQ(field->m_sight->m_target_x, 150);
    EXPECT_EQ(field->m_sight->m_target_y, 220);
    const auto restored = LineOf(*field->m_sight);
    EXPECT_GT(field->m_sight->PlacedDots(), 1);
    field->Aim(150, 220);
    EXPECT_EQ(restored, LineOf(*field->m_sight));
}

namespace {

// Stands last in the clip list and, when asked, redraws the whole screen as the tick walk
// reaches it: the picture of the clips as the screen's own redraw finds them right after.
class RedrawProbe : public OClip {
public:
    RedrawProbe(OEngine* screen, bool redraw) : m_screen(screen), m_redraw(redraw)
    {
        AddFrame(screen_test::SolidBitmap(1, 1, 0));
        m_pos[2] = -1e9;
        m_Visible = false;
    }
    void Update(int elapsed_ms) override
    {
        OClip::Update(elapsed_ms);
        if (m_redraw)
            m_screen->RedrawAll();
    }
    OEngine* m_screen;
    bool m_redraw;
};

// The game played from a fixed seed with the probe last in the clip list, redrawing the whole
// screen at every tick when `full`: the window's picture after each tick. With `shoot`, the
// mouse moves to the next of five points and shoots every 30 ticks.
std::vector<std::vector<uint32_t>> ProbedRun(ScreenEnv& env, std::unique_ptr<BattleField>& field, bool full,
                                             bool shoot, int ticks, size_t* bubbles_seen)
{
    std::vector<std::vector<uint32_t>> images;
    field->m_redraw_mode = OEngine::kRedrawDirty;
    SeedRand(99);
    env.m_window.OnTimer(30);
    if (!field->m_game || !field->m_game->m_field) {
        ADD_FAILURE() << "the first tick starts a game";
        return images;
    }
    const CWaterControl& water = field->m_game->m_field->m_water;
    auto* probe = new RedrawProbe(field.get(), full);
    field->AddClip(probe);
    field->SortByDepth();
    static constexpr int kAimX[] = {150, 300, 450, 220, 380};
    for (int t = 0; t < ticks; ++t) {
        if (shoot && t % 30 == 0) {
            const int x = kAimX[(t / 30) % 5];
            env.m_video.m_cursor_x = x;
            env.m_video.m_cursor_y = 250;
            env.m_window.OnMouseMove(x, 250);
            env.m_window.OnLButtonDown(x, 250);
            env.m_window.OnLButtonUp(x, 250);
        }
        env.m_window.OnTimer(30);
        if (field->m_clips.back() != probe) {
            ADD_FAILURE() << "the probe is no longer last at tick " << t;
            break;
        }
        images.push_back(env.m_video.m_image);
        *bubbles_seen += water.m_bubble_list.size() + water.m_small_bubble_list.size();
    }
    return images;
}

}  // namespace

// A game at rest, its bubbles rising in both tanks: what the dirty pieces put in the window
// after each tick is what a full redraw of the same clips draws.
TEST_F(GameScreenTest, AtRestTheDirtyPiecesShowWhatAFullRedrawDraws)
{
    auto run = [&](bool full, size_t* bubbles_seen) {
        Close();
        Open();
        return ProbedRun(m_env, m_field, full, false, 200, bubbles_seen);
    };
    size_t bubbles_full = 0, bubbles_dirty = 0;
    const auto full = run(true, &bubbles_full);
    const auto dirty = run(false, &bubbles_dirty);
    ASSERT_EQ(full.size(), 200u);
    ASSERT_EQ(dirty.size(), full.size());
    EXPECT_EQ(bubbles_full, bubbles_dirty) << "both runs play the same game";
    EXPECT_GT(bubbles_dirty, 50u) << "bubbles rose through the run";
    int changed = 0;
    for (size_t t = 1; t < dirty.size(); ++t)
        changed += dirty[t] != dirty[t - 1] ? 1 : 0;
    EXPECT_GT(changed, 100) << "the picture moved on most ticks";
    screen_test::ExpectSameImagesEveryTick(full, dirty, 800);
}

// Shots flying, landing, bursting into splinters and dropping what hangs loose, the score
// counter and the aim line: the dirty pieces still show what a full redraw draws.
TEST_F(GameScreenTest, WhileShootingTheDirtyPiecesShowWhatAFullRedrawDraws)
{
    auto run = [&](bool full, int* score) {
        Close();
        Open();
        size_t bubbles = 0;
        auto images = ProbedRun(m_env, m_field, full, true, 450, &bubbles);
        *score = m_field->m_game ? m_field->m_game->m_params->m_score : -1;
        return images;
    };
    int score_full = 0, score_dirty = 0;
    const auto full = run(true, &score_full);
    const auto dirty = run(false, &score_dirty);
    ASSERT_EQ(full.size(), 450u);
    ASSERT_EQ(dirty.size(), full.size());
    EXPECT_EQ(score_full, score_dirty) << "both runs play the same game";
    EXPECT_GT(score_dirty, 0) << "shots burst balls";
    screen_test::ExpectSameImagesEveryTick(full, dirty, 800);
}
