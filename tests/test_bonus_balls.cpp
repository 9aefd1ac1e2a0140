// Bonus balls on ASCII fixtures: what each kind bursts, what falls, the score and the
// multiplier; the activation chain; the fuse; the fireball's flight; the mended faults.

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "game/bonus/CBonus10.h"
#include "game/bonus/CBonus3.h"
#include "game/bonus/CBonus4.h"
#include "game/bonus/CBonus7.h"
#include "game/bonus/CBonus8.h"
#include "game/field/CGameField.h"
#include "game/shot/ExplodeControl.h"
#include "game/shot/FlyControl.h"
#include "tests/support/FieldFixtures.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace game_test;

namespace {

using Rows = std::vector<std::string>;

struct BurstCase {
    const char* name;
    Rows before;
    int i, j;            // the cell where the ball landed
    const char* bursts;  // what its burst test lists
    Rows after;          // once the burst, the fall and the splinters are over
    int score;           // at level 1: 3 a burst ball times the multiplier, 4 a fallen ball
    int kscore;
};

// Kinds by the ball that lands (plain unless the landed cell holds the bonus ball itself).
const BurstCase kCases[] = {
    {"sight in a group", {"0 0 V0 1"}, 0, 0, "(0,0) (1,0) (2,0)", {". . . 1"}, 9, 1},
    {"sight ball landing", {"0 0 V0 1"}, 2, 0, "(2,0) (1,0) (0,0)", {". . . 1"}, 9, 1},
    {"joker joins two colours", {"1 J0 2 2"}, 1, 0, "(1,0) (2,0) (3,0) (0,0)", {}, 12, 1},
    {"joker with two lone balls", {"1 J0 2 3"}, 1, 0, "(1,0) (2,0) (0,0)", {". . . 3"}, 9, 1},
    {"bomb in a group is armed", {"1 1 B1"}, 0, 0, "(0,0) (1,0) (2,0)", {". . B1!"}, 9, 1},
    {"armed bomb bursts its neighbours",
     {"1 2 B1! 3 4", " 5 5 5 5"},
     2,
     0,
     "(2,0) (3,0) (1,0) (2,1) (1,1)",
     {"1 . . . 4", " 5 . . 5"},
     15,
     1},
    {"detonation arms a bomb, spares armed ones and stones",
     {"B2 B1! B3!", " . S"},
     1,
     0,
     "(1,0) (0,0)",
     {"B2! . B3!", " . S"},
     6,
     1},
    {"painter paints its neighbours, keeps faces", {"1a 1 P3"}, 2, 0, "(2,0)", {"3a 3"}, 3, 1},
    {"painter caught beside its colour", {"0 0 P0 1 1"}, 0, 0, "(0,0) (1,0) (2,0) (3,0) (4,0)", {}, 15, 1},
    {"stone landing finds nothing", {"S 0 0"}, 0, 0, "", {"S 0 0"}, 0, 1},
    // Landing bonus balls burst only in groups of three or more, as plain ones do.
    {"double landing beside one of its colour", {"0 D0 1"}, 1, 0, "", {"0 D0 1"}, 0, 1},
    {"joker landing beside one ball", {"J0 2"}, 0, 0, "", {"J0 2"}, 0, 1},
    {"bomb landing beside one of its colour", {"1 B1 2"}, 1, 0, "", {"1 B1 2"}, 0, 1},
    {"stone falls when its hold bursts", {"0 0 0", " . . S"}, 0, 0, "(0,0) (1,0) (2,0)", {}, 13, 1},
    {"double score", {"0 0 D0"}, 0, 0, "(0,0) (1,0) (2,0)", {}, 18, 2},
    {"quadruple score", {"0 0 Q0"}, 0, 0, "(0,0) (1,0) (2,0)", {}, 36, 4},
    {"the last multiplier wins: quadruple", {"0 0 D0 Q0"}, 0, 0, "(0,0) (1,0) (2,0) (3,0)", {}, 48, 4},
    {"the last multiplier wins: double", {"0 0 Q0 D0"}, 0, 0, "(0,0) (1,0) (2,0) (3,0)", {}, 24, 2},
    {"lonely blast", {"0 0 L0 . 3 . 4 4"}, 0, 0, "(0,0) (1,0) (2,0) (4,0)", {". . . . . . 4 4"}, 12, 1},
    {"colour blast skips armed bombs",
     {"0 0 C0 1 0 1 1", " . . . B0 B0!"},
     0,
     0,
     "(0,0) (1,0) (2,0) (3,1) (4,0)",
     {". . . 1 . 1 1", " . . . B0! B0!"},
     15,
     1},
    {"chain: colour blast reaches a double", {"0 0 C0 . D0"}, 0, 0, "(0,0) (1,0) (2,0) (4,0)", {}, 24, 2},
};

class BonusTest : public ::testing::Test {
protected:
    FieldWorld m_world;
    CSrcStorage& m_store = m_world.m_store;
};

}  // namespace

