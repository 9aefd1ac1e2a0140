// The water-tank panel, the next-colour indicator and the launcher ball's movement.

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/field/CMoveMasterBall.h"
#include "game/field/CNextControl.h"
#include "game/grid/CSimpleBall.h"
#include "game/field/CWaterControl.h"
#include "tests/support/FieldFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace game_test;

namespace {

// Calls the tank, the indicator and the ball mover one tick at a time, with no engine running, and
// compares clip positions and frames with fixed numbers. PanelTest puts the field templates into
// the store before each test and frees them afterwards; the controls are locals of the test
// bodies, so they are gone by then. Settings such as m_water_count_step are written to the store
// before the control that uses them is built. MoverTest adds the speeds and the pause for the
// launcher ball.
class PanelTest : public ::testing::Test {
protected:
    PanelTest() { AddFieldTemplates(m_env.m_store); }
    ~PanelTest() override { FreeFieldTemplates(m_env.m_store); }

    GameEnv m_env;
    // Bound to a member of m_env, so it has to stay declared after m_env.
    CSrcStorage& m_store = m_env.m_store;
};

// The tank keeps all its segments built and hides those above the level, so visibility is counted,
// not the size of the array.
int VisibleSegments(const CWaterControl& water)
{
    int n = 0;
    for (const OClip* s : water.m_segments)
        n += s->m_Visible ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(PanelTest, TankIsBuiltAtItsPlaces)
{
    CWaterControl water(&m_store);
    // Segments are stacked upwards 6 pixels apart: segment 0 at 520, segment 10 at 520 - 60 = 460.
    for (int i = 0; i < CWaterControl::kSegments; ++i) {
        EXPECT_EQ(water.m_segments[i]->m_pos[0], 706);
        EXPECT_EQ(water.m_segments[i]->m_pos[1], 520 - 6 * i);
        EXPECT_EQ(water.m_segments[i]->m_pos[2], -1.0);
    }
    // A fresh tank has its cap at 516 - 6 * 12 = 444, where twelve segments would put it.
    EXPECT_EQ(water.m_cap->m_pos[1], 444);
    for (int i = 0; i < CWaterControl::kSmallSegments; ++i) {
        EXPECT_EQ(water.m_small_segments[i]->m_pos[0], 609);
        EXPECT_EQ(water.m_small_segments[i]->m_pos[1], 400 - 6 * i);
    }
    EXPECT_EQ(water.m_small_cap->m_pos[1], 360);
}

// The gauge shows step times level segments, and the surface lies at 516 - 6 * segments: step 2 at
// level 3 gives 6 segments and 516 - 36 = 480.
TEST_F(PanelTest, GaugeShowsSegmentsPerStep)
{
    struct Case {
        int count_step, level;
        int segments;  // visible afterwards
        double surface;
    };
    // Each case starts from a fresh tank at level 1 (one step shown).
    const Case cases[] = {
        {2, 0, 0, 516},   {2, 3, 6, 480},
        {2, 5, 10, 456},  {2, 6, 2, 504},  // 12 segments are never shown: the gauge stays
        {3, 3, 9, 462},   {3, 4, 3, 498},
        {1, 11, 11, 450}, {1, 12, 1, 510},
    };
    for (const Case& c : cases) {
        m_store.m_water_count_step = c.count_step;
        CWaterControl water(&m_store);
        // Level 1 gives a refused level something known to stay at. With step 3, level 4 would
        // need 12 segments, so the 3 of level 1 remain and the surface stays at 516 - 18 = 498.
        water.SetLevel(1);
        water.SetLevel(c.level);
        SCOPED_TRACE(testing::Message() << "step " << c.count_step << " level " << c.level);
        EXPECT_EQ(VisibleSegments(water), c.segments);
        EXPECT_EQ(water.GetSurfaceY(), c.surface);
        // The cap must move together with the surface, also when the level is refused.
        EXPECT_EQ(water.m_cap->m_pos[1], c.surface);
    }
}

TEST_F(PanelTest, NextBallBobsBetweenZeroAndSevenPixels)
{
    m_store.m_water_count_step = 2;
    CWaterControl water(&m_store);
    // Level 4 at step 2 shows 8 segments, so the surface is at 468 and the ball's zero offset at
    // 468 - 35 = 433.
    water.SetLevel(4);
    OClip ball;
    std::vector<double> offsets;
    // One swing up and down takes about 46 ticks, so 120 ticks pass both turning points more than
    // once.
    for (int k = 0; k < 120; ++k) {
        water.FloatOnSurface(&ball);
        offsets.push_back(ball.m_pos[1] - (water.GetSurfaceY() - 35));
    }
    // 0.31 a tick: up to just past 7, then back down to just below 0.
    EXPECT_NEAR(offsets[0], 0.31, 1e-9);
    // 23 steps of 0.31 make 7.13, the first value past 7, so the next step goes down to 6.82.
    EXPECT_NEAR(offsets[22], 7.13, 1e-9);
    EXPECT_NEAR(offsets[23], 6.82, 1e-9);
    EXPECT_GT(*std::max_element(offsets.begin(), offsets.end()), 7.0);
    // The turn comes only after a limit is passed, so the ball may overshoot by up to one step:
    // 7.31 at one end and -0.31 at the other, with a little room for rounding.
    EXPECT_LT(*std::max_element(offsets.begin(), offsets.end()), 7.32);
    EXPECT_LT(*std::min_element(offsets.begin(), offsets.end()), 0.01);
    EXPECT_GT(*std::min_element(offsets.begin(), offsets.end()), -0.32);
}

// An indicator clip exists only while its counter is above zero.
TEST_F(PanelTest, IndicatorsFollowTheirCounters)
{
    m_store.m_water_count_step = 2;
    CWaterControl water(&m_store);
    water.SetSightIndicator(3);
    water.SetDoubleScoreIndicator(0);
    water.SetQuadScoreIndicator(1);
    ASSERT_TRUE(water.m_sight_indicator);
    EXPECT_FALSE(water.m_double_indicator);
    ASSERT_TRUE(water.m_quad_indicator);
    EXPECT_EQ(water.m_sight_indicator->m_pos[0], 609);
    // Each indicator has its own place, 22 pixels from the next: 609, 631 and 653. The third keeps
    // its place even though the second is off.
    EXPECT_EQ(water.m_quad_indicator->m_pos[0], 609 + 44);
    EXPECT_EQ(water.m_sight_indicator->m_pos[1], 347);
    // The bob starts at a varying point of the 0 to 7 range, so only the range can be checked.
    EXPECT_GE(water.m_sight_bob_offset, 0);
    EXPECT_LT(water.m_sight_bob_offset, 7);
    OClip* sight = water.m_sight_indicator;
    // A changed counter must not rebuild the clip, or the indicator would jump back to its
    // starting height.
    water.SetSightIndicator(2);  // still on: the same clip
    EXPECT_EQ(water.m_sight_indicator, sight);

    // They bob only with a next ball, by the step itself around where they were made.
    OClip ball;
    water.FloatOnSurface(&ball);
    // The first step may go up or down, hence the absolute value.
    EXPECT_NEAR(std::abs(water.m_sight_indicator->m_pos[1] - 347), 0.31, 1e-9);

    water.SetSightIndicator(0);
    EXPECT_FALSE(water.m_sight_indicator);
    water.SetDoubleScoreIndicator(5);
    ASSERT_TRUE(water.m_double_indicator);
    EXPECT_EQ(water.m_double_indicator->m_pos[0], 609 + 22);
    // Clears the indicators whatever their counters were, here 5 and 1.
    water.RemoveIndicators();
    EXPECT_FALSE(water.m_double_indicator || water.m_quad_indicator);
}

TEST_F(PanelTest, IndicatorsFloatApartInsideTheSmallTankWhileTheyBob)
{
    m_store.m_water_count_step = 2;
    CWaterControl water(&m_store);
    // The small tank's well: x 607 to 677, y 324 to 410.
    const double left = 607, right = 677, rim = 324, bottom = 410;
    // The bobbing starts differ with the seed, so several seeds try different combinations of
    // heights.
    for (int seed = 1; seed <= 8; ++seed) {
        SeedRand(seed);
        // Without this the indicators would still be on from the previous seed and keep their old
        // clips and starting points.
        water.RemoveIndicators();
        water.SetSightIndicator(4);
        water.SetDoubleScoreIndicator(4);
        water.SetQuadScoreIndicator(4);
        // The pointers stay good through the tick loop, because nothing in it switches an
        // indicator on or off.
        const OClip* shown[3] = {water.m_sight_indicator, water.m_double_indicator, water.m_quad_indicator};
        for (const OClip* c : shown)
            ASSERT_TRUE(c);
        OClip ball;
        for (int tick = 0; tick < 120; ++tick) {
            water.FloatOnSurface(&ball);
            for (int i = 0; i < 3; ++i) {
                const OClip* a = shown[i];
                EXPECT_GE(a->m_pos[0], left);
                EXPECT_LE(a->m_pos[0] + a->m_width, right);
                EXPECT_GE(a->m_pos[1], rim) << "indicator " << i << " above the rim, tick " << tick;
                EXPECT_LE(a->m_pos[1] + a->m_height, bottom);
                for (int j = i + 1; j < 3; ++j) {
                    const OClip* b = shown[j];
                    // Strict comparisons let neighbours touch: a clip 22 wide at 609 ends at 631,
                    // where the next one begins, and that is no overlap.
                    const bool overlap = a->m_pos[0] < b->m_pos[0] + b->m_width &&
                                         b->m_pos[0] < a->m_pos[0] + a->m_width &&
                                         a->m_pos[1] < b->m_pos[1] + b->m_height &&
                                         b->m_pos[1] < a->m_pos[1] + a->m_height;
                    EXPECT_FALSE(overlap) << "indicators " << i << " and " << j << ", tick " << tick;
                }
            }
        }
    }
}

TEST_F(PanelTest, BubblesNeedThreeSegmentsAndStayUnderTheSurface)
{
    SeedRand(11);
    // With step 1 the level equals the number of visible segments, so levels 2 and 3 lie on either
    // side of the threshold.
    m_store.m_water_count_step = 1;
    CWaterControl water(&m_store);
    struct Case {
        int level;
        bool large_tank_bubbles;
    };
    // One tank goes through all three levels. The level without large bubbles comes first, so none
    // can be left over from a fuller tank.
    for (const Case c : {Case{2, false}, Case{3, true}, Case{9, true}}) {
        water.SetLevel(c.level);
        // Used only to tell whether any large bubble ever appeared; the pointers are not followed
        // later.
        std::set<const OClip*> seen_large;
        size_t most_large = 0, most_small = 0;
        for (int tick = 0; tick < 1500; ++tick) {
            water.UpdateBubbleClips();
            for (const OClip* b : water.m_bubble_list) {
                seen_large.insert(b);
                // Screen y grows downwards, so a bubble under the surface has the larger y.
                EXPECT_GE(b->m_pos[1], water.GetSurfaceY());
            }
            // The small tank's surface is fixed at its cap, y 360, whatever the level.
            for (const OClip* b : water.m_small_bubble_list)
                EXPECT_GE(b->m_pos[1], 360);
            most_large = std::max(most_large, water.m_bubble_list.size());
            most_small = std::max(most_small, water.m_small_bubble_list.size());
        }
        SCOPED_TRACE(c.level);
        EXPECT_EQ(!seen_large.empty(), c.large_tank_bubbles);
        EXPECT_LE(most_large, 4u);
        EXPECT_EQ(most_small, 4u);  // the small tank always has bubbles, at most four
    }
}

TEST_F(PanelTest, IndicatorStepsEverySecondTickTowardsTheColour)
{
    // Colour -> frame: 0/3/6/15/9/12; a stone's 9 has no frame.
    const int frames[] = {0, 3, 6, 15, 9, 12};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(CNextControl::FrameOfColour(c), frames[c]);
    EXPECT_EQ(CNextControl::FrameOfColour(9), -1);

    // This global decides which of two updates moves the indicator. It is reset so that the first
    // update here is the one that stands still.
    g_next_indicator_phase = 0;
    CNextControl next(&m_store);
    // The control steps the store's own clip, so its frame can be read through this pointer.
    OClip* clip = m_store.m_next_indicator_clip;
    next.SetColour(3);
    std::vector<int> seen;
    for (int tick = 0; tick < 34; ++tick) {
        next.Update();
        // After update n, counted from 1, the frame is n / 2 rounded down until the target is
        // reached: update 2 gives 1, update 4 gives 2, update 30 gives 15.
        seen.push_back(clip->m_cFrame);
    }
    // One frame per two ticks: frame 15 after 30 ticks, then it stands.
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[3], 2);
    EXPECT_EQ(seen[29], 15);
    EXPECT_EQ(seen[33], 15);
    EXPECT_EQ(next.m_shown_colour, 3);

    next.SetColour(4);  // frame 9: downwards
    // From frame 15 down to 9 is six frames, two ticks each, so 12 updates just suffice.
    for (int tick = 0; tick < 12; ++tick)
        next.Update();
    EXPECT_EQ(clip->m_cFrame, 9);

    // A stone as next ball once overran the table; now the indicator keeps its course.
    next.SetColour(9);
    // Colour 9 has no frame, so the request is dropped and the earlier target stands.
    EXPECT_EQ(next.m_target_colour, 4);
    next.Update();
    next.Update();
    EXPECT_EQ(clip->m_cFrame, 9);

    // The same colour again leaves the indicator where it is.
    next.SetColour(4);
    next.Update();
    next.Update();
    EXPECT_EQ(clip->m_cFrame, 9);
    EXPECT_EQ(next.m_shown_colour, 4);
}

namespace {

// A plain ball that counts its animations (every bounce and landing asks for one).
class CountingBall : public CSimpleBall {
public:
    // An empty clip is enough, since the mover tests look only at its position.
    CountingBall(int face, CSrcStorage* params, CGameNet* net)
        : CSimpleBall(1, face, new OClip(nullptr), params, net)
    {
    }
    // The clip was made in the constructor above, so the ball deletes it here.
    ~CountingBall() override { delete m_clp; }
    // Only requests to switch on are counted. The base version is not called, so the empty clip
    // needs no frames.
    void Animate(bool on) override { m_animations += on ? 1 : 0; }
    int m_animations = 0;
};

class MoverTest : public PanelTest {
protected:
    MoverTest()
    {
        // A pause of 90 is three ticks of 30. A jump at 6.5 that loses 0.5 a tick climbs for 13
        // ticks.
        m_store.m_pause_before_move = 90;
        m_store.m_horisont_vel = 5;
        m_store.m_vertical_vel = 6.5;
        m_store.m_gravity = 0.5;
    }
};

}  // namespace

TEST_F(MoverTest, ClockRunsThirtyPerTickAndSixtyForFaceThree)
{
    for (int face : {1, 2, 3, 4}) {
        CMoveMasterBall mover(&m_store);
        CountingBall ball(face, &m_store, m_env.m_net.get());
        ball.m_clp->m_pos[0] = 150;
        ball.m_clp->m_pos[1] = 530;
        // The mover takes the first call with an unknown ball as a change of ball, so the tests
        // here make one extra call before they count ticks.
        mover.Update(&ball);  // a new ball: the clock restarts, nothing moves
        EXPECT_EQ(mover.m_time, 0);
        for (int tick = 0; tick < 4; ++tick)
            mover.Update(&ball);
        // Four ticks give 4 * 30 = 120, or 4 * 60 = 240 for face 3.
        EXPECT_EQ(mover.m_time, face == 3 ? 240 : 120) << "face " << face;
    }
}

TEST_F(MoverTest, SlidingBallWaitsThenTurnsOneStepBeforeTheWall)
{
    CMoveMasterBall mover(&m_store);
    CountingBall ball(1, &m_store, m_env.m_net.get());
    const int right = mover.RightLimit();  // 12 + 8 * 46 - 23
    EXPECT_EQ(right, 357);
    ball.m_clp->m_pos[0] = 340;
    ball.m_clp->m_pos[1] = 530;
    mover.Update(&ball);
    // The clock reads 30 and 60 after the first two ticks, short of the 90 ms pause.
    for (int tick = 0; tick < 2; ++tick)
        mover.Update(&ball);
    EXPECT_EQ(ball.m_clp->m_pos[0], 340);
    std::vector<double> xs;
    // The first tick of this loop brings the clock to 90, which ends the pause, so the ball moves
    // at once. One crossing takes about 70 ticks at 5 pixels each, so 200 ticks reach both walls.
    for (int tick = 0; tick < 200; ++tick) {
        mover.Update(&ball);
        xs.push_back(ball.m_clp->m_pos[0]);
    }
    EXPECT_EQ(xs[0], 345);
    EXPECT_EQ(xs[1], 350);
    // 350 + 5 = 355 and 355 + 5 = 360 > 357: at 355 the ball turns without passing the limit.
    EXPECT_EQ(xs[2], 355);
    // The turn takes no extra tick: the ball stands at 355 in one tick and is back at 350 in the
    // next.
    EXPECT_EQ(xs[3], 350);
    EXPECT_LE(*std::max_element(xs.begin(), xs.end()), right);
    EXPECT_GE(*std::min_element(xs.begin(), xs.end()), m_store.x);
    EXPECT_GE(ball.m_animations, 2);  // the right wall, then the left one
}

TEST_F(MoverTest, JumpingBallLandsExactlyOnTheLauncher)
{
    // Without a pause the ball jumps on the first tick after the restart call.
    m_store.m_pause_before_move = 0;
    CMoveMasterBall mover(&m_store);
    CountingBall ball(2, &m_store, m_env.m_net.get());
    ball.m_clp->m_pos[0] = 150;
    ball.m_clp->m_pos[1] = 530;
    mover.Update(&ball);
    std::vector<double> ys;
    for (int tick = 0; tick < 60; ++tick) {
        mover.Update(&ball);
        ys.push_back(ball.m_clp->m_pos[1]);
    }
    // Up at 6.5 slowing by 0.5 a tick: 523.5, 517.5, 512, ...; the top is 530 - 45.5.
    EXPECT_EQ(ys[0], 523.5);
    EXPECT_EQ(ys[1], 517.5);
    // The climb is 6.5 + 6 + 5.5 and so on down to 0.5, thirteen steps with a mean of 3.5, which
    // makes 45.5.
    EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 530 - 45.5);
    // It comes down to 530 (523.5 + 6.5 is not below the launcher), and the next step would
    // pass it: that is the landing, at 530 exactly, with a fresh jump at full speed.
    EXPECT_EQ(ys[25], 523.5);
    EXPECT_EQ(ys[26], 530);
    EXPECT_EQ(ys[27], 530);
    EXPECT_EQ(ys[28], 523.5);
    // A full jump with its landing takes 28 ticks, so the landings fall at indices 27 and 55, two
    // within 60 ticks.
    EXPECT_EQ(ball.m_animations, 2);
    EXPECT_LE(*std::max_element(ys.begin(), ys.end()), 530);
}

TEST_F(MoverTest, BonusAndFacelessBallsStayStill)
{
    for (int face : {0, 5}) {
        CMoveMasterBall mover(&m_store);
        CountingBall ball(face, &m_store, m_env.m_net.get());
        ball.m_clp->m_pos[0] = 150;
        ball.m_clp->m_pos[1] = 530;
        // 50 ticks of 30 make 1500, far beyond the pause of 90, so a ball that has not moved is
        // not merely waiting.
        for (int tick = 0; tick < 50; ++tick)
            mover.Update(&ball);
        EXPECT_EQ(ball.m_clp->m_pos[0], 150);
        EXPECT_EQ(ball.m_clp->m_pos[1], 530);
    }
}
