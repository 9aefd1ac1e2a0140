// The aiming line against the shot it promises: over many aims, grids, every speed setting and
// the ball kinds the line is drawn for, the line ends in the cell the shot settles in (for the
// fireball, where it first meets a ball), with its last dot in that cell.

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "game/field/AddRow.h"
#include "game/bonus/CBonus3.h"
#include "game/field/CGameField.h"
#include "game/field/CSight.h"
#include "game/shot/FlyControl.h"
#include "tests/support/FieldFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace game_test;

namespace {

// The game's own geometry: 12 x 12 cells.
std::string RealGeometry()
{
    return ParamText({{"width", "12"}, {"height", "12"}, {"easy.m_pause_before_move", "90"}});
}

// The speed option 0-5 as the game screen turns it into the speed factor.
double SpeedFactor(const CSrcStorage& store, int option)
{
    return store.m_k_speed_min + (store.m_k_speed_max - store.m_k_speed_min) * 0.2 * option;
}

// Grids from empty to dense; the bottom rows stay free, as they do while a sight exists.
const std::vector<std::vector<std::string>>& Grids()
{
    static const std::vector<std::vector<std::string>> grids = {
        {},
        {"0 1 2 3 4 5 0 1 2 3 4 5"},
        {"0 1 2 3 4 5 0 1 2 3 4 5", " 1 2 3 4 5 0 1 2 3 4 5 0", "2 3 4 5 0 1 2 3 4 5 0 1"},
        {"0 1 2 3 4 5 0 1 2 3 4 5", " 1 2 3 4 5 0 1 2 3 4 5 0", "2 3 4 5 0 1 2 3 4 5 0 1",
         " 3 4 5 0 1 2 3 4 5 0 1 2", "4 5 0 1 2 3 4 5 0 1 2 3", " 5 0 1 2 3 4 5 0 1 2 3 4",
         "0 1 2 3 4 5 0 1 2 3 4 5", " 1 2 3 4 5 0 1 2 3 4 5 0"},
        // ragged
        {"0 1 2 3 4 5 0 1 2 3 4 5", " 1 2 3 . 5 0 1 2 . 4 5 0", "2 3 . . 0 1 2 . . . 0 1",
         " 3 4 . . 1 . 3 . . . 1 2", "4 . . . 2 . . . . . 2 .", " . . . . 3 . . . . . 3",
         ". . . . 4 . . . . . . .", " . . . . 5"},
        // slots by the walls
        {"0 1 2 3 4 5 0 1 2 3 4 5", " . 2 3 4 5 0 1 2 3 4 5 .", ". 3 4 5 0 1 2 3 4 5 0 .",
         " 3 4 5 0 1 2 3 4 5 0 1 .", ". 5 0 1 2 3 4 5 0 1 2 3", " 5 0 1 2 3 4 5 0 1 2 3 .",
         ". 1 . . . . . . . . 4 ."},
        // sparse, with holes to slip through
        {"0 . 2 . 4 . 0 . 2 . 4 .", " . 2 . 4 . 0 . 2 . 4 . 0", "2 . . . 0 . . . 4 . . .",
         " . . 5 . . . 1 . . . 3 .", ". 5 . . . 3 . . . 1 . .", " . . . 1 . . . . 5 . . ."},
        // single balls hanging low
        {"0 1 . . . . . . . . 4 5", " 1 . . . . . . . . . 5", "2 . . . 3 3 . . . . . 1",
         " 3 . . . 4 . . . . . 2", "4 . . . 5 . . 2 . . . 3", " . . . . 0 . . 3 . . .",
         ". . . . 1 . . 4 . . . .", " . . . . . . . 5", ". . 0 . . . . . . . 3 ."},
    };
    return grids;
}

// The fireball's first contact with a ball: where its line ends. Nothing bursts.
class FirstHit : public ExplodeControl {
public:
    FirstHit(FieldWorld* world) : ExplodeControl(&world->m_store, world->m_net, world->m_fall) {}
    void ExplodeBall(CBall*, int, int) override
    {
        if (m_hit || !m_fireball)
            return;
        m_hit = true;
        m_i = m_fireball->m_end_pos_i;
        m_j = m_fireball->m_end_pos_j;
    }
    CBall* m_fireball = nullptr;
    bool m_hit = false;
    int m_i = -1, m_j = -1;
};

struct Cell {
    bool found = false;
    int i = -1, j = -1;
    bool operator==(const Cell& o) const { return found == o.found && (!found || (i == o.i && j == o.j)); }
};

struct Tally {
    int aims = 0;
    int end_differs = 0;  // the line's end cell is not the shot's
    int dot_differs = 0;  // the last dot lies outside the shot's cell
    int gaps = 0;         // two neighbouring dots further apart than the spacing
    int low_differs = 0;  // of the differing aims, those at or below the launcher ball's top
};

class AimingLine {
public:
    AimingLine() : m_world(true, RealGeometry()), m_hit(&m_world)
    {
        // A sight, as the field makes it for a sight bonus once a shot is over.
        m_world.Load({"0 1 2 3 4 5"});
        m_field.UpdateColours();
        m_world.m_add_row->m_status = AddRow::kIdle;
        g_colour_lost = false;
        m_store.m_bonus1_steps_left = 1000;
        m_field.Update(30);
        m_field.Update(30);
    }

