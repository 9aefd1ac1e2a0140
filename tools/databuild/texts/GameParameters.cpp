// The game parameters written to qorvanet.cfg, with the reasons for each value. These are
// starting values: tune them by playing, keeping the notes next to each value up to date.
//
// Lists "by colours present" hold six entries: entry n - 1 is used while n colours are in play.

#include "tools/databuild/texts/GridGeometry.h"
#include "tools/databuild/texts/Texts.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using List = std::vector<int>;

struct Writer {
    std::string text;
    std::string indent;

    void Int(const char* key, int v) { text += indent + key + "=" + std::to_string(v) + "\n"; }
    void Float(const char* key, double v)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", v);
        text += indent + key + "=" + buf + "\n";
    }
    void Ints(const std::string& key, const List& v)
    {
        text += indent + key + "=[";
        for (size_t i = 0; i < v.size(); ++i)
            text += (i ? " " : "") + std::to_string(v[i]);
        text += "]\n";
    }
};

// One difficulty's values.
struct Level {
    const char* name;
    List bonus;              // per cent chance that a new launcher ball is a bonus ball
    List field_bonus;        // the same for balls of added rows and of the level start
    List bonus_weights[14];  // launcher bonus kinds 1-14
    List field_weights[14];  // added-row and level-start bonus kinds 1-14
    List add_rows, waves, faces_step;
    int face_prob, bonus1_steps, bonus7_steps, bonus8_steps;
    int pause_before_move, water_count_step, time_on_step;
};

const List kNone = {0, 0, 0, 0, 0, 0};

List Same(int v)
{
    return List(6, v);
}

