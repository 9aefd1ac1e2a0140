// The strategy playing field: waves of misses, the colour census, the new ball, shooting and
// aiming, the sight's life, saving, and the faults that once locked or crashed it.

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/Random.h"
#include "game/field/AddRow.h"
#include "game/field/CGameField.h"
#include "game/field/CSight.h"
#include "game/shot/FlyControl.h"
#include "tests/support/FieldFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace game_test;

namespace {

class FieldTest : public ::testing::Test {
protected:
    FieldTest()
    {
        SeedRand(5);
        g_colour_lost = false;
        m_store.bonus = std::vector<int>(6, 0);  // plain balls unless a test asks otherwise
        m_store.face_prob = 0;
        m_store.waves = std::vector<int>(6, 2);
        m_store.AddRows = std::vector<int>(6, 1);
        std::fill(std::begin(m_store.m_colors), std::end(m_store.m_colors), 1);
        m_field.Reset();
    }

    // The colour flags of the grid just loaded, as a census during the level start would leave
    // them (a drop from the six flags set at construction would owe rows).
    void Census()
    {
        m_field.UpdateColours();
        m_world.m_add_row->m_status = AddRow::kIdle;
        g_colour_lost = false;
    }
    // Two ticks fill the tank and then the launcher, as at a level start.
    void FillLauncher()
    {
        Census();
        m_field.Update(30);
        m_field.Update(30);
        ASSERT_TRUE(m_field.m_master_ball);
    }
    // A shot that lands in (i, j) without bursting anything.
    void ShootInto(int i, int j)
    {
        m_field.Shoot(219, 100);
        CBall* ball = m_world.m_fly->m_master_ball;
        m_world.m_fly->m_master_ball = nullptr;
        m_world.m_fly->m_status = FlyControl::kIdle;
        ASSERT_TRUE(m_world.m_net->PutBall(ball, i, j));
    }

    FieldWorld m_world;
    CSrcStorage& m_store = m_world.m_store;
    CGameField& m_field = *m_world.m_field;
};

const std::vector<std::string> kTwoColours = {"0 0 1 1 0 0 1 1"};

}  // namespace

TEST_F(FieldTest, NextBallThenLauncherBall)
{
    m_world.Load(kTwoColours);
    Census();
    m_field.Update(30);
    ASSERT_TRUE(m_field.m_next_ball);
    EXPECT_FALSE(m_field.m_master_ball);
    EXPECT_EQ(m_field.m_next_ball->m_clp->m_pos[0], 720);
    CBall* first = m_field.m_next_ball;
    m_field.Update(30);
    EXPECT_EQ(m_field.m_master_ball, first);
    EXPECT_EQ(first->m_clp->m_pos[0], m_field.LauncherX());
    EXPECT_EQ(first->m_clp->m_pos[1], 530);
    // Only colours in play are dealt.
    EXPECT_LT(m_field.m_next_ball->m_color, 2);
    EXPECT_LT(first->m_color, 2);
}

TEST_F(FieldTest, MissesCountAgainstShrinkingWaves)
{
    // waves 2: the first miss brings rows (the step starts at 0); then 2 misses, then 1, then
    // the cycle restarts at 2 + 1.
    m_world.Load(kTwoColours);
    FillLauncher();
    struct After {
        int wave, step;
        bool rows;
    };
    const After expected[] = {{1, 1, true}, {1, 0, false}, {0, 0, true},
                              {2, 2, true}, {2, 1, false}, {2, 0, false}};
    int column = 0;
    for (const After& e : expected) {
        ShootInto(column % 8, 2 + column / 8);
        ++column;
        m_field.Update(30);
        SCOPED_TRACE(column);
        EXPECT_EQ(m_field.m_current_wave, e.wave);
        EXPECT_EQ(m_field.m_current_step, e.step);
        EXPECT_EQ(m_field.IsAddingRows(), e.rows);
        EXPECT_EQ(m_field.m_water.m_shown_steps, e.step);
        if (e.rows) {
            // The rows count as no miss: the sentinel holds until the next shot.
            EXPECT_EQ(m_field.m_balls_before_shoot, CGameField::kNoMiss);
            m_world.m_add_row->m_status = AddRow::kIdle;
            m_field.Update(30);
            EXPECT_EQ(m_field.m_current_step, e.step);
        }
        ASSERT_TRUE(m_field.m_master_ball);
    }
}