    void UseGrid(const std::vector<std::string>& grid) { m_world.Load(grid); }
    void UseSpeed(int option) { m_store.m_k_speed = SpeedFactor(m_store, option); }

    // A new launcher ball of the token, resting on the launcher.
    void UseBall(const std::string& token)
    {
        CBall::DeleteWithClip(m_field.m_master_ball);
        m_field.m_master_ball = m_world.MakeBall(token);
        m_field.m_master_ball->m_clp->m_pos[0] = m_field.LauncherX();
        m_field.m_master_ball->m_clp->m_pos[1] = CGameField::kLauncherY;
        m_field.Update(30);  // the mover takes the new ball
        m_start_x = m_field.m_master_ball->m_clp->m_pos[0];
        m_start_y = m_field.m_master_ball->m_clp->m_pos[1];
    }

    // The line's end cell and the cell of its last dot, after the mouse moved to (x, y) and then
    // stayed there for the given ticks.
    void Line(int x, int y, int ticks, Cell* end, Cell* last_dot, bool* gap)
    {
        m_store.m_bonus1_steps_left = 1000;
        m_field.Aim(x, y);
        for (int t = 0; t < ticks; ++t)
            m_field.Update(30);
        CSight* sight = m_field.m_sight;
        ASSERT_TRUE(sight);
        end->found = sight->LandingCell(&end->i, &end->j);
        last_dot->found = false;
        *gap = false;
        const double spacing = m_store.sight_dist;
        for (int k = 1; k < sight->PlacedDots(); ++k) {
            const OClip* a = sight->m_dots[static_cast<size_t>(k - 1)];
            const OClip* b = sight->m_dots[static_cast<size_t>(k)];
            if (std::hypot(b->m_pos[0] - a->m_pos[0], b->m_pos[1] - a->m_pos[1]) > spacing + 1e-6)
                *gap = true;
        }
        if (sight->PlacedDots() > 0) {
            const OClip* dot = sight->m_dots[static_cast<size_t>(sight->PlacedDots() - 1)];
            last_dot->found = m_world.m_net->CellAt(static_cast<int>(dot->m_pos[0] + dot->m_width / 2.0),
                                                    static_cast<int>(dot->m_pos[1] + dot->m_height / 2.0),
                                                    &last_dot->i, &last_dot->j);
        }
    }