TEST_F(BonusTest, BurstListPerKind)
{
    for (const BurstCase& c : kCases) {
        SCOPED_TRACE(c.name);
        m_world.Load(c.before);
        m_store.m_kscore = 1;
        EXPECT_EQ(CellsText(m_world.Burst(c.i, c.j)), c.bursts);
        EXPECT_EQ(m_store.m_kscore, c.kscore);
    }
}

TEST_F(BonusTest, LandingPerKind)
{
    // Without the field's census after the burst, so that no lost colour brings rows in.
    m_world.m_explode->m_field = nullptr;
    for (const BurstCase& c : kCases) {
        SCOPED_TRACE(c.name);
        m_world.Load(c.before);
        m_store.m_kscore = 1;
        m_store.m_score = 0;
        m_store.m_level = 1;
        m_world.Land(c.i, c.j);
        EXPECT_EQ(m_world.Picture(), Canon(c.after));
        EXPECT_EQ(m_store.m_score, c.score);
        EXPECT_EQ(m_store.m_kscore, c.kscore);
    }
}

TEST_F(BonusTest, TimedBonusesSetTheirCounters)
{
    m_world.Load({"0 0 V0 D0 Q0"});
    m_store.bonus1_steps = 8;
    m_store.bonus7_steps = 5;
    m_store.bonus8_steps = 3;
    m_world.Burst(0, 0);
    EXPECT_EQ(m_store.m_bonus1_steps_left, 7);
    EXPECT_EQ(m_store.m_bonus7_steps_left, 5);
    EXPECT_EQ(m_store.m_bonus8_steps_left, 3);
    EXPECT_EQ(m_store.m_kscore, 4);
    // Their effects turn them plain before they burst.
    EXPECT_EQ(m_world.Picture(), Canon({"0 0 0 0 0"}));
}

TEST_F(BonusTest, JokerReplacesTheNextBall)
{
    m_world.Load({"1 J4 2 2"});
    m_world.Burst(1, 0);
    ASSERT_TRUE(m_world.m_field->m_next_ball);
    EXPECT_EQ(m_world.m_field->m_next_ball->m_color, 4);
    EXPECT_EQ(m_world.m_field->m_next_ball->m_clp->m_pos[0], CGameField::kNextBallX);
}

namespace {

// A double or quadruple score ball that records the code each activation finds.
template <class Base> class Recording : public Base {
public:
    using Base::Base;
    void ApplyEffect(int i, int j, CBall* ball, int* count, std::vector<spoint>* cells) override
    {
        m_codes.push_back(this->m_color);
        Base::ApplyEffect(i, j, ball, count, cells);
    }
    std::vector<int> m_codes;
};

}  // namespace

TEST_F(BonusTest, MultipliersWalkDownTheirCodes)
{
    // The walk after each effect finds the ball again one kind lower, until it is plain.
    m_world.Load({"3 3"});
    auto* dbl = new Recording<CBonus7>(3, 0, screen_test::SolidClip(kCell, kCell, {1}), &m_store,
                                       m_world.m_net);
    m_world.m_env.m_engine->AddClip(dbl->m_clp);
    m_world.m_net->PutBall(dbl, 2, 0);
    m_world.Burst(0, 0);
    EXPECT_EQ(dbl->m_codes, (std::vector<int>{703, 603, 503, 403, 303, 203, 103}));
    EXPECT_EQ(dbl->m_color, 3);

    m_world.Load({"2 2"});
    auto* quad = new Recording<CBonus8>(2, 0, screen_test::SolidClip(kCell, kCell, {1}), &m_store,
                                        m_world.m_net);
    m_world.m_env.m_engine->AddClip(quad->m_clp);
    m_world.m_net->PutBall(quad, 2, 0);
    m_world.Burst(0, 0);
    EXPECT_EQ(quad->m_codes, (std::vector<int>{802, 702, 602, 502, 402, 302, 202, 102}));
    EXPECT_EQ(m_store.m_kscore, 4);
}