TEST_F(FieldTest, BurstOrStoneIsNoMiss)
{
    m_world.Load(kTwoColours);
    FillLauncher();
    const int step = m_field.m_current_step;
    m_field.Shoot(219, 100);
    CBall::DeleteWithClip(m_world.m_fly->m_master_ball);  // it burst: no more balls than before
    m_world.m_fly->m_master_ball = nullptr;
    m_world.m_fly->m_status = FlyControl::kIdle;
    m_field.Update(30);
    EXPECT_EQ(m_field.m_current_step, step);
    EXPECT_FALSE(m_field.IsAddingRows());

    m_field.Shoot(219, 100);
    CBall* stone = m_world.MakeBall("S");  // a stone that stays is not counted either
    CBall::DeleteWithClip(m_world.m_fly->m_master_ball);
    m_world.m_fly->m_master_ball = nullptr;
    m_world.m_fly->m_status = FlyControl::kIdle;
    m_world.m_net->PutBall(stone, 3, 2);
    m_field.Update(30);
    EXPECT_EQ(m_field.m_current_step, step);
}

TEST_F(FieldTest, CensusCountsGridAndWaitingBalls)
{
    struct Case {
        std::vector<std::string> grid;
        const char* next;  // the next ball; the launcher ball stays empty
        std::vector<int> flags;
        bool present;
    };
    const Case cases[] = {
        {{"0 1 2"}, nullptr, {1, 1, 1, 0, 0, 0}, true},
        {{"0 J3"}, nullptr, {1, 0, 0, 0, 0, 0}, true},   // a joker in the grid counts for no colour
        {{"0"}, "J3", {1, 0, 0, 1, 0, 0}, true},         // a waiting joker counts for its colour
        {{"0"}, "F", {1, 0, 0, 0, 0, 0}, true},          // the fireball does not
        {{"S J2"}, "4", {0, 0, 0, 0, 1, 0}, false},      // nothing coloured left in the grid
        {{"B5 D2"}, nullptr, {0, 0, 1, 0, 0, 1}, true},  // bonus balls count for their colour
    };
    for (const Case& c : cases) {
        m_world.Load(c.grid);
        m_field.RemoveBalls();
        if (c.next)
            m_field.AdvanceBalls(m_world.MakeBall(c.next));
        std::fill(std::begin(m_store.m_colors), std::end(m_store.m_colors), 1);
        const bool present = m_field.UpdateColours();
        std::vector<int> flags(std::begin(m_store.m_colors), std::end(m_store.m_colors));
        SCOPED_TRACE(c.grid[0]);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(present, c.present);
        EXPECT_EQ(m_field.ColourInGrid(), c.present);
        m_world.m_add_row->m_status = AddRow::kIdle;
    }
}

TEST_F(FieldTest, LostColourBringsRows)
{
    m_world.Load({"0 1 2"});
    Census();  // three colours
    m_field.UpdateColours();
    EXPECT_FALSE(m_field.IsAddingRows());
    m_world.Load({"0 1"});
    m_store.AddRows = {1, 3, 1, 1, 1, 1};
    m_field.UpdateColours();
    EXPECT_EQ(m_world.m_add_row->m_count, 3);  // the entry for the two colours left
    EXPECT_EQ(m_field.m_balls_before_shoot, CGameField::kNoMiss);
    EXPECT_FALSE(g_colour_lost);

    // While a shot flies the rows are owed, and come with the next census.
    m_world.m_add_row->m_status = AddRow::kIdle;
    m_world.m_fly->m_status = FlyControl::kFlying;
    m_world.Load({"0"});
    m_field.UpdateColours();
    EXPECT_TRUE(g_colour_lost);
    EXPECT_FALSE(m_field.IsAddingRows());
    m_world.m_fly->m_status = FlyControl::kIdle;
    m_field.UpdateColours();
    EXPECT_TRUE(m_field.IsAddingRows());
    EXPECT_FALSE(g_colour_lost);
}

