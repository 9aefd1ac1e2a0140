// The aiming sight: its dots, and its landing cell against the real shot's.

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "game/field/CSight.h"
#include "game/grid/CSimpleBall.h"
#include "tests/support/FieldFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace game_test;

namespace {

constexpr int kAnchorX = kGridX + kColumns * kCell / 2 + kCell / 2;  // the launcher centre

class SightTest : public ::testing::Test {
protected:
    SightTest() { AddFieldTemplates(m_env.m_store); }
    ~SightTest() override
    {
        delete m_sight;
        FreeFieldTemplates(m_env.m_store);
    }

    CSight& Sight()
    {
        if (!m_sight)
            m_sight = new CSight(m_env.m_store.m_sight_dot_clip, &m_env.m_store, m_env.m_net.get());
        return *m_sight;
    }
    std::unique_ptr<CBall> Launcher(const std::string& token)
    {
        CBall* ball = m_env.MakeBall(token);
        m_env.m_engine->RemoveClip(ball->m_clp, false);
        m_clips.emplace_back(ball->m_clp);
        ball->m_clp->m_pos[0] = kAnchorX - kCell / 2;
        ball->m_clp->m_pos[1] = 530;
        return std::unique_ptr<CBall>(ball);
    }
    // Where the real shot towards (x, y) settles: the flight from the launcher at speed
    // factor 1 until it is caught.
    std::string FlightCell(int x, int y)
    {
        std::unique_ptr<CBall> ball = Launcher("0");
        OClip* clip = ball->m_clp;
        const double dx = x - (clip->m_pos[0] + kCell / 2.0);
        const double dy = y - (clip->m_pos[1] + kCell / 2.0);
        const double len = std::hypot(dx, dy);
        clip->m_vel[0] = dx / len * m_env.m_store.speed;
        clip->m_vel[1] = dy / len * m_env.m_store.speed;
        for (int frame = 0; frame < 500; ++frame)
            if (ball->FlyStep())
                return CellText(ball->m_end_pos_i, ball->m_end_pos_j, ball->m_end_pos_i >= 0);
        return "none";
    }
    std::string SightCell(int x, int y)
    {
        std::unique_ptr<CBall> ball = Launcher("0");
        Sight().Update(x, y, ball.get());
        int i, j;
        const bool found = Sight().LandingCell(&i, &j);
        return CellText(i, j, found);
    }
    static std::string CellText(int i, int j, bool found)
    {
        return found ? "(" + std::to_string(i) + "," + std::to_string(j) + ")" : "none";
    }
    std::vector<const OClip*> PlacedDots()
    {
        std::vector<const OClip*> dots;
        for (int k = 0; k < Sight().PlacedDots(); ++k)
            dots.push_back(Sight().m_dots[static_cast<size_t>(k)]);
        return dots;
    }

    GameEnv m_env;
    CSight* m_sight = nullptr;
    std::vector<std::unique_ptr<OClip>> m_clips;
};

const std::vector<std::string> kField = {
    "0 1 2 3 4 5 0 1", " 1 2 . . . 0 1 2", "2 . . . . . 2 3", " 3 . . . . . 3", ". . . . . . . 4",
};

}  // namespace

TEST_F(SightTest, DotsLookAndSpacing)
{
    m_env.Load(kField);
    std::unique_ptr<CBall> ball = Launcher("3");
    Sight().Update(219, 100, ball.get());
    const auto dots = PlacedDots();
    ASSERT_GT(dots.size(), 10u);
    for (const OClip* dot : dots) {
        EXPECT_EQ(dot->m_transparency, CSight::kDotTransparency);
        EXPECT_EQ(dot->m_pos[2], 1.0);
        EXPECT_EQ(dot->m_cGroup, 3);
        EXPECT_TRUE(dot->m_Visible);
    }
    // Straight up: one spacing (14) apart until the glide into the cell.
    EXPECT_NEAR(dots[1]->m_pos[1] - dots[2]->m_pos[1], 14, 1e-9);
    EXPECT_NEAR(dots[2]->m_pos[1] - dots[3]->m_pos[1], 14, 1e-9);
    // A stable path reuses its dots.
    const size_t made = Sight().m_dots.size();
    Sight().Update(219, 100, ball.get());
    EXPECT_EQ(Sight().m_dots.size(), made);

    EXPECT_EQ(CSight::DotGroup(kStoneCode), 6);
    EXPECT_EQ(CSight::DotGroup(kFireballCode), 7);
    EXPECT_EQ(CSight::DotGroup(402), 2);
}