std::vector<Level> Levels()
{
    std::vector<Level> levels(3);
    Level& e = levels[0];
    Level& m = levels[1];
    Level& h = levels[2];
    e.name = "easy";
    m.name = "medium";
    h.name = "hard";

    // Launcher bonus chance grows with the colours in play: with many colours a plain ball
    // matches less often, and a bonus ball is the way out. Novice gets the most help.
    e.bonus = {6, 7, 8, 9, 10, 12};
    m.bonus = {5, 6, 7, 8, 8, 10};
    h.bonus = {4, 5, 6, 7, 7, 8};

    // Bonus balls in added rows (the level start uses the six-colour entry: 60 balls at 6 %
    // give three or four bonus balls to aim at). Master has more of them, but more are stones.
    e.field_bonus = {5, 5, 5, 6, 6, 6};
    m.field_bonus = {5, 5, 6, 6, 7, 7};
    h.field_bonus = {6, 6, 7, 7, 8, 8};

    // Launcher bonus kinds. Kinds 9, 11, 12 and 14 have no ball of their own (9 would widen
    // the lonely-ball blast, 11 and 12 the colour blast, 14 would make no ball at all), so they
    // weigh 0. The joker's weight makes a fireball while all six colours are in play.
    // A painter is little use with one or two colours; a colour blast with one colour would
    // clear the field by itself, so both are rarer at the end of a level. The stone is the
    // one unwelcome launcher ball: rare for Novice, common for Master.
    for (Level* l : {&e, &m, &h})
        for (int k : {9, 11, 12, 14}) {
            l->bonus_weights[k - 1] = kNone;
            l->field_weights[k - 1] = kNone;
        }
    e.bonus_weights[0] = Same(10);                // sight
    e.bonus_weights[1] = Same(12);                // joker
    e.bonus_weights[2] = {6, 6, 8, 8, 8, 8};      // fireball
    e.bonus_weights[3] = Same(8);                 // bomb
    e.bonus_weights[4] = {4, 6, 10, 10, 10, 10};  // painter
    e.bonus_weights[5] = Same(2);                 // stone
    e.bonus_weights[6] = Same(10);                // double score
    e.bonus_weights[7] = Same(5);                 // quadruple score
    e.bonus_weights[9] = {6, 6, 8, 8, 8, 8};      // lonely-ball blast
    e.bonus_weights[12] = {2, 4, 6, 7, 8, 8};     // colour blast

    m.bonus_weights[0] = Same(8);
    m.bonus_weights[1] = Same(10);
    m.bonus_weights[2] = {5, 5, 6, 6, 6, 6};
    m.bonus_weights[3] = Same(8);
    m.bonus_weights[4] = {3, 5, 8, 8, 8, 8};
    m.bonus_weights[5] = Same(6);
    m.bonus_weights[6] = Same(8);
    m.bonus_weights[7] = Same(4);
    m.bonus_weights[9] = {5, 5, 6, 6, 6, 6};
    m.bonus_weights[12] = {2, 3, 5, 6, 6, 6};

    h.bonus_weights[0] = Same(6);
    h.bonus_weights[1] = Same(8);
    h.bonus_weights[2] = {4, 4, 5, 5, 5, 5};
    h.bonus_weights[3] = Same(8);
    h.bonus_weights[4] = {2, 4, 6, 6, 6, 6};
    h.bonus_weights[5] = Same(12);
    h.bonus_weights[6] = Same(6);
    h.bonus_weights[7] = Same(3);
    h.bonus_weights[9] = {4, 4, 5, 5, 5, 5};
    h.bonus_weights[12] = {1, 2, 4, 4, 4, 4};

    // Added-row and level-start kinds. Rows never hold fireballs or painters: kind 3's weight
    // would count for the bomb and kind 5's for the stone, so both stay 0 and the bomb and
    // stone weights say what they mean. The stone range also widens by the level number, so
    // later levels bring more stones on every difficulty.
    for (Level* l : {&e, &m, &h}) {
        l->field_weights[2] = kNone;
        l->field_weights[4] = kNone;
    }
    e.field_weights[0] = Same(10);  // sight
    e.field_weights[1] = Same(10);  // joker (a bomb while six colours are in play)
    e.field_weights[3] = Same(12);  // bomb
    e.field_weights[5] = Same(6);   // stone
    e.field_weights[6] = Same(10);  // double score
    e.field_weights[7] = Same(6);   // quadruple score
    e.field_weights[9] = Same(8);   // lonely-ball blast
    e.field_weights[12] = Same(6);  // colour blast

    m.field_weights[0] = Same(8);
    m.field_weights[1] = Same(8);
    m.field_weights[3] = Same(12);
    m.field_weights[5] = Same(12);
    m.field_weights[6] = Same(8);
    m.field_weights[7] = Same(5);
    m.field_weights[9] = Same(6);
    m.field_weights[12] = Same(5);

    h.field_weights[0] = Same(6);
    h.field_weights[1] = Same(6);
    h.field_weights[3] = Same(12);
    h.field_weights[5] = Same(20);
    h.field_weights[6] = Same(6);
    h.field_weights[7] = Same(4);
    h.field_weights[9] = Same(5);
    h.field_weights[12] = Same(4);

    // Rows per insertion: one at a time on every difficulty. The level harness (qv_levelrun, the
    // demo player over 200 levels, games restarting after level 20) showed two rows a time at
    // five or six colours too steep: with Master's {1 1 1 2 2 2} the demo won 12 % of strategy
    // levels and 6 % of arcade levels, with Expert's {1 1 1 1 1 2} 36 % and 55 %. The
    // difficulties now differ by their waves, their time steps and their stones instead.
    e.add_rows = Same(1);
    m.add_rows = Same(1);
    h.add_rows = Same(1);

    // Waves: a cycle allows w + 1 misses, then w, ... down to 1 before each insertion. The
    // gauge shows the misses left as waves x m_water_count_step segments of its 12, so the
    // product stays at 11 or below (10, 8 and 9 at most here: the tank starts nearly full).
    // Expert and Master allow one miss less while five or six colours are in play, the hardest
    // stretch of a level. Strategy levels won by the demo: Novice 84 %, Expert 66 % (36 %
    // before), Master 35 % (12 % before); won levels take 87, 95 and 113 shots.
    e.waves = Same(5);
    m.waves = {4, 4, 4, 4, 3, 3};
    h.waves = {3, 3, 3, 3, 2, 2};
    e.water_count_step = 2;
    m.water_count_step = 2;
    h.water_count_step = 3;

    // Arcade: one step of the wave allowance per this many milliseconds. Arcade levels won by
    // the demo: Novice 94 % at 6 s (99 % at 9 s, where rows hardly mattered), Expert 68 % at
    // 5 s (55 % before), Master 24 % at 4.5 s (6 % before; 5 s gave 23 %, 4 s 12 %).
    e.time_on_step = 6000;
    m.time_on_step = 5000;
    h.time_on_step = 4500;

    // Faces: a face ball moves on the launcher (harder to aim) but three equal faces burst
    // whatever their colours. The first stage of the face cycle offers one face only, so a long
    // first stage makes face groups easy; Master cycles through the faces sooner.
    e.face_prob = 15;
    m.face_prob = 22;
    h.face_prob = 30;
    e.faces_step = {10, 8, 6, 4};
    m.faces_step = {8, 6, 5, 4};
    h.faces_step = {6, 5, 4, 3};

    // A face ball waits this long before it starts to move. The start sound needs a pause
    // that is not a multiple of 30 ms (the tick), and face 3's clock runs 60 ms a tick, so the
    // pause is 15 past a multiple of 60: every face announces its start.
    e.pause_before_move = 5415;
    m.pause_before_move = 3615;
    h.pause_before_move = 2415;

    // Timed bonuses: the sight serves bonus1_steps - 1 shots (at least 2, or no sight is ever
    // shown); double and quadruple score last a few shots (time steps in the arcade game).
    e.bonus1_steps = 8;
    m.bonus1_steps = 6;
    h.bonus1_steps = 4;
    e.bonus7_steps = 5;
    m.bonus7_steps = 4;
    h.bonus7_steps = 3;
    e.bonus8_steps = 3;
    m.bonus8_steps = 3;
    h.bonus8_steps = 2;
    return levels;
}

}  // namespace