TEST_F(FieldTest, NoColourLeftLocksNothing)
{
    // The last coloured group burst while a joker and a stone still hang, and the next ball is
    // coloured. The colour flags keep the waiting ball's colour, so a test on them never ended
    // the level, and no ball, miss or row ever came: the level locked. The grid census says no
    // coloured ball is left (ColourInGrid()), and the level controller, counting the grid
    // itself, completes the level.
    m_world.Load({"J2 S"});
    m_field.AdvanceBalls(m_world.MakeBall("4"));
    // Colour 4 was the only one in play before the burst: its count does not drop, so no row
    // is owed either.
    std::fill(std::begin(m_store.m_colors), std::end(m_store.m_colors), 0);
    m_store.m_colors[4] = 1;
    m_field.m_balls_before_shoot = 5;  // the shot burst a group: no miss
    const int step = m_field.m_current_step;
    CBall* next = m_field.m_next_ball;
    m_field.Update(30);
    EXPECT_FALSE(m_field.ColourInGrid());
    EXPECT_EQ(m_field.CountColours(), 1);
    EXPECT_FALSE(m_field.m_master_ball);
    EXPECT_EQ(m_field.m_next_ball, next);
    EXPECT_EQ(m_field.m_current_step, step);
    EXPECT_FALSE(m_field.IsAddingRows());
}

TEST_F(FieldTest, NoColourAtAllReadsNoEntry)
{
    // Only a joker and a stone anywhere: CountColours() - 1 was -1 for the miss and for a
    // stale lost colour. Now no miss is counted and no rows are started.
    m_world.Load({"J2 S"});
    g_colour_lost = true;
    m_field.m_balls_before_shoot = 0;
    m_field.Update(30);
    EXPECT_EQ(m_field.CountColours(), 0);
    EXPECT_FALSE(m_field.IsAddingRows());
    EXPECT_EQ(m_field.m_current_step, 0);
    EXPECT_EQ(m_field.RandomAbsentColour(), -1);
    m_world.m_add_row->Start(2);  // nothing to draw new balls from: refused
    EXPECT_FALSE(m_field.IsAddingRows());
}

TEST_F(FieldTest, BonusDrawIntoKindFourteenMakesAPlainBall)
{
    m_world.Load(kTwoColours);
    m_store.bonus = std::vector<int>(6, 100);
    for (auto& w : m_store.m_bonus_weights)
        w.clear();
    m_store.m_bonus_weights[13] = std::vector<int>(6, 5);
    FillLauncher();
    EXPECT_LT(m_field.m_master_ball->m_color, 100);
    EXPECT_LT(m_field.m_next_ball->m_color, 100);
    // And with every weight missing.
    m_store.m_bonus_weights[13].clear();
    CBall* ball = m_field.MakeDrawnBall(BonusDrawVariant::kField, 1);
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball->m_color, 1);
    CBall::DeleteWithClip(ball);
}

TEST_F(FieldTest, JokerRuleLooksAtTheGrid)
{
    // Colours 0 and 1 in play; the joker range is the only weight.
    for (auto& w : m_store.m_bonus_weights)
        w.clear();
    m_store.m_bonus_weights[kKindJoker - 1] = std::vector<int>(6, 1);
    m_store.bonus = std::vector<int>(6, 100);
    std::fill(std::begin(m_store.m_colors), std::end(m_store.m_colors), 0);
    m_store.m_colors[0] = m_store.m_colors[1] = 1;
    m_world.Load({"0 1"});
    CBall* joker = m_field.MakeDrawnBall(BonusDrawVariant::kField, 0);
    EXPECT_EQ(joker->Kind(), kKindJoker);
    EXPECT_GE(joker->Colour(), 2);  // a colour out of play
    CBall::DeleteWithClip(joker);
    // A grid ball of every absent colour: a plain ball of the drawn colour instead.
    m_world.Load({"0 1 J2 J3 J4 J5"});
    CBall* plain = m_field.MakeDrawnBall(BonusDrawVariant::kField, 1);
    EXPECT_EQ(plain->m_color, 1);
    CBall::DeleteWithClip(plain);
    // All six in play: the joker's range makes a fireball.
    std::fill(std::begin(m_store.m_colors), std::end(m_store.m_colors), 1);
    CBall* fire = m_field.MakeDrawnBall(BonusDrawVariant::kField, 1);
    EXPECT_EQ(fire->m_color, kFireballCode);
    CBall::DeleteWithClip(fire);
}

