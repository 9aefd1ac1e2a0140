// The level controller: the level start runs alone, the tick's endings (a cleared grid wins over
// a ball in the bottom row; a loss plays the end animation before the level is over), rows being
// added hold back both the loss and the shot, and a level left with only jokers and stones is won.

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/field/AddRow.h"
#include "game/grid/CBall.h"
#include "game/level/CEndGame.h"
#include "game/field/CGameField.h"
#include "game/grid/CGameNet.h"
#include "game/level/CNewGame.h"
#include "game/level/CStepGame.h"
#include "game/level/CTimeGame.h"
#include "game/shot/ExplodeControl.h"
#include "game/shot/FallControl.h"
#include "game/shot/FlyControl.h"
#include "tests/support/GameFixtures.h"

#include <gtest/gtest.h>

#include <memory>

using game_test::GameEnv;

namespace {

class LevelController : public ::testing::Test {
protected:
    void SetUp() override { SeedRand(5); }

    // A strategy level past its level start.
    std::unique_ptr<CGame> Started(bool keep_progress = false)
    {
        auto game = std::make_unique<CStepGame>(m_env.m_engine.get(), &m_env.m_store, "easy", keep_progress);
        for (int t = 0; t < 1000 && game->m_new_game; ++t)
            game->Update(30);
        EXPECT_EQ(game->m_new_game, nullptr);
        return game;
    }
    // Replaces the level's grid by the picture (balls made on the level's own grid).
    void Fill(CGame& game, const std::vector<std::string>& rows)
    {
        game.m_net->DeleteAll();
        m_env.Load(rows);
        for (int i = 0; i < m_env.m_net->m_width; ++i)
            for (int j = 0; j < m_env.m_net->m_height; ++j)
                if (CBall* b = m_env.m_net->GetBall(i, j)) {
                    m_env.m_net->RemoveBall(i, j);
                    b->m_net = game.m_net;
                    game.m_net->PutBall(b, i, j);
                }
    }
    std::vector<std::string> BottomRow(const std::string& cell)
    {
        std::vector<std::string> rows(static_cast<size_t>(game_test::kRows), "");
        rows.back() = cell;
        return rows;
    }

    GameEnv m_env;
};

}  // namespace

TEST_F(LevelController, TheLevelStartRunsAlone)
{
    CStepGame game(m_env.m_engine.get(), &m_env.m_store, "easy", false);
    ASSERT_NE(game.m_new_game, nullptr);
    // Label phase and fill: no launcher ball is made while the sequence runs.
    int ticks = 0;
    while (game.m_new_game && ticks < 1000) {
        EXPECT_EQ(game.m_field->m_master_ball, nullptr);
        EXPECT_EQ(game.m_field->m_next_ball, nullptr);
        game.Update(30);
        ++ticks;
    }
    ASSERT_EQ(game.m_new_game, nullptr);
    EXPECT_GT(game.m_net->CountBalls(), 0);
    // Two ticks later the tank and then the launcher are filled.
    game.Update(30);
    game.Update(30);
    EXPECT_NE(game.m_field->m_master_ball, nullptr);
    EXPECT_NE(game.m_field->m_next_ball, nullptr);
}

TEST_F(LevelController, AClearedGridWinsOverABallInTheBottomRow)
{
    auto game = Started();
    m_env.m_store.m_level = 4;
    Fill(*game, BottomRow("S"));
    game->Update(30);
    EXPECT_EQ(game->m_is_over, 1);
    EXPECT_EQ(game->m_is_level_complete, 1);
    EXPECT_EQ(m_env.m_store.m_level, 5);
    EXPECT_EQ(game->m_end_game, nullptr);
}

TEST_F(LevelController, ALossPlaysTheEndAnimationBeforeTheLevelIsOver)
{
    auto game = Started();
    Fill(*game, BottomRow("1 2"));
    const int level = m_env.m_store.m_level;
    game->Update(30);
    // Lost this tick, but the screen learns of it only when the animation has run.
    EXPECT_EQ(game->m_is_over, 0);
    ASSERT_NE(game->m_end_game, nullptr);
    EXPECT_EQ(game->m_field->m_master_ball, nullptr);
    EXPECT_EQ(game->m_field->m_next_ball, nullptr);
    int ticks = 0;
    while (game->m_end_game->m_phase == CEndGame::kBursting && ticks++ < 500) {
        game->OnClick(300, 300);  // ignored while balls burst
        game->Update(30);
        ASSERT_NE(game->m_end_game, nullptr);
        EXPECT_EQ(game->m_is_over, 0);
    }
    EXPECT_EQ(game->m_net->CountBalls(), 0);
    game->Update(30);
    EXPECT_EQ(game->m_is_over, 0);
    game->OnClick(300, 300);
    game->Update(30);
    EXPECT_EQ(game->m_is_over, 1);
    EXPECT_EQ(game->m_is_level_complete, 0);
    EXPECT_EQ(game->m_end_game, nullptr);
    EXPECT_EQ(m_env.m_store.m_level, level);
}

