// A shot from the launcher to its cell: the flight with its wall bounces and catches, the glide
// into the cell centre and the hand-over to the burst control.
#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/OSound.h"
#include "engine/Random.h"
#include "game/grid/CSimpleBall.h"
#include "game/grid/CSoundStorage.h"
#include "game/grid/ShotFlight.h"
#include "platform/fake/FakeAudio.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/GameFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using game_test::Canon;
using game_test::GameEnv;
using game_test::LevelRig;
using game_test::TestBonus;

namespace {

// A rig whose chooser plays the wall sound through a recording fake.
class Flight : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = MakeTempFolder() + "/";
        std::filesystem::create_directories(m_root + "wav");
        ASSERT_TRUE(
            WriteEncipheredFile((m_root + "wav/sounds.cfg").c_str(), "cball = { a5=[5] }\n", QV_KEY_GAME, 8));
        ASSERT_TRUE(WriteFileBytes(m_root + "wav/5.wav", MakeToneWav(1, 16, 22050, 50)));
        ASSERT_TRUE(WriteFileBytes(m_root + "wav/g6.wav", MakeToneWav(1, 16, 22050, 50)));
        ASSERT_TRUE(m_sound.SetMode(nullptr, 1));
        m_chooser = std::make_unique<CSoundStorage>(m_sound, m_root);
        ASSERT_TRUE(m_sound.Load(kWallSoundId, m_root + "wav/g6.wav"));
        m_rig.m_env.m_store.m_sound_storage = m_chooser.get();
    }
    void TearDown() override
    {
        m_rig.m_env.m_store.m_sound_storage = nullptr;
        std::filesystem::remove_all(m_root);
    }
    int WallSounds()
    {
        int n = 0;
        const int voice = m_sound.m_sounds.at(kWallSoundId).m_sound_data->m_voice;
        for (const auto& play : m_fake.Plays())
            n += play.voice == voice;
        return n;
    }
    // Shoots and flies until the ball is caught; the cell it was caught for.
    spoint Caught(const std::string& token, double x, double y, int* ticks)
    {
        CBall* ball = m_rig.Shoot(token, x, y);
        for (*ticks = 1; *ticks < 500; ++*ticks) {
            m_rig.Tick();
            if (m_rig.m_fly.m_status != FlyControl::kFlying)
                break;
        }
        return m_rig.m_fly.m_status == FlyControl::kGliding ? spoint{ball->m_end_pos_i, ball->m_end_pos_j}
                                                            : spoint{-1, -1};
    }

    FakeAudio m_fake;
    OSound m_sound{m_fake};
    std::unique_ptr<CSoundStorage> m_chooser;
    std::string m_root;
    LevelRig m_rig;
};

}  // namespace