TEST_F(BonusTest, LonelyBlastReadsNeighboursInOrder)
{
    // The ball at (1,2) is colour 1; its neighbours are visited (2,2), (0,2), (1,3), (1,1),
    // (0,1), (0,3). A stone resets the count, so only what follows the last stone counts.
    struct Case {
        Rows rows;
        int count;  // 1 = lonely
    };
    const Case cases[] = {
        {{"L5", "", ". 1"}, 1},    // nobody around
        {{"L5", "", "S 1 1"}, 0},  // its colour, then a stone: not lonely
        {{"L5", "", "1 1 S"}, 1},  // a stone, then its colour: lonely
        {{"L5", "", "2 1 3"}, 1},  // other colours do not count
        {{"L5", " 1", ". 1"}, 2},  // one of its colour above
        {{"L5", "", ". B1!"}, 0},  // an armed bomb is never lonely
        {{"L5", "", ". S"}, 0},    // nor a stone
    };
    for (const Case& c : cases) {
        m_world.Load(c.rows);
        auto* blast = static_cast<CBonus10*>(m_world.m_net->GetBall(0, 0));
        int count = 0;
        blast->ApplyEffect(1, 2, nullptr, &count, nullptr);
        EXPECT_EQ(count, c.count) << c.rows[2];
    }
}

TEST_F(BonusTest, BombFuseBurnsTicksAndOverlayFollows)
{
    m_store.m_fusing_time = 90;
    m_world.Load({"B3"});
    auto* bomb = static_cast<CBonus4*>(m_world.m_net->GetBall(0, 0));
    bomb->Arm();
    ASSERT_TRUE(bomb->m_fuse_overlay);
    EXPECT_EQ(bomb->m_fuse_overlay->m_pos[0], bomb->m_clp->m_pos[0] + 22);
    EXPECT_EQ(bomb->m_fuse_overlay->m_pos[1], bomb->m_clp->m_pos[1] - 12);
    EXPECT_EQ(bomb->m_fuse_overlay->m_frame_delay, 100);
    // 90 ms: 60, 30 and 0 left after three ticks; the fourth runs it out.
    EXPECT_FALSE(bomb->TickFuse());
    bomb->m_clp->m_pos[1] += 40;  // it falls: the overlay follows
    EXPECT_FALSE(bomb->TickFuse());
    EXPECT_EQ(bomb->m_fuse_overlay->m_pos[1], bomb->m_clp->m_pos[1] - 12);
    EXPECT_FALSE(bomb->TickFuse());
    EXPECT_TRUE(bomb->TickFuse());
    EXPECT_FALSE(bomb->m_fuse_overlay);
}

TEST_F(BonusTest, AnimationsStartOnceAndRunOut)
{
    // Kinds 5 and 10 once restarted their animation on every call, freezing it on frame 0 with
    // a new clip every tick: every kind now starts it only when the last one has played out.
    for (const char* token : {"P2", "L2", "D2", "J2", "S"}) {
        m_world.Load({token});
        CBall* ball = m_world.m_net->GetBall(0, 0);
        ball->m_clp->m_Stop = true;  // the still clip has played out
        ball->Animate(true);
        OClip* running = ball->m_clp;
        EXPECT_FALSE(running->m_Stop) << token;
        ball->Animate(true);
        EXPECT_EQ(ball->m_clp, running) << token;
    }
}