std::string GameParameterText()
{
    Writer w;
    w.text = "// Qorvanet game parameters\n";

    // Grid: 12 x 12 cells of 46 pixels, rows 40 pixels apart (46 * sqrt(3) / 2), so the balls
    // pack hexagonally. 12 * 46 + 23 = 575 pixels wide, centred in the 600-pixel playing area;
    // the last row ends at y 508, clear of the launcher at 530. As many rows as columns, which
    // the saved-level cell numbering needs.
    w.Int("x", geometry::kGridX);
    w.Int("y", geometry::kGridY);
    w.Int("width", geometry::kColumns);
    w.Int("height", geometry::kRows);

    // Shot speed in pixels per frame at speed factor 1: about 730 pixels a second, so a shot
    // crosses the field in under a second. A frame moves in three sub-steps; even at the
    // fastest speed factor a sub-step (22 * 1.6 / 3 = 11.7) is well under half a ball, so
    // a shot can never pass through a ball between two looks.
    w.Float("speed", 22.0);
    w.Float("cell_size", geometry::kCell);
    // The glide into the cell covers 1 / (3 * k_break) of the remaining distance per
    // sub-step; at 1.2 it settles in about four frames, visibly but quickly. Values near 0.5
    // would overshoot and, in the sight's preview, never settle.
    w.Float("k_break", 1.2);
    // A flying ball is caught when its look-ahead point comes within 0.8 ball sizes of a
    // ball: near enough to slip through gaps that look open, far enough not to pass through.
    w.Float("k_catch", 0.8);
    w.Float("cell_size_v", geometry::kRowPitch);
    // The speed option (0-4) gives 0.6, 0.8, 1.0 (the default option 2), 1.2 and 1.4.
    w.Float("m_k_speed_min", 0.6);
    w.Float("m_k_speed_max", 1.6);

    std::vector<Level> levels = Levels();

    // Dots of the aiming line 14 pixels apart: a dotted line, not a string of beads.
    w.Float("sight_dist", 14.0);
    // A loose ball drops 40 to 140 pixels at 5 to 11 pixels per frame before it bursts: a
    // short, lively fall. The fireworks of the end animation use the same speeds.
    w.Float("m_fall_speed_min", 5.0);
    w.Float("m_fall_speed_max", 11.0);
    w.Float("m_fall_dist_min", 40.0);
    w.Float("m_fall_dist_max", 140.0);
    // A burst lasts 16 ticks (half a second): the splinters step a frame back every 4 ticks
    // and are gone by then.
    w.Int("explode_time", 16);
    // Splinters fall under a light gravity so the burst sprays up and then drops.
    w.Float("gravity_vector", 0.35);

    // Rows glide 5 pixels a tick: a pass over 12 rows takes about half a second.
    w.Float("adding_speed", 5.0);
    // The level start places two balls every second tick: 60 balls in about 1.8 s.
    w.Int("skip_before_adding_n", 2);
    // Splinter speeds in pixels per tick (the screen moves them a second time each tick).
    w.Float("explode_min", 1.0);
    w.Float("explode_max", 4.0);
    // An idle face or bonus ball winks every 3 s, half of the time.
    w.Int("m_timer_before_animation", 3000);
    w.Int("m_probability_animation", 50);
    // A bomb's fuse burns 2.4 s of play (it pauses while balls fall or rows come in).
    w.Int("m_fusing_time", 2400);
    // A moving face ball slides 1.6 pixels a tick and jumps 42 pixels high (6.5^2 / 2 / 0.5),
    // staying clear of the second-last row.
    w.Float("m_horisont_vel", 1.6);
    w.Float("m_vertical_vel", 6.5);
    w.Float("m_gravity", 0.5);
    // Every level starts from a fresh random sequence.
    w.Int("rand", 1);

    for (const Level& l : levels) {
        w.text += std::string(l.name) + " = {\n";
        w.indent = "\t";
        w.Ints("bonus", l.bonus);
        w.Ints("field_bonus", l.field_bonus);
        for (int k = 1; k <= 14; ++k)
            w.Ints("bonus" + std::to_string(k), l.bonus_weights[k - 1]);
        for (int k = 1; k <= 14; ++k)
            w.Ints("field_bonus" + std::to_string(k), l.field_weights[k - 1]);
        w.Ints("AddRows", l.add_rows);
        w.Ints("waves", l.waves);
        w.Ints("m_faces_step", l.faces_step);
        w.Int("face_prob", l.face_prob);
        w.Int("bonus1_steps", l.bonus1_steps);
        w.Int("bonus7_steps", l.bonus7_steps);
        w.Int("bonus8_steps", l.bonus8_steps);
        w.Int("m_pause_before_move", l.pause_before_move);
        w.Int("m_water_count_step", l.water_count_step);
        w.Int("m_time_on_step", l.time_on_step);
        w.indent.clear();
        w.text += "}\n";
    }
    return w.text;
}