// Aims from the launcher (centre 219, 553) to the landing cell. The grid spans x 12-403 and
// y 22-422; a clip bounces when its left edge would pass 12 or 357.
TEST_F(Flight, AimsAndTheirCells)
{
    const struct {
        const char* name;
        std::vector<std::string> grid;
        double x, y;
        int i, j;
        int bounces;
    } cases[] = {
        {"straight up, empty grid: caught at the top", {}, 219, 0, 4, 0, 0},
        {"up and right, empty grid", {}, 300, 0, 6, 0, 0},
        {"off the left wall to the top", {}, 12, 300, 5, 0, 1},
        {"off the right wall to the top", {}, 403, 330, 2, 0, 1},
        {"off the walls three times", {}, 12, 450, 4, 0, 3},
        {"under a hanging ball in the way", {". . . 1", " . . . 1", ". . . 1", " . . . 1"}, 219, 0, 4, 4, 0},
        {"a ball beside the path is passed by", {".", ".", "1"}, 150, 0, 3, 0, 0},
        {"under a row, between two balls", {"1 1 1 1 1 1 1 1", " 2 . . . . . 2"}, 219, 0, 3, 1, 0},
        {"under the top row beside a gap", {"1 1 1 . 1 1 1 1"}, 219, 0, 3, 1, 0},
        {"into the gap", {"1 1 1 . 1 1 1 1"}, 173, 45, 3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_rig.m_env.Load(c.grid);
        const int walls = WallSounds();
        int ticks = 0;
        const spoint cell = Caught("3", c.x, c.y, &ticks);
        EXPECT_EQ(cell.i, c.i);
        EXPECT_EQ(cell.j, c.j);
        EXPECT_EQ(WallSounds() - walls, c.bounces);
        ASSERT_TRUE(m_rig.RunUntilQuiet());
        const CBall* landed = m_rig.m_env.m_net->GetBall(c.i, c.j);
        EXPECT_TRUE(landed && landed->m_color == 3);
        m_fake.Advance(1000);
    }
}

// The glide eases the ball into its cell: the sub-pixel drawing ends within a pixel of the
// centre, and putting it into the grid places it exactly.
TEST_F(Flight, GlideAndPlacing)
{
    m_rig.m_env.Load({". . . . X1 X1", " . . . X1"});
    int ticks = 0;
    const spoint cell = Caught("2a", 219, 0, &ticks);
    ASSERT_EQ(m_rig.m_fly.m_status, FlyControl::kGliding);
    CBall* flying = m_rig.m_fly.m_master_ball;
    flying->m_clp->m_subpixel = true;
    flying->m_clp->m_Stop = true;  // its look has played out: it will show a face animation
    int glide = 0;
    while (m_rig.m_fly.m_status == FlyControl::kGliding && glide < 50) {
        m_rig.m_fly.Update(30);
        ++glide;
    }
    EXPECT_LE(glide, 8);
    // Landed in this tick: in the grid, exactly placed, animated; the burst control has run.
    EXPECT_EQ(m_rig.m_fly.m_status, FlyControl::kLanded);
    EXPECT_EQ(m_rig.m_fly.m_master_ball, nullptr);
    CBall* placed = m_rig.m_env.m_net->GetBall(cell.i, cell.j);
    ASSERT_EQ(placed, flying);
    const dpoint at = m_rig.m_env.m_net->CellPosition(cell.i, cell.j);
    EXPECT_EQ(placed->m_clp->m_pos[0], at.x);
    EXPECT_EQ(placed->m_clp->m_pos[1], at.y);
    EXPECT_FALSE(placed->m_clp->m_subpixel);
    EXPECT_FALSE(placed->m_clp->m_Stop);    // the face animation replaced the still clip
    EXPECT_EQ(placed->m_clp->m_cGroup, 2);  // the face clip shows the ball's colour
    int shaken = 0;
    for (const auto& column : m_rig.m_env.m_net->m_cells)
        for (CBall* b : column)
            if (b && b->m_color >= 100)
                shaken += static_cast<TestBonus*>(b)->m_animations > 0;
    EXPECT_GE(shaken, 1);
    m_rig.m_fly.Update(30);
    EXPECT_EQ(m_rig.m_fly.m_status, FlyControl::kIdle);  // idle one tick later
}

// With every cell taken behind the catch point there is nowhere to go: the ball is dropped,
// nothing bursts, and the flight still passes through "landed".
TEST_F(Flight, NoFreeCellDiscardsTheShot)
{
    std::vector<std::string> full(game_test::kRows, "1 2 1 2 1 2 1 2");
    m_rig.m_env.Load(full);
    const int before = m_rig.m_env.m_net->CountBalls();
    const size_t clips = m_rig.m_env.m_engine->m_clips.size();
    int ticks = 0;
    const spoint cell = Caught("2", 219, 0, &ticks);
    EXPECT_EQ(cell.i, -1);
    EXPECT_EQ(m_rig.m_fly.m_status, FlyControl::kLanded);
    EXPECT_EQ(m_rig.m_fly.m_master_ball, nullptr);
    EXPECT_EQ(m_rig.m_env.m_engine->m_clips.size(), clips);
    EXPECT_EQ(m_rig.m_env.m_net->CountBalls(), before);
    EXPECT_EQ(m_rig.m_explode.m_status, ExplodeControl::kIdle);
    m_rig.Tick();
    EXPECT_EQ(m_rig.m_fly.m_status, FlyControl::kIdle);
}

// A row came in while the ball glided: its cell is taken, the ball is dropped without a burst.
TEST_F(Flight, ACellTakenDuringTheGlide)
{
    int ticks = 0;
    const spoint cell = Caught("1", 219, 0, &ticks);
    ASSERT_EQ(m_rig.m_fly.m_status, FlyControl::kGliding);
    CBall* other = m_rig.m_env.MakeBall("1");
    ASSERT_TRUE(m_rig.m_env.m_net->PutBall(other, cell.i, cell.j));
    while (m_rig.m_fly.m_status == FlyControl::kGliding)
        m_rig.m_fly.Update(30);
    EXPECT_EQ(m_rig.m_fly.m_status, FlyControl::kLanded);
    EXPECT_EQ(m_rig.m_env.m_net->GetBall(cell.i, cell.j), other);
    EXPECT_EQ(m_rig.m_env.m_net->CountBalls(), 1);
    EXPECT_EQ(m_rig.m_explode.m_status, ExplodeControl::kIdle);
}

// The simulation copy flies the same way without a screen or sounds; a dropped ball's clip is
// deleted directly (the sanitizer build checks that nothing leaks).
TEST(FlightSimulation, SameCellsWithoutAScreen)
{
    auto play = [](bool screen) {
        LevelRig rig(screen);
        std::vector<std::string> pictures;
        rig.m_env.Load({"1 1 1 . 1 1 1 1", " 2 2 . 3 3", ". . . . 4"});
        const struct {
            const char* token;
            double x, y;
        } shots[] = {{"4", 12, 300}, {"3", 219, 0}, {"2", 403, 330}, {"1", 173, 45}};
        for (const auto& shot : shots) {
            rig.Shoot(shot.token, shot.x, shot.y);
            EXPECT_TRUE(rig.RunUntilQuiet());
            for (const std::string& row : rig.m_env.Picture())
                pictures.push_back(row);
            pictures.push_back("--");
        }
        std::vector<std::string> full(game_test::kRows, "1 2 1 2 1 2 1 2");
        rig.m_env.Load(full);
        rig.Shoot("3", 219, 0);
        EXPECT_TRUE(rig.RunUntilQuiet());
        EXPECT_EQ(rig.m_env.m_net->CountBalls(), game_test::kRows * game_test::kColumns);
        return pictures;
    };
    const auto on_screen = play(true);
    EXPECT_EQ(play(false), on_screen);
    EXPECT_EQ(std::count(on_screen.begin(), on_screen.end(), std::string("--")), 4);
}

// A shot saved in flight comes back at its place with its velocity and flies on to the same cell.
TEST(FlightSave, AShotInFlightContinuesAfterLoading)
{
    LevelRig rig;
    rig.m_env.Load({"5 5 5 5 5 5 5 5"});
    rig.Shoot("2b", 100, 0);
    for (int t = 0; t < 5; ++t)
        rig.Tick();
    ASSERT_EQ(rig.m_fly.m_status, FlyControl::kFlying);
    OConfig saved;
    rig.m_fly.Save(&saved);
    EXPECT_EQ(saved.GetInt("FlyControl.m_master_ball.exist", 0), 1);
    EXPECT_EQ(saved.GetInt("FlyControl.m_master_ball.m_character", 0), 2);
    EXPECT_EQ(saved.GetInt("FlyControl.m_status", 0), 1);
    ASSERT_TRUE(rig.RunUntilQuiet());
    const auto expected = rig.m_env.Picture();

    LevelRig other;
    other.m_env.Load({"5 5 5 5 5 5 5 5"});
    OConfig text;
    ASSERT_EQ(text.LoadFromString(saved.ToText()), 0);
    other.m_fly.Load(&text);
    ASSERT_NE(other.m_fly.m_master_ball, nullptr);
    EXPECT_EQ(other.m_fly.m_master_ball->m_character, 2);
    EXPECT_EQ(other.m_fly.m_status, FlyControl::kFlying);
    ASSERT_TRUE(other.RunUntilQuiet());
    EXPECT_EQ(other.m_env.Picture(), expected);

    // No ball: none comes back, and a held one is deleted.
    OConfig empty;
    empty.SetInt("FlyControl.m_master_ball.exist", 0);
    rig.Shoot("1", 100, 0);
    rig.m_fly.Load(&empty);
    EXPECT_EQ(rig.m_fly.m_master_ball, nullptr);
    EXPECT_EQ(rig.m_fly.m_status, FlyControl::kIdle);
}

namespace {

// A grid of the fixtures' shape with the measures given, filled at random: rows from the top
// down to a random depth with more or fewer gaps, now and then a ball in the bottom row or off its cell's
// place by a few pixels, and now and then one without a clip.
struct ZoneGrid {
    ZoneGrid(const char* cell, const char* pitch, const char* k_catch, unsigned seed)
        : env(false, game_test::ParamText({{"cell_size", cell}, {"cell_size_v", pitch}, {"k_catch", k_catch}}))
    {
        SeedRand(seed);
        CGameNet& net = *env.m_net;
        const int depth = 1 + Rand() % (net.m_height - 1);
        const int kept_of_five = 1 + Rand() % 4;
        for (int j = 0; j < net.m_height; ++j)
            for (int i = 0; i < net.m_width; ++i) {
                const bool low = j == net.m_height - 1 && Rand() % 6 == 0;
                if (!low && (j >= depth || Rand() % 5 >= kept_of_five))
                    continue;
                CBall* ball = env.MakeBall(std::to_string(Rand() % 4));
                ball->m_net = &net;
                net.PutBall(ball, i, j);
                if (Rand() % 9 == 0) {
                    ball->m_clp->m_pos[0] += Rand() % 9 - 4;
                    ball->m_clp->m_pos[1] += Rand() % 9 - 4;
                }
                if (Rand() % 40 == 0) {
                    delete ball->m_clp;
                    ball->m_clp = nullptr;
                }
            }
        zones.Take(env.m_store, net);
    }

    GameEnv env;
    CatchZones zones;
};

const char* const kZoneMeasures[][3] = {{"46", "40", "0.8"},
                                        {"45.7", "39.58", "0.8"},
                                        {"33.3", "28.84", "1.3"},
                                        {"46", "40", "0.45"}};

}  // namespace

// Every whole point at which a look-ahead finds a taken cell, or lies within the catch distance
// of a ball (with a pixel of truncation either way), is in a zone; points well below every
// ball are not.
TEST(FlightZones, EveryPointThatCanCatchLiesInAZone)
{
    for (const auto& m : kZoneMeasures)
        for (unsigned seed = 1; seed <= 6; ++seed) {
            ZoneGrid grid(m[0], m[1], m[2], seed);
            const CGameNet& net = *grid.env.m_net;
            const CSrcStorage& p = grid.env.m_store;
            ASSERT_TRUE(grid.zones.usable);
            int taken = 0, near_balls = 0, lowest = -1;
            for (int x = net.m_x0 - 80; x <= net.m_x0 + net.m_width * p.cell_size + 80; ++x)
                for (int y = net.m_y0 - 80; y <= net.m_y0 + net.m_height * p.cell_size_v + 80; ++y) {
                    int i, j;
                    if (net.CellAt(x, y, &i, &j) && !net.IsEmpty(i, j)) {
                        ++taken;
                        ASSERT_TRUE(grid.zones.Near(x, y))
                            << m[0] << " seed " << seed << ": " << x << "," << y << " cell " << i << "," << j;
                    }
                }
            const double reach = p.cell_size * p.k_catch + std::sqrt(2.0);
            for (int bi = 0; bi < net.m_width; ++bi)
                for (int bj = 0; bj < net.m_height; ++bj) {
                    const CBall* b = net.GetBall(bi, bj);
                    if (!b || !b->m_clp)
                        continue;
                    lowest = std::max(lowest, bj);
                    const dpoint c = b->Centre();
                    for (int x = static_cast<int>(c.x - reach) - 1; x <= c.x + reach + 1; ++x)
                        for (int y = static_cast<int>(c.y - reach) - 1; y <= c.y + reach + 1; ++y) {
                            if (std::hypot(c.x - x, c.y - y) >= reach)
                                continue;
                            ++near_balls;
                            ASSERT_TRUE(grid.zones.Near(x, y))
                                << m[0] << " seed " << seed << ": " << x << "," << y;
                        }
                }
            EXPECT_GT(taken, 100);
            EXPECT_GT(near_balls, 100);
            // Two rows and a ball below the lowest ball the zones are over.
            if (lowest >= 0 && lowest < net.m_height - 4) {
                const int y = static_cast<int>(net.CellCentre(0, lowest + 3).y + p.cell_size);
                for (int x = net.m_x0; x < net.m_x0 + net.m_width * p.cell_size; ++x)
                    ASSERT_FALSE(grid.zones.Near(x, y)) << m[0] << " seed " << seed << ": " << x << "," << y;
            }
        }
}

// Flights over the grid with its zones fly exactly as without, frame by frame: the same places,
// turns, catches and target cells, from the launcher towards every aiming point, on random
// grids with several measures and catch distances; and in one call up to the catching frame.
TEST(FlightZones, AFlightOverItsZonesFliesAsWithout)
{
    constexpr int kFrames = 400;
    int caught = 0, top_row = 0;
    for (const auto& m : kZoneMeasures)
        for (unsigned seed = 1; seed <= 8; ++seed) {
            ZoneGrid grid(m[0], m[1], m[2], seed);
            const CGameNet& net = *grid.env.m_net;
            const CSrcStorage& p = grid.env.m_store;
            const double bx = net.m_x0 + net.m_width * p.cell_size / 2 - p.cell_size / 2;
            const double by = net.m_y0 + net.m_height * p.cell_size_v + 60;
            for (int tx = -40; tx <= 640; tx += 7)
                for (int ty : {-300, 0, 200, 400}) {
                    FlightProbe with, without;
                    with.x = without.x = bx;
                    with.y = without.y = by;
                    AimVelocity(bx, by, tx, ty, p.cell_size, p.speed * p.m_k_speed, &with.vx, &with.vy);
                    without.vx = with.vx;
                    without.vy = with.vy;
                    const auto same = [](const FlightProbe& u, const FlightProbe& v) {
                        return u.x == v.x && u.y == v.y && u.vx == v.vx && u.vy == v.vy && u.end_i == v.end_i &&
                               u.end_j == v.end_j;
                    };
                    // The flight up to its catching frame in one call stops where the frames do.
                    FlightProbe until = with;
                    const int flown = FlyUntilCaught(&until, p, net, grid.zones, kFrames);
                    int frame = 0;
                    for (; frame < kFrames; ++frame) {
                        if (frame == flown) {
                            ASSERT_TRUE(same(until, without))
                                << m[0] << " seed " << seed << " aim " << tx << "," << ty;
                        }
                        int turns_with = 0, turns_without = 0;
                        const bool a = FlyFrame(&with, p, net, &turns_with, nullptr, &grid.zones);
                        const bool b = FlyFrame(&without, p, net, &turns_without, nullptr);
                        ASSERT_EQ(a, b)
                            << m[0] << " seed " << seed << " aim " << tx << "," << ty << " frame " << frame;
                        ASSERT_TRUE(same(with, without))
                            << m[0] << " seed " << seed << " aim " << tx << "," << ty;
                        ASSERT_EQ(turns_with, turns_without);
                        if (a) {
                            ++caught;
                            top_row += with.end_j == 0;
                            break;
                        }
                    }
                    EXPECT_EQ(flown, frame) << m[0] << " seed " << seed << " aim " << tx << "," << ty;
                }
        }
    EXPECT_GT(caught, 2000);
    EXPECT_GT(top_row, 50);
}