namespace {

// A burst control that only records the fireball's hits and takes them out of the grid.
class HitRecorder : public ExplodeControl {
public:
    using ExplodeControl::ExplodeControl;
    void ExplodeBall(CBall* ball, int i, int j) override
    {
        m_hits.push_back({i, j});
        m_net->RemoveBall(i, j);
        CBall::DeleteWithClip(ball);
    }
    std::vector<spoint> m_hits;
};

struct FireballShot {
    std::vector<spoint> hits;
    int end_i, end_j;
};

FireballShot Fire(FieldWorld& world, double x, double y)
{
    HitRecorder recorder(&world.m_store, world.m_net, world.m_fall);
    CBonus3 ball(1, 0, new OClip(nullptr), &world.m_store, world.m_net, &recorder);
    const double sx = kGridX + kColumns * kCell / 2.0, sy = 530;
    ball.m_clp->m_pos[0] = sx;
    ball.m_clp->m_pos[1] = sy;
    const double len = std::hypot(x - sx - kCell / 2.0, y - sy - kCell / 2.0);
    ball.m_clp->m_vel[0] = (x - sx - kCell / 2.0) / len * 22;
    ball.m_clp->m_vel[1] = (y - sy - kCell / 2.0) / len * 22;
    for (int frame = 0; frame < 200 && !ball.FlyStep(); ++frame) {
    }
    FireballShot shot{recorder.m_hits, ball.m_end_pos_i, ball.m_end_pos_j};
    delete ball.m_clp;
    ball.m_clp = nullptr;
    return shot;
}

}  // namespace

TEST_F(BonusTest, FireballFlightBurstsWhatItTouches)
{
    // Straight up column 4 (x 196..242): through three plain balls to the top.
    m_world.Load({". . . . 1", " . . . 2", ". . . . 3"});
    FireballShot shot = Fire(m_world, 219, 0);
    EXPECT_EQ(CellsText(shot.hits), "(4,2) (3,1) (4,0)");
    EXPECT_EQ(shot.end_j, 0);

    // A stone stops it untouched.
    m_world.Load({". . . . 1", " . . . S", ". . . . 3"});
    shot = Fire(m_world, 219, 0);
    EXPECT_EQ(CellsText(shot.hits), "(4,2)");
    EXPECT_EQ(FieldToken(m_world.m_net->GetBall(3, 1)), "S");

    // A bomb is burst and ends the flight.
    m_world.Load({". . . . 1", " . . . B2", ". . . . 3"});
    shot = Fire(m_world, 219, 0);
    EXPECT_EQ(CellsText(shot.hits), "(4,2) (3,1)");
    EXPECT_EQ(m_world.m_net->GetBall(4, 0)->m_color, 1);
}

TEST_F(BonusTest, FireballIntoAWallBelowTheGridHasNoCell)
{
    // The demo's flat shots at x 50 and 548 reach a side wall under the grid: no cell was ever
    // under the fireball, so the flight control drops it without a burst.
    m_world.Load({"0 1 2 3 4 5 0 1"});
    for (int x : {50, 548}) {
        FireballShot shot = Fire(m_world, x, 450);
        EXPECT_TRUE(shot.hits.empty());
        EXPECT_EQ(shot.end_i, -1) << x;
        EXPECT_EQ(shot.end_j, -1) << x;
    }
}

TEST_F(BonusTest, FireballIntoAWallIsDroppedByTheFlight)
{
    // Through the real flight control: no cell, so no landing and no burst; the grid and the
    // score stay, and the flight ends.
    m_world.Load({"0 1 2 3 4 5 0 1"});
    m_store.m_score = 0;
    CBall* fireball = m_world.m_field->CreateBallByCode(kFireballCode, false);
    OClip* clip = fireball->m_clp;
    clip->m_pos[0] = kGridX + kColumns * kCell / 2.0;
    clip->m_pos[1] = 530;
    const double dx = 50 - clip->m_pos[0] - kCell / 2.0, dy = 450 - 530 - kCell / 2.0;
    clip->m_vel[0] = dx / std::hypot(dx, dy) * 22;
    clip->m_vel[1] = dy / std::hypot(dx, dy) * 22;
    m_world.m_fly->Launch(fireball);
    m_world.Settle();
    EXPECT_EQ(m_world.m_fly->m_status, 0);
    EXPECT_FALSE(m_world.m_fly->m_master_ball);
    EXPECT_EQ(m_world.Picture(), Canon({"0 1 2 3 4 5 0 1"}));
    EXPECT_EQ(m_store.m_score, 0);
}