    // The real shot at (x, y): where it settles (a fireball: where it first meets a ball, or
    // where its flight ends). The ball goes back where it was shot from, without a burst.
    Cell Shot(int x, int y)
    {
        CBall* ball = m_field.m_master_ball;
        const double from_x = ball->m_clp->m_pos[0], from_y = ball->m_clp->m_pos[1];
        const bool fireball = ball->m_color == kFireballCode;
        if (fireball) {
            static_cast<CBonus3*>(ball)->m_explode_control = &m_hit;
            m_hit.m_fireball = ball;
            m_hit.m_hit = false;
        }
        m_field.Shoot(x, y);
        EXPECT_EQ(m_world.m_fly->m_master_ball, ball);
        m_world.m_fly->m_master_ball = nullptr;
        m_world.m_fly->m_status = FlyControl::kIdle;
        Cell cell;
        for (int frame = 0; frame < 1000; ++frame) {
            const bool over = ball->FlyStep();
            if (fireball && m_hit.m_hit) {
                cell.found = true;
                cell.i = m_hit.m_i;
                cell.j = m_hit.m_j;
                break;
            }
            if (over) {
                cell.found = ball->m_end_pos_i >= 0;
                cell.i = ball->m_end_pos_i;
                cell.j = ball->m_end_pos_j;
                break;
            }
        }
        OClip* clip = ball->m_clp;
        clip->m_pos[0] = from_x;
        clip->m_pos[1] = from_y;
        clip->m_vel[0] = clip->m_vel[1] = clip->m_vel[2] = 0;
        ball->m_end_pos_i = ball->m_end_pos_j = -1;
        m_field.m_master_ball = ball;
        return cell;
    }

    void Compare(int x, int y, int ticks, Tally* tally, std::vector<std::string>* examples)
    {
        Cell end, dot;
        bool gap = false;
        Line(x, y, ticks, &end, &dot, &gap);
        const Cell shot = Shot(x, y);
        ++tally->aims;
        const bool end_ok = end == shot;
        const bool dot_ok = !shot.found || dot == shot;
        tally->end_differs += end_ok ? 0 : 1;
        tally->dot_differs += dot_ok ? 0 : 1;
        tally->gaps += gap ? 1 : 0;
        tally->low_differs += (!end_ok || !dot_ok) && y >= CGameField::kLauncherY ? 1 : 0;
        if ((!end_ok || !dot_ok || gap) && examples->size() < 8)
            examples->push_back("aim (" + std::to_string(x) + "," + std::to_string(y) + ") line " + Text(end) +
                                " last dot " + Text(dot) + " shot " + Text(shot) + (gap ? " gap" : ""));
    }

    static std::string Text(const Cell& c)
    {
        return c.found ? "(" + std::to_string(c.i) + "," + std::to_string(c.j) + ")" : "none";
    }

    FieldWorld m_world;
    CSrcStorage& m_store = m_world.m_store;
    CGameField& m_field = *m_world.m_field;
    FirstHit m_hit;
    double m_start_x = 0, m_start_y = 0;
};

// Mouse points over the whole playing area, down to below the launcher.
std::vector<std::pair<int, int>> Aims(int step_x, int step_y)
{
    std::vector<std::pair<int, int>> aims;
    for (int x = 3; x < 600; x += step_x)
        for (int y = 5; y < 600; y += step_y)
            aims.emplace_back(x, y);
    return aims;
}

struct Kind {
    const char* name;
    const char* token;
    int step_x, step_y;  // between aims
};

void Report(const char* kind, int option, const Tally& t, const std::vector<std::string>& examples)
{
    std::printf(
        "%-10s speed %d: %5d aims, line end differs %4d, last dot off the cell %4d (aims at or below the "
        "launcher %4d), gaps %4d\n",
        kind, option, t.aims, t.end_differs, t.dot_differs, t.low_differs, t.gaps);
    for (const std::string& e : examples)
        std::printf("    %s\n", e.c_str());
}

}  // namespace

TEST(AimingLineTest, EndsWhereTheShotSettlesForEveryKindGridAndSpeed)
{
    // Stones and bombs fly as plain balls do: fewer aims for them.
    const Kind kinds[] = {
        {"plain", "2", 37, 43},
        {"stone", "S", 59, 61},
        {"bomb", "B3", 59, 61},
        {"fireball", "F", 37, 43},
    };
    for (const Kind& kind : kinds) {
        const auto aims = Aims(kind.step_x, kind.step_y);
        for (int option = 0; option <= 5; ++option) {
            AimingLine line;
            line.UseSpeed(option);
            line.UseBall(kind.token);
            Tally tally;
            std::vector<std::string> examples;
            for (const auto& grid : Grids()) {
                line.UseGrid(grid);
                for (const auto& [x, y] : aims)
                    line.Compare(x, y, 0, &tally, &examples);
            }
            Report(kind.name, option, tally, examples);
            EXPECT_EQ(tally.end_differs, 0) << kind.name << " at speed " << option;
            EXPECT_EQ(tally.dot_differs, 0) << kind.name << " at speed " << option;
            EXPECT_EQ(tally.gaps, 0) << kind.name << " at speed " << option;
        }
    }
}