TEST_F(FieldTest, FaceCycleGrowsAndShuffles)
{
    m_store.face_prob = 100;
    m_store.m_faces_step = {2, 1, 1, 1};
    std::vector<int> most;
    for (int k = 0; k < 5; ++k) {
        m_field.ChooseFace();
        most.push_back(m_field.m_smile_count);
    }
    // The faces on offer grow from one to four, then start again at one.
    EXPECT_EQ(most, (std::vector<int>{1, 2, 3, 4, 1}));
    std::vector<int> steps = m_store.m_faces_step;
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 2}));  // shuffled, the same lengths
    m_store.face_prob = 0;
    EXPECT_EQ(m_field.ChooseFace(), 0);
}

TEST_F(FieldTest, ShootAndAimClampLowTargets)
{
    m_world.Load(kTwoColours);
    FillLauncher();
    CBall* ball = m_field.m_master_ball;
    const double cx = ball->m_clp->m_pos[0] + kCell / 2.0;
    const double cy = 530 + kCell / 2.0;
    m_store.m_bonus1_steps_left = 3;
    m_field.Update(30);  // no: the launcher is full, so the sight comes with the next census
    m_field.m_sight = new CSight(m_store.m_sight_dot_clip, &m_store, m_world.m_net);
    // The sight keeps the mouse point and draws the shot a click there makes: raised to the
    // ball's top - 10, as the shot is.
    m_field.Aim(400, 590);
    EXPECT_EQ(m_field.m_sight->m_target_x, 400);
    EXPECT_EQ(m_field.m_sight->m_target_y, 590);
    ASSERT_GT(m_field.m_sight->PlacedDots(), 2);
    const OClip* d0 = m_field.m_sight->m_dots[0];
    const OClip* d1 = m_field.m_sight->m_dots[1];
    EXPECT_NEAR((d1->m_pos[1] - d0->m_pos[1]) / (d1->m_pos[0] - d0->m_pos[0]), (520 - cy) / (400 - cx), 1e-9);
    // A shot below the ball's top - 10 flies at that height.
    m_field.Shoot(400, 590);
    const double vx = ball->m_clp->m_vel[0], vy = ball->m_clp->m_vel[1];
    EXPECT_NEAR(std::hypot(vx, vy), m_store.speed * m_store.m_k_speed, 1e-9);
    EXPECT_NEAR(vy / vx, (520 - cy) / (400 - cx), 1e-9);
    EXPECT_TRUE(ball->m_clp->m_subpixel);
    EXPECT_EQ(m_world.m_fly->m_master_ball, ball);
    EXPECT_FALSE(m_field.m_master_ball);
}

TEST_F(FieldTest, SightServesOneMoreShotAfterItsCounter)
{
    m_world.Load(kTwoColours);
    m_store.m_bonus1_steps_left = 2;
    int shots_with_sight = 0;
    for (int shot = 0; shot < 6; ++shot) {
        if (!m_field.m_master_ball)
            FillLauncher();
        m_field.Update(30);
        if (m_field.m_sight)
            ++shots_with_sight;
        ShootInto(shot, 3);
        m_field.Update(30);
        m_world.m_add_row->m_status = AddRow::kIdle;
        m_field.Update(30);
    }
    EXPECT_EQ(shots_with_sight, 3);
    EXPECT_FALSE(m_field.m_sight);
}

TEST_F(FieldTest, MultipliersLastTheirShots)
{
    m_world.Load(kTwoColours);
    FillLauncher();
    m_store.m_kscore = 4;
    m_store.m_bonus8_steps_left = 2;
    ShootInto(0, 3);
    EXPECT_EQ(m_store.m_kscore, 4);
    m_field.Update(30);
    m_world.m_add_row->m_status = AddRow::kIdle;
    m_field.Update(30);
    ShootInto(1, 3);
    EXPECT_EQ(m_store.m_kscore, 1);
    EXPECT_EQ(m_store.m_bonus8_steps_left, 0);
}

