// A ball on its own: its saved keys, its face animation, and its clip's life on the screen.
#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/grid/CSimpleBall.h"
#include "tests/support/GameFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using game_test::BallPtr;
using game_test::GameEnv;

// The ball's keys under its prefix, written and read back; the stopped flag is written only.
TEST(GameBall, SaveAndLoadTheBallKeys)
{
    GameEnv env;
    BallPtr ball(env.MakeBall("3c"));
    OClip* clip = ball->m_clp;
    clip->m_pos[0] = 101.5;
    clip->m_pos[1] = 202.25;
    clip->m_pos[2] = 3;
    clip->m_vel[0] = -4.5;
    clip->m_vel[1] = 7;
    clip->m_Visible = false;
    clip->m_AutoMove = true;
    clip->m_Stop = true;
    clip->SetFrame(0, 4);
    ball->m_end_pos_i = 5;
    ball->m_end_pos_j = 6;
    ball->m_is_check = 1;
    OConfig saved;
    ball->Save(&saved, "ball27.");
    const struct {
        const char* key;
        const char* raw;
    } keys[] = {
        {"ball27.m_character", "3"},    {"ball27.m_color", "3"},    {"ball27.m_end_pos_i", "5"},
        {"ball27.m_end_pos_j", "6"},    {"ball27.m_is_check", "1"}, {"ball27.m_clp_Visible", "0"},
        {"ball27.m_clp_AutoMove", "1"}, {"ball27.m_clp_Stop", "1"}, {"ball27.m_clp_cGroup", "4"},
        {"ball27.m_clp_cFrame", "0"},
    };
    for (const auto& k : keys)
        EXPECT_EQ(saved.m_values[k.key], k.raw) << k.key;
    int n = 0;
    double* pos = saved.GetFloatArray("ball27.m_clp_pos", &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(pos[1], 202.25);
    delete[] pos;

    OConfig text;
    ASSERT_EQ(text.LoadFromString(saved.ToText()), 0);
    BallPtr loaded(env.MakeBall("0"));
    loaded->Load(&text, "ball27.");
    EXPECT_EQ(loaded->m_color, 3);
    EXPECT_EQ(loaded->m_character, 3);
    EXPECT_EQ(loaded->m_end_pos_i, 5);
    EXPECT_EQ(loaded->m_end_pos_j, 6);
    EXPECT_EQ(loaded->m_is_check, 1);
    EXPECT_DOUBLE_EQ(loaded->m_clp->m_pos[0], 101.5);
    EXPECT_DOUBLE_EQ(loaded->m_clp->m_vel[0], -4.5);
    EXPECT_FALSE(loaded->m_clp->m_Visible);
    EXPECT_TRUE(loaded->m_clp->m_AutoMove);
    EXPECT_FALSE(loaded->m_clp->m_Stop);  // not read back
    EXPECT_EQ(loaded->m_clp->m_cGroup, 4);

    // A flag reads true only when it is 1.
    text.SetInt("ball27.m_is_check", 2);
    loaded->Load(&text, "ball27.");
    EXPECT_EQ(loaded->m_is_check, 0);
}

// A face ball whose look has played out winks with one of its face's two animations (in the
// ball's colour); a running animation is not restarted; a ball without a face never winks.
TEST(GameBall, FaceAnimation)
{
    GameEnv env;
    BallPtr plain(env.MakeBall("2"));
    plain->m_clp->m_Stop = true;
    OClip* before = plain->m_clp;
    plain->Animate(true);
    EXPECT_EQ(plain->m_clp, before);

    std::set<int> variants;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SeedRand(seed);
        BallPtr face(env.MakeBall("4b"));
        face->m_clp->m_pos[0] = 77;
        OClip* still = face->m_clp;
        face->Animate(true);
        EXPECT_EQ(face->m_clp, still) << "still animating its look";
        face->m_clp->m_Stop = true;
        face->Animate(false);
        EXPECT_EQ(face->m_clp, still);
        face->Animate(true);
        ASSERT_NE(face->m_clp, still);
        EXPECT_EQ(face->m_clp->m_pos[0], 77);
        EXPECT_EQ(face->m_clp->m_cGroup, 4);  // the ball's colour
        EXPECT_FALSE(face->m_clp->m_AutoMove);
        EXPECT_FALSE(face->m_clp->m_Stop);
        // A copy of one of face 2's two animations (templates 2 and 3).
        variants.insert(face->m_clp->m_width - game_test::kCell);
        // The new clip is on the screen, the old one is gone.
        const auto& clips = env.m_engine->m_clips;
        EXPECT_NE(std::find(clips.begin(), clips.end(), face->m_clp), clips.end());
        EXPECT_EQ(std::find(clips.begin(), clips.end(), still), clips.end());
    }
    EXPECT_EQ(variants, (std::set<int>{2, 3}));
}

TEST(GameBall, MergeUniquePointsKeepsOrder)
{
    std::vector<spoint> into = {{1, 1}, {2, 1}};
    CBall::MergeUniquePoints(&into, {{2, 1}, {0, 0}, {1, 1}, {0, 0}, {5, 5}});
    EXPECT_EQ(game_test::CellsText(into), "(1,1) (2,1) (0,0) (5,5)");
}