// A face ball slides and jumps on the launcher while the mouse stays still: the line follows
// the ball and still ends where the shot from the ball's place settles.
TEST(AimingLineTest, FollowsAMovingFaceBall)
{
    const Kind kinds[] = {
        {"slides", "2a", 71, 67},
        {"jumps", "2b", 71, 67},
        {"both", "2c", 71, 67},
    };
    for (const Kind& kind : kinds) {
        const auto aims = Aims(kind.step_x, kind.step_y);
        for (int option = 0; option <= 5; ++option) {
            AimingLine line;
            line.UseSpeed(option);
            Tally tally;
            std::vector<std::string> examples;
            int n = 0;
            for (const auto& grid : {Grids()[2], Grids()[4], Grids()[5]}) {
                line.UseGrid(grid);
                for (const auto& [x, y] : aims) {
                    line.UseBall(kind.token);
                    line.Compare(x, y, 4 + (n++ * 7) % 30, &tally, &examples);
                }
            }
            Report(kind.name, option, tally, examples);
            EXPECT_EQ(tally.end_differs, 0) << kind.name << " at speed " << option;
            EXPECT_EQ(tally.dot_differs, 0) << kind.name << " at speed " << option;
            EXPECT_EQ(tally.gaps, 0) << kind.name << " at speed " << option;
        }
    }
}

namespace {

// What the line shows: every placed dot's place and look, and its end cell.
struct LineShot {
    std::vector<double> values;
    bool operator==(const LineShot& o) const { return values == o.values; }
    bool operator!=(const LineShot& o) const { return !(*this == o); }
    friend void PrintTo(const LineShot& s, std::ostream* out)
    {
        *out << "end (" << s.values[1] << "," << s.values[2] << "), " << (s.values.size() - 3) / 4 << " dots";
    }
};

LineShot Snapshot(const CSight& sight)
{
    LineShot s;
    int i, j;
    s.values.push_back(sight.LandingCell(&i, &j) ? 1 : 0);
    s.values.push_back(i);
    s.values.push_back(j);
    for (int k = 0; k < sight.PlacedDots(); ++k) {
        const OClip* dot = sight.m_dots[static_cast<size_t>(k)];
        s.values.push_back(dot->m_pos[0]);
        s.values.push_back(dot->m_pos[1]);
        s.values.push_back(dot->m_cGroup);
        s.values.push_back(dot->m_Visible ? 1 : 0);
    }
    return s;
}

class StillMouse : public AimingLine {
public:
    StillMouse()
    {
        m_store.bonus = std::vector<int>(6, 0);
        m_store.face_prob = 0;
    }
    // The line as a mouse move to the aim would draw it now.
    LineShot Fresh()
    {
        m_field.Aim(m_x, m_y);
        return Snapshot(*m_field.m_sight);
    }
    // Shoots at the aim and plays the level on with the mouse still until the next ball is on
    // the launcher and nothing flies, bursts, falls or pushes in. On every tick the line is the
    // one a mouse move would draw, the shot's own path while it flies, or nothing.
    void ShootAndWait()
    {
        CBall* shot = m_field.m_master_ball;
        m_field.Shoot(m_x, m_y);
        const LineShot path = Snapshot(*m_field.m_sight);
        for (int tick = 0; tick < 2000; ++tick) {
            const bool over = m_world.m_fly->m_status == FlyControl::kIdle;
            m_field.Update(30);
            CSight& sight = *m_field.m_sight;
            if (m_field.m_master_ball) {
                const LineShot held = Snapshot(sight);
                ASSERT_EQ(held, Fresh()) << "tick " << tick;
                EXPECT_EQ(sight.m_dots[0]->m_cGroup, CSight::DotGroup(m_field.m_master_ball->m_color));
            } else if (over) {
                // The shot is over and no ball waits (rows are pushed in): no line.
                EXPECT_EQ(sight.PlacedDots(), 0) << "tick " << tick;
                for (const OClip* dot : sight.m_dots)
                    EXPECT_FALSE(dot->m_Visible);
                ++m_ticks_without_line;
            } else {
                EXPECT_EQ(Snapshot(sight), path) << "tick " << tick;
            }
            m_world.Tick();
            if (m_field.m_master_ball && m_field.m_master_ball != shot && m_world.m_fly->m_status == 0 &&
                m_world.m_explode->m_status == 0 && m_world.m_fall->m_status == 0 &&
                m_world.m_add_row->m_status == 0)
                return;
        }
        ADD_FAILURE() << "the next ball never came";
    }