TEST_F(FieldTest, IdleAnimationWithNothingToAnimate)
{
    // No face or bonus ball in the grid: the draw among no candidates once divided by zero.
    m_world.Load(kTwoColours);
    m_store.m_probability_animation = 100;
    m_store.m_timer_before_animation = 0;
    m_field.m_anim_timer = -1;
    m_field.Update(30);
    EXPECT_EQ(m_field.m_anim_timer, 0);
}

TEST_F(FieldTest, SaveLoadRoundTrip)
{
    m_world.Load({"0 1a V2 B3 S F", " J4 P5 D0 Q1 L2 C3"});
    FillLauncher();
    m_field.m_current_wave = 3;
    m_field.m_current_step = 1;
    m_store.m_bonus7_steps_left = 2;
    OConfig saved;
    m_field.Save(&saved);
    const std::string text = saved.ToText();

    g_colour_lost = true;
    FieldWorld other;
    OConfig loaded;
    loaded.LoadFromString(text);
    other.m_field->Load(&loaded);
    EXPECT_FALSE(g_colour_lost);
    EXPECT_EQ(other.Picture(), m_world.Picture());
    OConfig again;
    other.m_field->Save(&again);
    EXPECT_EQ(again.ToText(), text);
    EXPECT_EQ(other.m_field->m_water.m_shown_steps, 1);
}

TEST_F(FieldTest, ShotLandsBurstsAndTheNextBallMovesUp)
{
    // The whole road of a shot through the real flight, burst and fall controls.
    m_world.Load({"0 0 . 1 1 2 2 3", " . . . . . . 3 0"});
    Census();
    m_field.AdvanceBalls(m_world.MakeBall("0"));
    m_field.AdvanceBalls(m_world.MakeBall("2"));
    ASSERT_EQ(m_field.m_master_ball->m_color, 0);
    m_store.m_score = 0;
    m_store.m_level = 1;
    // At the top of cell (2,0): x 12 + 2 * 46 + 23.
    m_field.Shoot(127, 30);
    for (int tick = 0; tick < 200 && (m_world.m_fly->m_status || !m_field.m_master_ball); ++tick) {
        m_world.Tick();
        m_field.Update(30);
    }
    m_world.Settle();
    EXPECT_EQ(m_world.Picture(), Canon({". . . 1 1 2 2 3", " . . . . . . 3 0"}));
    EXPECT_EQ(m_store.m_score, 9);
    ASSERT_TRUE(m_field.m_master_ball);
    EXPECT_EQ(m_field.m_master_ball->m_color, 2);  // the next ball moved onto the launcher
    EXPECT_EQ(m_field.m_current_step, 0);          // a burst is no miss
}

TEST_F(FieldTest, FusesBurnOnlyWhileALauncherBallWaits)
{
    m_store.m_fusing_time = 30;             // out at the second fuse tick
    m_world.Load({"B1! B2! 3 3 3 3 1 2"});  // every colour stays in play: no rows come
    Census();
    auto burning = [&] { return static_cast<int>(m_world.m_explode->m_armed_bombs.size()); };
    for (int k = 0; k < 2; ++k)
        m_world.m_explode->m_armed_bombs.push_back(m_world.m_net->GetBall(k, 0));
    // No launcher ball: the fuses wait.
    for (int tick = 0; tick < 5; ++tick)
        m_world.m_explode->Update(30);
    EXPECT_EQ(burning(), 2);
    // Rows being added: they wait too.
    m_field.AdvanceBalls(m_world.MakeBall("3"));
    m_field.AdvanceBalls(m_world.MakeBall("3"));
    m_world.m_add_row->m_status = AddRow::kShifting;
    for (int tick = 0; tick < 5; ++tick)
        m_world.m_explode->Update(30);
    EXPECT_EQ(burning(), 2);
    m_world.m_add_row->m_status = AddRow::kIdle;
    // Now they burn, and at most one bomb bursts in a tick.
    m_world.m_explode->Update(30);
    EXPECT_EQ(burning(), 2);
    for (int tick = 0; tick < 10 && burning() > 0; ++tick) {
        const int before = burning();
        m_world.Tick();
        EXPECT_GE(burning(), before - 1);
    }
    EXPECT_EQ(burning(), 0);
    EXPECT_EQ(m_world.Picture(), Canon({". . . 3 3 3 1 2"}));
}