TEST_F(SightTest, SpacingRestartsAtTheWall)
{
    m_env.Load(kField);
    std::unique_ptr<CBall> ball = Launcher("1");
    Sight().Update(kGridX + kColumns * kCell + 200, 350, ball.get());  // into the right wall
    const auto dots = PlacedDots();
    ASSERT_GT(dots.size(), 5u);
    // The dots march right up to the place where the shot turns, which has a dot of its own,
    // and from there the spacing starts afresh.
    size_t corner = 0;
    for (size_t k = 1; k < dots.size(); ++k)
        if (dots[k]->m_pos[0] > dots[corner]->m_pos[0])
            corner = k;
    ASSERT_GT(corner, 1u);
    ASSERT_LT(corner + 2, dots.size());
    // The shot turns once its centre would pass the grid's right edge; one sub-step before.
    const double edge = kGridX + kColumns * kCell;
    const double dot_half = Sight().m_dot_clip->m_width / 2.0;
    EXPECT_LE(dots[corner]->m_pos[0] + dot_half, edge + 1e-9);
    EXPECT_GT(dots[corner]->m_pos[0] + dot_half, edge - m_env.m_store.speed / 3);
    auto gap = [&](size_t k) {
        return std::hypot(dots[k]->m_pos[0] - dots[k - 1]->m_pos[0], dots[k]->m_pos[1] - dots[k - 1]->m_pos[1]);
    };
    for (size_t k = 1; k < corner; ++k)
        EXPECT_NEAR(gap(k), 14, 1e-6) << "dot " << k;
    EXPECT_LE(gap(corner), 14 + 1e-9);
    EXPECT_NEAR(gap(corner + 1), 14, 1e-6);
    EXPECT_NEAR(gap(corner + 2), 14, 1e-6);
}

TEST_F(SightTest, FireballDotsStopAtTheWall)
{
    m_env.Load(kField);
    std::unique_ptr<CBall> ball = Launcher("F");
    Sight().Update(kGridX + kColumns * kCell + 200, 350, ball.get());
    int i, j;
    EXPECT_FALSE(Sight().LandingCell(&i, &j));
    const auto dots = PlacedDots();
    ASSERT_FALSE(dots.empty());
    for (size_t k = 1; k < dots.size(); ++k)
        EXPECT_GE(dots[k]->m_pos[0], dots[k - 1]->m_pos[0]);  // no bounce
    EXPECT_EQ(dots.back()->m_cGroup, 7);
}

TEST_F(SightTest, HiddenSightStaysHiddenThroughUpdates)
{
    m_env.Load(kField);
    std::unique_ptr<CBall> ball = Launcher("2");
    Sight().Update(219, 100, ball.get());
    Sight().SetVisible(false);
    Sight().Update(150, 100, ball.get());
    for (const OClip* dot : Sight().m_dots)
        EXPECT_FALSE(dot->m_Visible);
    Sight().SetVisible(true);
    Sight().Update(150, 100, ball.get());
    EXPECT_TRUE(PlacedDots().front()->m_Visible);
}

TEST_F(SightTest, FullColumnBehindTheCatchShowsNoCell)
{
    // Every cell taken: the back-off once walked for ever; now it gives up and shows no cell.
    std::vector<std::string> full;
    for (int j = 0; j < kRows; ++j)
        full.push_back("0 1 2 3 4 5 0 1");
    m_env.Load(full);
    std::unique_ptr<CBall> ball = Launcher("2");
    Sight().Update(219, 100, ball.get());
    int i, j;
    EXPECT_FALSE(Sight().LandingCell(&i, &j));
}

// The line runs the shot's own flight: where the two once parted (a back-off beside a wall, a
// catch past the top), they now agree, on every aim of a sweep over four grids.
TEST_F(SightTest, LandingCellAgainstTheFlight)
{
    const std::vector<std::string> kTopOnly = {"0 . . . . . . 1"};
    struct Aim {
        const std::vector<std::string>* grid;
        int x, y;
        const char* cell;
    };
    const Aim aims[] = {
        {&kField, 219, 100, "(3,1)"},   {&kField, 150, 60, "(2,1)"},
        {&kField, 120, 200, "(1,2)"},   {&kField, 300, 80, "(5,3)"},
        {&kField, 330, 140, "(6,4)"},   {&kField, 380, 300, "(4,1)"},  // off the right wall
        {&kField, 20, 420, "(6,5)"},    {&kField, 400, 420, "(0,4)"},  // twice off the walls
        {&kField, 100, 100, "(2,2)"},   {&kField, 12, 200, "(1,4)"},
        {&kField, 28, 200, "(1,4)"},  // a look-ahead into a taken cell near the left wall
        {&kTopOnly, 219, 100, "(4,0)"}, {&kTopOnly, 28, 155, "(1,0)"},  // caught past the top
        {&kTopOnly, 35, 230, "(2,0)"},
    };
    for (const Aim& a : aims) {
        m_env.Load(*a.grid);
        SCOPED_TRACE(testing::Message() << "aim (" << a.x << "," << a.y << ")");
        EXPECT_EQ(SightCell(a.x, a.y), a.cell);
        EXPECT_EQ(FlightCell(a.x, a.y), a.cell);
    }

    const std::vector<std::vector<std::string>> grids = {
        kField,
        kTopOnly,
        {"0 1 2 3 4 5 0 1", " 1 . 3 . 5 . 1 .", ". 2 . 3 . 1 . 0", " . . 4 . . 2 .", ". . . . 1 . . ."},
        {"0 1 2 3 4 5 0 1", " 1 2 3 4 5 0 1 2", "2 3 4 5 0 1 2 3", " 3 4 5 0 1 2 3 4", "4 5 0 1 2 3 4 5"}};
    int aimed = 0, differ = 0;
    for (const auto& grid : grids) {
        m_env.Load(grid);
        for (int x = 0; x <= 600; x += 14)
            for (int y = 20; y <= 515; y += 30) {
                ++aimed;
                differ += SightCell(x, y) != FlightCell(x, y) ? 1 : 0;
            }
    }
    EXPECT_EQ(differ, 0) << "of " << aimed << " aims";
}