    int m_x = 0, m_y = 0;
    int m_ticks_without_line = 0;
};

}  // namespace

// A burst changes the grid under the line and a miss pushes rows in; with the mouse still the
// line is redrawn for the next ball, as a mouse move would draw it.
TEST(AimingLineTest, RightAfterAShotWithTheMouseStill)
{
    StillMouse level;
    level.UseGrid({"0 1 2 3 4 5 0 1 2 3 4 5", " 4 4 4 5 5 5 0 0 0 1 1 1"});
    level.m_field.UpdateColours();
    level.m_x = 250;
    level.m_y = 100;

    // A shot of the colour of the balls it lands under bursts them.
    const LineShot before_burst = level.Fresh();
    int i, j;
    ASSERT_TRUE(level.m_field.m_sight->LandingCell(&i, &j));
    ASSERT_EQ(j, 2);
    const int colour = level.m_world.m_net->GetBall(i, 1)->m_color;
    level.UseBall(std::to_string(colour));
    level.ShootAndWait();
    EXPECT_LT(level.m_world.m_net->CountBalls(), 24) << "the shot burst a group";
    EXPECT_NE(Snapshot(*level.m_field.m_sight), before_burst);

    // A shot that bursts nothing is the level's first miss: a row is pushed in.
    const LineShot before_row = Snapshot(*level.m_field.m_sight);
    const int balls = level.m_world.m_net->CountBalls();
    level.UseBall(colour == 2 ? "4" : "2");
    level.m_field.Aim(level.m_x, level.m_y);
    ASSERT_TRUE(level.m_field.m_sight->LandingCell(&i, &j));
    level.m_ticks_without_line = 0;
    level.ShootAndWait();
    EXPECT_GT(level.m_ticks_without_line, 3) << "the row took that long to push in";
    EXPECT_GT(level.m_world.m_net->CountBalls(), balls + 1) << "a row came in";
    EXPECT_NE(Snapshot(*level.m_field.m_sight), before_row);
}

// The line follows a change of the speed option and a loaded game at once, the mouse still.
TEST(AimingLineTest, RedrawnForANewSpeedAndALoadedGame)
{
    StillMouse level;
    level.UseGrid(Grids()[4]);
    level.UseBall("3");
    int changed = 0;
    for (int x = 20; x < 600; x += 45) {
        level.m_x = x;
        level.m_y = 300;
        level.UseSpeed(0);
        const LineShot slow = level.Fresh();
        level.UseSpeed(5);
        level.m_field.RefreshSight();
        const LineShot redrawn = Snapshot(*level.m_field.m_sight);
        EXPECT_EQ(redrawn, level.Fresh()) << "aim " << x;
        changed += redrawn != slow ? 1 : 0;
    }
    EXPECT_GT(changed, 0) << "some lines differ between the slowest and the fastest speed";

    OConfig saved;
    level.m_field.Save(&saved);
    StillMouse loaded;
    loaded.UseGrid(Grids()[1]);
    loaded.UseBall("1");
    loaded.m_x = level.m_x;
    loaded.m_y = level.m_y;
    const LineShot before = loaded.Fresh();
    loaded.m_field.Load(&saved);
    ASSERT_TRUE(loaded.m_field.m_master_ball);
    const LineShot after_load = Snapshot(*loaded.m_field.m_sight);
    EXPECT_NE(after_load, before);
    const LineShot fresh = loaded.Fresh();
    EXPECT_EQ(after_load, fresh);
}
