// The ball grid: cells and screen points, putting balls in and taking them out, counts, and
// the neighbours that shake when a ball lands.
#include "engine/OClip.h"
#include "game/grid/CGameNet.h"
#include "tests/support/GameFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

using game_test::Canon;
using game_test::CellsText;
using game_test::GameEnv;
using game_test::TestBonus;

// Grid of the fixtures: left 12, top 22, 8 columns, 10 rows, cells 46 wide, rows 40 apart.
// Centre of (i, j): x = 35 + 46 i (+ 23 on odd rows), y = 45 + 40 j.
TEST(GameGrid, CellAtFindsTheNearestCentreInASmallWindow)
{
    GameEnv env(false);
    const struct {
        int x, y;
        bool inside;
        int i, j;
        const char* why;
    } cases[] = {
        {35, 45, true, 0, 0, "centre of the first cell"},
        {12, 22, true, 0, 0, "top-left limit is inside"},
        {11, 45, false, 0, 0, "left of the grid"},
        {35, 21, false, 0, 0, "just above the top edge"},
        {403, 422, true, 7, 9, "right and bottom limits are inside"},
        {404, 100, false, 0, 0, "right of the widest row"},
        {100, 423, false, 0, 0, "below the last row"},
        {35, 70, true, 0, 0, "top half of row 1 resolves to row 0, whose centre is nearer"},
        {58, 85, true, 0, 1, "centre of the first cell of an odd row"},
        {20, 70, true, 0, 0, "(x - x0 - c/2) / c = -0.33 truncates to column 0, not -1"},
        {58, 45, true, 0, 0, "tie between (0,0) and (1,0) keeps the earlier cell"},
        {403, 45, true, 7, 0, "beyond the last column of an even row: the window holds column 7 only"},
        {150, 101, true, 2, 1, "window columns 1-2, rows 0-1"},
        {380, 405, true, 7, 9, "centre of the last cell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        int i = -1, j = -1;
        ASSERT_EQ(env.m_net->CellAt(c.x, c.y, &i, &j), c.inside);
        if (c.inside) {
            EXPECT_EQ(i, c.i);
            EXPECT_EQ(j, c.j);
        }
    }
    const dpoint centre = env.m_net->CellCentre(3, 5);
    EXPECT_DOUBLE_EQ(centre.x, 12 + 3 * 46 + 23 + 23);
    EXPECT_DOUBLE_EQ(centre.y, 22 + 5 * 40 + 23);  // half the cell size, not half the row pitch
    const dpoint place = env.m_net->CellPosition(3, 4);
    EXPECT_DOUBLE_EQ(place.x, 12 + 3 * 46);
    EXPECT_DOUBLE_EQ(place.y, 22 + 4 * 40);
}

// Every whole point of the grid area, on the fixtures' grid and on grids whose sizes are not
// whole numbers (where distances to two centres differ in their last bits): the cell is the
// first of the nearest by hypot within the window of columns and rows around the point.
TEST(GameGrid, CellAtFollowsTheHypotRuleAtEveryPoint)
{
    const std::pair<const char*, const char*> sizes[] = {{"46", "40"}, {"45.7", "39.58"}, {"33.3", "28.84"}};
    for (const auto& size : sizes) {
        GameEnv env(false, game_test::ParamText({{"cell_size", size.first}, {"cell_size_v", size.second}}));
        const CGameNet& net = *env.m_net;
        const double c = net.m_params->cell_size, v = net.m_params->cell_size_v;
        int checked = 0;
        for (int y = net.m_y0; y <= net.m_y0 + net.m_height * v; ++y)
            for (int x = net.m_x0; x <= net.m_x0 + net.m_width * c + c / 2; ++x) {
                const int j0 = static_cast<int>((y - net.m_y0) / v);
                const int i0 = static_cast<int>((x - net.m_x0 - (j0 % 2 != 0 ? c / 2 : 0)) / c);
                int want_i = -1, want_j = -1;
                double nearest = 0;
                // Two columns and two rows, from the one before the point's (or its own at 0).
                const int is = std::max(i0 - 1, 0), js = std::max(j0 - 1, 0);
                for (int i = is; i < is + 2 && i < net.m_width; ++i)
                    for (int j = js; j < js + 2 && j < net.m_height; ++j) {
                        const dpoint p = net.CellCentre(i, j);
                        const double d = std::hypot(x - p.x, y - p.y);
                        if (want_i < 0 || d < nearest) {
                            nearest = d;
                            want_i = i;
                            want_j = j;
                        }
                    }
                int i = -1, j = -1;
                ASSERT_TRUE(net.CellAt(x, y, &i, &j)) << size.first << ": " << x << "," << y;
                ASSERT_EQ(std::make_pair(i, j), std::make_pair(want_i, want_j))
                    << size.first << ": " << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, 50000) << size.first;
    }
}

TEST(GameGrid, PutBallTakesFreeCellsOnly)
{
    GameEnv env;
    CGameNet& net = *env.m_net;
    CBall* a = env.MakeBall("2");
    a->m_clp->m_pos[0] = 300;
    a->m_clp->m_vel[0] = 5;
    a->m_clp->m_vel[1] = -7;
    ASSERT_TRUE(net.PutBall(a, 3, 5));
    EXPECT_EQ(net.GetBall(3, 5), a);
    EXPECT_DOUBLE_EQ(a->m_clp->m_pos[0], 12 + 3 * 46 + 23);
    EXPECT_DOUBLE_EQ(a->m_clp->m_pos[1], 22 + 5 * 40);
    EXPECT_EQ(a->m_clp->m_vel[0], 0);
    EXPECT_EQ(a->m_clp->m_vel[1], 0);

    // An occupied cell: nothing changes, neither the cell nor the offered ball's clip.
    CBall* b = env.MakeBall("4");
    b->m_clp->m_pos[0] = 111;
    b->m_clp->m_vel[1] = -9;
    EXPECT_FALSE(net.PutBall(b, 3, 5));
    EXPECT_EQ(net.GetBall(3, 5), a);
    EXPECT_EQ(b->m_clp->m_pos[0], 111);
    EXPECT_EQ(b->m_clp->m_vel[1], -9);
    EXPECT_FALSE(net.PutBall(b, 8, 0));  // outside
    EXPECT_FALSE(net.PutBall(b, -1, 0));

    // A fireball keeps its clip where it is; only its velocity stops.
    CBall* fire = env.MakeBall("F");
    fire->m_clp->m_pos[0] = 123.5;
    fire->m_clp->m_pos[1] = 77.25;
    fire->m_clp->m_vel[1] = -20;
    ASSERT_TRUE(net.PutBall(fire, 0, 0));
    EXPECT_EQ(fire->m_clp->m_pos[0], 123.5);
    EXPECT_EQ(fire->m_clp->m_pos[1], 77.25);
    EXPECT_EQ(fire->m_clp->m_vel[1], 0);

    net.RemoveBall(3, 5);
    EXPECT_TRUE(net.IsEmpty(3, 5));
    EXPECT_EQ(net.GetBall(3, 5), nullptr);
    EXPECT_EQ(net.GetBall(-1, 3), nullptr);
    EXPECT_EQ(net.GetBall(3, 10), nullptr);
    CBall::DeleteWithClip(a);
    CBall::DeleteWithClip(b);
}

TEST(GameGrid, CountsBottomRowAndMarks)
{
    GameEnv env;
    env.Load({"S S S", " . S"});
    EXPECT_EQ(env.m_net->CountBalls(), 0);  // stones do not count
    EXPECT_FALSE(env.m_net->BottomRowOccupied());
    env.Load({"0 1a X2 S", " B3 J4", ".", ".", ".", ".", ".", ".", ".", " . . . . . . . 5"});
    EXPECT_EQ(env.m_net->CountBalls(), 6);
    EXPECT_TRUE(env.m_net->BottomRowOccupied());
    env.m_net->GetBall(0, 0)->m_is_check = 1;
    env.m_net->GetBall(7, 9)->m_is_check = 1;
    env.m_net->ClearMarks();
    EXPECT_EQ(env.m_net->GetBall(0, 0)->m_is_check + env.m_net->GetBall(7, 9)->m_is_check, 0);

    env.m_net->SetVisible(false);
    EXPECT_FALSE(env.m_net->GetBall(1, 1)->m_clp->m_Visible);
    std::vector<CBall*> held;
    for (const auto& column : env.m_net->m_cells)
        for (CBall* b : column)
            if (b)
                held.push_back(b);
    env.m_net->Clear();  // forgets without deleting
    EXPECT_EQ(env.m_net->CountBalls(), 0);
    for (CBall* b : held)
        CBall::DeleteWithClip(b);
}

TEST(GameGrid, PicturesRoundTrip)
{
    GameEnv env;
    const std::vector<std::string> picture = {
        "0  1a 2b 3c 4d 5  S  F",
        "  J0 B1 B2! X3 .  .  .  5",
        ". . . 1",
    };
    env.Load(picture);
    EXPECT_EQ(env.Picture(), Canon(picture));
    EXPECT_EQ(env.Picture()[1], " J0 B1 B2! X3 . . . 5");
}

// Shaking touches the neighbours inside the grid only, and only on a screen.
TEST(GameGrid, ShakeNeighboursAnimatesTheNeighboursInsideTheGrid)
{
    const struct {
        int i, j;
        const char* shaken;
    } cases[] = {
        {0, 0, "(1,0) (0,1)"},
        {7, 9, "(6,9) (7,8)"},
        {3, 4, "(4,4) (2,4) (3,5) (3,3) (2,3) (2,5)"},
        {3, 5, "(4,5) (2,5) (3,6) (3,4) (4,4) (4,6)"},
        {7, 0, "(6,0) (7,1) (6,1)"},
        {0, 1, "(1,1) (0,2) (0,0) (1,0) (1,2)"},
    };
    std::vector<std::string> full(game_test::kRows, "X0 X0 X0 X0 X0 X0 X0 X0");
    for (bool screen : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.shaken) + (screen ? "" : " (no screen)"));
            GameEnv env(screen);
            env.Load(full);
            env.m_net->ShakeNeighbours(c.i, c.j);
            std::vector<spoint> shaken;
            for (int i = 0; i < game_test::kColumns; ++i)
                for (int j = 0; j < game_test::kRows; ++j)
                    if (static_cast<TestBonus*>(env.m_net->GetBall(i, j))->m_animations)
                        shaken.push_back({i, j});
            spoint order[6];
            const int n = env.m_net->Neighbours(c.i, c.j, order);
            EXPECT_EQ(CellsText(std::vector<spoint>(order, order + n)), c.shaken);  // flood-fill order
            std::vector<spoint> expected(order, order + n);
            std::sort(expected.begin(), expected.end(),
                      [](spoint a, spoint b) { return a.i != b.i ? a.i < b.i : a.j < b.j; });
            EXPECT_EQ(CellsText(shaken), screen ? CellsText(expected) : "");
        }
    }
}
