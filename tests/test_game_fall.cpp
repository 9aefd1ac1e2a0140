// The fall: balls no longer hanging from row 0 drop a short random way, then burst into
// splinters (a stone does not) and score level + 3 each, whatever the multiplier.
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/demo/CDemoFallControl.h"
#include "tests/support/GameFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using game_test::Canon;
using game_test::LevelRig;
using game_test::TempSounds;

TEST(GameFall, WhatFallsAndWhatItScores)
{
    const struct {
        const char* name;
        std::vector<std::string> grid;
        std::vector<std::string> stays;
        size_t falling;
        size_t splinters;
    } cases[] = {
        {"everything hangs from row 0", {"1 2 3", " 4 5", "0"}, {"1 2 3", " 4 5", "0"}, 0, 0},
        {"a ball under a gap", {"1", ".", "2"}, {"1"}, 1, 3},
        {"a ball under a stone that hangs from row 0", {"S", " 1", "2"}, {"S", " 1", "2"}, 0, 0},
        {"a stone that lost its hold", {".", " S"}, {}, 1, 0},
        {"a group held by nothing", {"1 . . 2", " . . . .", ". 5 5", " . 5 S"}, {"1 . . 2"}, 4, 9},
        {"held through a diagonal", {". 1", " 2", "3"}, {". 1", " 2", "3"}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelRig rig;
        CSrcStorage& store = rig.m_env.m_store;
        store.m_level = 3;
        store.m_kscore = 4;
        store.m_score = 100;
        rig.m_env.Load(c.grid);
        // The demo's whole-grid test must agree with the fall.
        std::vector<uint8_t> cells;
        CDemoFallControl::Occupancy(*rig.m_env.m_net, &cells);
        EXPECT_EQ(CDemoFallControl::AllHeld(*rig.m_env.m_net, cells), c.falling == 0);
        rig.m_fall.StartFall();
        EXPECT_EQ(rig.m_env.Picture(), Canon(c.stays));
        EXPECT_EQ(rig.m_fall.m_falling.size(), c.falling);
        EXPECT_EQ(rig.m_fall.m_status, c.falling ? FallControl::kFalling : FallControl::kIdle);
        size_t most_splinters = 0;
        for (int t = 0; t < 200 && !rig.m_fall.m_falling.empty(); ++t) {
            rig.Tick();
            most_splinters = std::max(most_splinters, rig.m_fall.m_splinters.size());
        }
        EXPECT_TRUE(rig.m_fall.m_falling.empty());
        EXPECT_EQ(most_splinters, c.splinters);
        EXPECT_EQ(store.m_score, 100 + static_cast<int>(c.falling) * (3 + 3));  // no multiplier
        EXPECT_TRUE(rig.RunUntilQuiet());
        EXPECT_TRUE(rig.m_fall.m_splinters.empty());
    }
}

// Each drop: from where the ball is, 40-140 pixels down at 5-11 pixels a frame step; a fall
// started during a fall gives every dropping ball a new drop from where it is now.
TEST(GameFall, DropsAndRestartedDrops)
{
    LevelRig rig;
    rig.m_env.Load({"1", ".", "2 3"});
    SeedRand(7);
    rig.m_fall.StartFall();
    ASSERT_EQ(rig.m_fall.m_falling.size(), 2u);
    for (CBall* b : rig.m_fall.m_falling) {
        ASSERT_EQ(b->m_clp->m_path.size(), 1u);
        const PointSpeed& end = b->m_clp->m_path.front();
        EXPECT_EQ(end.m_x, b->m_clp->m_pos[0]);
        EXPECT_GE(end.m_y - b->m_clp->m_pos[1], 40);
        EXPECT_LE(end.m_y - b->m_clp->m_pos[1], 40 + 19 * 5);
        EXPECT_GE(end.m_speed, 5);
        EXPECT_LE(end.m_speed, 5 + 19 * 0.3 + 1e-9);
        EXPECT_TRUE(b->m_clp->m_AutoMove);
        EXPECT_TRUE(b->m_clp->m_subpixel);
    }
    for (int t = 0; t < 3; ++t)
        rig.Tick();
    CBall* first = rig.m_fall.m_falling[0];
    const double y = first->m_clp->m_pos[1];
    EXPECT_GT(y, 22 + 80);
    rig.m_env.Load({"1", ".", ". . . 4"});
    rig.m_fall.StartFall();
    ASSERT_EQ(rig.m_fall.m_falling.size(), 3u);
    EXPECT_EQ(rig.m_fall.m_falling[0], first);
    EXPECT_GE(first->m_clp->m_path.front().m_y - y, 40);  // the new drop starts here
}

// A landing ball's splinters fly at 1.5 times the burst speed, are not moved by the screen (once
// per tick), fade a frame every 4 ticks and leave; the landing is heard (action 7).
TEST(GameFall, LandingSplintersAndSound)
{
    TempSounds sounds("cball = { a7=[8] }\n", {8});
    LevelRig rig;
    rig.m_env.m_store.m_sound_storage = sounds.m_chooser.get();
    rig.m_env.Load({".", " 1"});
    rig.m_fall.StartFall();
    while (rig.m_fall.m_splinters.empty() && rig.m_fall.m_status == FallControl::kFalling)
        rig.Tick();
    ASSERT_EQ(rig.m_fall.m_splinters.size(), 3u);
    EXPECT_EQ(rig.m_fall.m_status, FallControl::kIdle);  // nothing falls; splinters still fly
    EXPECT_EQ(sounds.m_chooser->m_queue, std::vector<int>{8});
    OClip* s = rig.m_fall.m_splinters[0];
    EXPECT_FALSE(s->m_AutoMove);
    const double speed = std::hypot(s->m_vel[0], s->m_vel[1]);
    EXPECT_GE(speed, 1.5 * (1 + 0.15) - 1e-9);
    EXPECT_LE(speed, 1.5 * 4 + 1e-9);
    const double x = s->m_pos[0], vx = s->m_vel[0];
    rig.Tick();
    EXPECT_NEAR(s->m_pos[0], x + vx, 1e-9);
    EXPECT_EQ(sounds.Heard(), std::vector<int>{8});
    EXPECT_TRUE(rig.RunUntilQuiet(100));
    EXPECT_TRUE(rig.m_fall.m_splinters.empty());
    EXPECT_TRUE(rig.m_env.m_engine->m_clips.empty());
    rig.m_env.m_store.m_sound_storage = nullptr;
}