TEST_F(LevelController, RowsBeingAddedHoldBackTheLossAndTheShot)
{
    auto game = Started();
    game->Update(30);
    game->Update(30);
    ASSERT_NE(game->m_field->m_master_ball, nullptr);
    // A column hanging from the top down into the bottom row: it does not fall when the rows
    // have been added.
    std::vector<std::string> column;
    for (int j = 0; j < game_test::kRows; ++j)
        column.push_back(std::to_string(j % 2 + 1));
    Fill(*game, column);
    game->m_add_row->Start(1);
    ASSERT_NE(game->m_add_row->m_status, AddRow::kIdle);
    game->OnClick(200, 100);
    EXPECT_EQ(game->m_fly_control->m_status, FlyControl::kIdle);
    int ticks = 0;
    while (game->m_add_row->m_status != AddRow::kIdle && ticks++ < 500) {
        game->Update(30);
        if (game->m_add_row->m_status != AddRow::kIdle) {
            EXPECT_EQ(game->m_end_game, nullptr);
        }
    }
    // Idle again with the bottom row taken: lost.
    game->Update(30);
    EXPECT_NE(game->m_end_game, nullptr);
}

TEST_F(LevelController, OnlyJokersAndStonesLeftWinsTheLevel)
{
    auto game = Started();
    game->Update(30);
    game->Update(30);
    ASSERT_NE(game->m_field->m_next_ball, nullptr);
    // The waiting balls keep colours in play, but the grid holds none: no new ball could come.
    Fill(*game, {"J2 S J4"});
    int ticks = 0;
    while (!game->m_is_over && ticks++ < 100)
        game->Update(30);
    EXPECT_EQ(game->m_is_over, 1);
    EXPECT_EQ(game->m_is_level_complete, 1);
}

TEST_F(LevelController, ScoreAndLevelCarryOverOnlyWithProgress)
{
    {
        auto game = Started();
        m_env.m_store.m_score = 500;
        m_env.m_store.m_level = 3;
    }
    {
        CStepGame next(m_env.m_engine.get(), &m_env.m_store, "easy", true);
        EXPECT_EQ(m_env.m_store.m_score, 500);
        EXPECT_EQ(m_env.m_store.m_level, 3);
        EXPECT_EQ(m_env.m_store.m_kscore, 1);
    }
    CTimeGame fresh(m_env.m_engine.get(), &m_env.m_store, "easy", false);
    EXPECT_EQ(m_env.m_store.m_score, 0);
    EXPECT_EQ(m_env.m_store.m_level, 1);
}

TEST_F(LevelController, ALoadRefusedLeavesTheFreshLevel)
{
    auto game = Started();
    game->Update(30);
    game->Update(30);
    OConfig before;
    game->Save(&before);
    OConfig damaged;
    game->Save(&damaged);
    damaged.SetInt("m_smile_count", 0);
    std::string why;
    EXPECT_FALSE(game->Load(&damaged, &why));
    EXPECT_EQ(why.rfind("m_smile_count:", 0), 0u) << why;
    OConfig after;
    game->Save(&after);
    EXPECT_EQ(after.ToText(), before.ToText());
}

TEST_F(LevelController, ALevelOfStonesEndsOnceTheLastFallingBallHasLandedAndScored)
{
    auto game = Started();
    Fill(*game, {"S", "", "1"});
    game->m_fall_control->StartFall();
    ASSERT_EQ(game->m_fall_control->m_falling.size(), 1u);
    ASSERT_EQ(game->m_net->CountBalls(), 0);
    const int score = m_env.m_store.m_score;
    int ticks = 0;
    while (game->m_fall_control->m_status != FallControl::kIdle && ticks++ < 500) {
        game->Update(30);
        m_env.m_engine->Tick(30);
        if (game->m_fall_control->m_status != FallControl::kIdle) {
            EXPECT_EQ(game->m_is_over, 0);
        }
    }
    game->Update(30);
    EXPECT_EQ(game->m_is_over, 1);
    EXPECT_EQ(game->m_is_level_complete, 1);
    EXPECT_EQ(m_env.m_store.m_score, score + m_env.m_store.m_level - 1 + 3);
}

TEST_F(LevelController, ShowHidesAndShowsTheWholeLevel)
{
    auto game = Started();
    game->Update(30);
    game->Update(30);
    ASSERT_NE(game->m_field->m_master_ball, nullptr);
    auto all_visible = [&](bool visible) {
        bool same = game->m_field->m_master_ball->m_clp->m_Visible == visible &&
                    game->m_field->m_next_ball->m_clp->m_Visible == visible;
        for (int i = 0; i < game->m_net->m_width; ++i)
            for (int j = 0; j < game->m_net->m_height; ++j)
                if (const CBall* b = game->m_net->GetBall(i, j))
                    same = same && b->m_clp->m_Visible == visible;
        return same;
    };
    game->Show(false);
    EXPECT_TRUE(all_visible(false));
    game->Show(true);
    EXPECT_TRUE(all_visible(true));
}
