// The arcade field counts time instead of misses: a step once strictly more than a step's time
// has passed, the rest dropped; no step while a shot flies or rows are being added, and none
// made up afterwards; shots do not touch the timed bonuses.

#include "engine/OSound.h"
#include "engine/Random.h"
#include "game/field/AddRow.h"
#include "game/grid/CBall.h"
#include "game/field/CGameField.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSoundStorage.h"
#include "game/store/CSrcStorage.h"
#include "game/level/CTimeGame.h"
#include "game/field/CTimeGameField.h"
#include "game/shot/FlyControl.h"
#include "platform/fake/FakeAudio.h"
#include "tests/support/GameFixtures.h"

#include <gtest/gtest.h>

#include <memory>

using game_test::GameEnv;

namespace {

constexpr int kCounter = 1000;

class ArcadeField : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedRand(9);
        m_game = std::make_unique<CTimeGame>(m_env.m_engine.get(), &m_env.m_store, "easy", false);
        for (int t = 0; t < 1000 && m_game->m_new_game; ++t)
            m_game->Update(30);
        m_field = static_cast<CTimeGameField*>(m_game->m_field);
        // Far from the end of the wave, so that no step brings rows; the double-score counter
        // counts the steps.
        m_field->m_current_step = 100000;
        m_env.m_store.m_bonus7_steps_left = kCounter;
        m_field->m_elapsed = 0;
    }
    int Steps() const { return kCounter - m_env.m_store.m_bonus7_steps_left; }

    GameEnv m_env;
    std::unique_ptr<CTimeGame> m_game;
    CTimeGameField* m_field = nullptr;
};

}  // namespace

TEST_F(ArcadeField, ElapsedTimeToSteps)
{
    const struct {
        int step_ms, tick_ms, ticks, steps;
    } cases[] = {
        {90, 30, 3, 0},  // exactly one step's time is not yet a step
        {90, 30, 4, 1},
        {90, 30, 12, 3},
        {100, 30, 12, 3},
        {120, 30, 12, 2},
        {9000, 30, 300, 0},
        {9000, 30, 301, 1},
        {100, 70, 5, 2},  // 140 ms make one step, and the 40 beyond it
                          // are dropped
        {0, 30, 5, 5},
        {50, 100, 3, 3},
    };
    for (const auto& c : cases) {
        m_env.m_store.m_time_on_step = c.step_ms;
        m_env.m_store.m_bonus7_steps_left = kCounter;
        m_field->m_elapsed = 0;
        for (int t = 0; t < c.ticks; ++t)
            m_field->Update(c.tick_ms);
        EXPECT_EQ(Steps(), c.steps) << c.step_ms << " ms steps, " << c.ticks << " ticks of " << c.tick_ms;
    }
}

TEST_F(ArcadeField, AStepWaitsForTheShotAndTheRowsAndIsNotMadeUp)
{
    m_env.m_store.m_time_on_step = 90;
    m_game->m_fly_control->m_status = FlyControl::kFlying;
    for (int t = 0; t < 10; ++t)
        m_field->Update(30);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(m_field->m_elapsed, 300);
    m_game->m_fly_control->m_status = FlyControl::kIdle;
    m_field->Update(30);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(m_field->m_elapsed, 0);
    for (int t = 0; t < 3; ++t)
        m_field->Update(30);
    EXPECT_EQ(Steps(), 1);

    m_game->m_add_row->m_status = AddRow::kShifting;
    for (int t = 0; t < 10; ++t)
        m_field->Update(30);
    EXPECT_EQ(Steps(), 1);
    m_game->m_add_row->m_status = AddRow::kIdle;
    m_field->Update(30);
    EXPECT_EQ(Steps(), 2);
}

TEST_F(ArcadeField, ShotsLeaveTheTimedBonusesAlone)
{
    m_game->Update(30);
    m_game->Update(30);
    ASSERT_NE(m_field->m_master_ball, nullptr);
    m_env.m_store.m_bonus1_steps_left = 3;
    m_env.m_store.m_bonus8_steps_left = 2;
    m_field->Shoot(200, 100);
    EXPECT_EQ(m_field->m_master_ball, nullptr);
    EXPECT_EQ(m_game->m_fly_control->m_status, FlyControl::kFlying);
    EXPECT_EQ(m_env.m_store.m_bonus1_steps_left, 3);
    EXPECT_EQ(m_env.m_store.m_bonus7_steps_left, kCounter);
    EXPECT_EQ(m_env.m_store.m_bonus8_steps_left, 2);
}

TEST_F(ArcadeField, TheFirstStepOfALevelBringsRows)
{
    auto game = std::make_unique<CTimeGame>(m_env.m_engine.get(), &m_env.m_store, "easy", false);
    for (int t = 0; t < 1000 && game->m_new_game; ++t)
        game->Update(30);
    m_env.m_store.m_time_on_step = 60;
    int ticks = 0;
    while (game->m_add_row->m_status == AddRow::kIdle && ticks++ < 10)
        game->Update(30);
    EXPECT_EQ(ticks, 3);
}

TEST_F(ArcadeField, IdleAnimationsAreSilent)
{
    m_field->Update(30);
    m_field->Update(30);
    ASSERT_NE(m_field->m_master_ball, nullptr);
    CBall* face = m_env.MakeBall("1a");
    face->m_net = m_game->m_net;
    ASSERT_TRUE(m_game->m_net->PutBall(face, 7, 8));
    FakeAudio audio;
    OSound sound(audio);
    CSoundStorage chooser(sound, "/nonexistent/");
    for (auto& group : chooser.m_group_sounds)
        group[7] = {88};  // the idle and hover sound
    m_env.m_store.m_sound_storage = &chooser;
    m_env.m_store.m_probability_animation = 100;

    m_env.m_store.m_sound_cooldown = -1;
    m_field->m_anim_timer = -1;
    m_field->Update(0);
    EXPECT_EQ(m_field->m_anim_timer, m_env.m_store.m_timer_before_animation);
    EXPECT_TRUE(chooser.m_queue.empty());
    // The strategy field's tick, on the same field, asks for it.
    m_field->m_anim_timer = -1;
    m_field->CGameField::Update(0);
    EXPECT_EQ(chooser.m_queue, std::vector<int>{88});

    m_env.m_store.m_sound_storage = nullptr;
}
