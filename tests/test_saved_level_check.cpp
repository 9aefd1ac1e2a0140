// The check that a saved level can be loaded before any of it is: a complete, sound text passes;
// each kind of damage is refused with the key that shows it.

#include "engine/OConfig.h"
#include "game/store/SavedLevelCheck.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

SavedLevelShape Shape()
{
    SavedLevelShape s;
    s.width = 10;
    s.height = 12;
    s.colour_count = 6;
    s.x = 12;
    s.y = 20;
    s.cell_size = 46;
    return s;
}

void PutBall(OConfig& c, const std::string& p, int code, int face, const char* pos, const char* vel,
             int end_i = 0, int end_j = 0)
{
    c.m_values[p + "exist"] = "1";
    c.m_values[p + "m_color"] = std::to_string(code);
    c.m_values[p + "m_character"] = std::to_string(face);
    c.m_values[p + "m_end_pos_i"] = std::to_string(end_i);
    c.m_values[p + "m_end_pos_j"] = std::to_string(end_j);
    c.m_values[p + "m_is_check"] = "0";
    c.m_values[p + "m_clp_pos"] = pos;
    c.m_values[p + "m_clp_vel"] = vel;
    c.m_values[p + "m_clp_Visible"] = "1";
    c.m_values[p + "m_clp_AutoMove"] = "0";
    c.m_values[p + "m_clp_cGroup"] = "0";
    c.m_values[p + "m_clp_cFrame"] = "0";
}

// A level in the middle of everything: a shot in flight, a burst with one splinter, a row
// sliding down and the level start still filling.
OConfig ValidLevel()
{
    OConfig c;
    auto& v = c.m_values;
    v["NewGame.m_is_finished"] = "0";
    v["NewGame.m_add"] = "60";
    v["NewGame.m_skip_before_adding"] = "2";
    v["FlyControl.m_status"] = "1";
    PutBall(c, "FlyControl.m_master_ball.", 3, 2, "[300.0 400.0 0.0]", "[3.0 -20.0 0.0]");
    v["ExplodeControl.m_explode_time"] = "12";
    v["ExplodeControl.m_explode_step"] = "4";
    v["ExplodeControl.m_explode_current_step"] = "2";
    v["ExplodeControl.m_wave_radius"] = "0.000000";
    v["ExplodeControl.m_together"] = "1";
    v["ExplodeControl.m_status"] = "1";
    v["ExplodeControl.size"] = "1";
    v["ExplodeControl.clp0.color"] = "4";
    v["ExplodeControl.clp0.clp_pos"] = "[100.0 100.0 0.0]";
    v["ExplodeControl.clp0.clp_vel"] = "[1.0 -2.0 0.0]";
    v["ExplodeControl.m_points_size"] = "1";
    v["ExplodeControl.m_points0.i"] = "9";
    v["ExplodeControl.m_points0.j"] = "11";
    v["m_current_wave"] = "5";
    v["m_current_step"] = "0";
    v["m_balls_before_shoot"] = "1000";
    v["m_faces"] = "[1 2 3 4]";
    v["m_smile_count"] = "1";
    v["m_ncurrent_step"] = "0";
    v["m_face_curr"] = "0";
    v["m_bonus8_steps_left"] = "0";
    v["m_kscore"] = "2";
    v["m_bonus7_steps_left"] = "3";
    v["m_bonus1_steps_left"] = "0";
    for (int k = 0; k < 6; ++k)
        v["m_colors" + std::to_string(k)] = "1";
    PutBall(c, "m_master_ball.", 405, 5, "[265.0 530.0 0.0]", "[0.0 0.0 0.0]");
    PutBall(c, "m_next_ball.", 1, 0, "[720.0 400.0 0.0]", "[0.0 0.0 0.0]");
    // Cell (3, 2) at index 3 + 2 * 12 = 27; it slides into (3, 3), which is empty.
    PutBall(c, "ball27.", 5, 4, "[150.0 100.0 0.0]", "[0.0 6.0 0.0]", 3, 3);
    PutBall(c, "ball0.", 609, 5, "[12.0 20.0 0.0]", "[0.0 0.0 0.0]");
    PutBall(c, "ball129.", 1302, 5, "[426.0 420.0 0.0]", "[0.0 0.0 0.0]");  // cell (9, 10)
    v["AddRow.m_status"] = "1";
    v["AddRow.m_i"] = "0";
    v["AddRow.m_j"] = "3";
    v["AddRow.m_count"] = "1";
    v["m_score"] = "1234";
    v["m_level"] = "3";
    v["All_Saved"] = "1";
    return c;
}

}  // namespace

TEST(SavedLevelCheck, CellIndexIsUniqueAndKeepsTheOldNumbersForTallGrids)
{
    EXPECT_EQ(SavedCellIndex(3, 2, 10, 12), 27);
    EXPECT_EQ(SavedCellIndex(9, 11, 10, 12), 141);
    // Wider than high: i + j * height would give (4, 0) and (0, 1) the same key.
    std::set<int> seen;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(seen.insert(SavedCellIndex(i, j, 5, 3)).second) << i << "," << j;
}

TEST(SavedLevelCheck, BallCodes)
{
    const struct {
        int code;
        bool ok;
    } cases[] = {
        {0, true},     {5, true},    {6, false},    {99, false},  {-1, false},   {105, true},
        {205, true},   {300, true},  {301, false},  {404, true},  {503, true},   {609, true},
        {600, false},  {702, true},  {801, true},   {900, false}, {1000, true},  {1105, false},
        {1200, false}, {1305, true}, {1400, false}, {110, false}, {2000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLoadableBallCode(c.code, 6), c.ok) << c.code;
    EXPECT_FALSE(IsLoadableBallCode(4, 4));
}

TEST(SavedLevelCheck, AcceptsACompleteLevel)
{
    OConfig c = ValidLevel();
    std::string why;
    EXPECT_TRUE(CheckSavedLevel(c, Shape(), &why)) << why;
    // Through its own text form too.
    OConfig back;
    ASSERT_EQ(back.LoadFromString(c.ToText()), 0);
    EXPECT_TRUE(CheckSavedLevel(back, Shape(), &why)) << why;

    // Optional blocks may be absent: no level start, no end animation, nothing flying.
    for (const char* k : {"NewGame.m_is_finished", "NewGame.m_add", "NewGame.m_skip_before_adding"})
        c.m_values.erase(k);
    c.m_values["FlyControl.m_status"] = "3";
    c.m_values["FlyControl.m_master_ball.exist"] = "0";
    c.m_values["EndGame.m_is_finished"] = "0";
    c.m_values["EndGame.m_phase"] = "1";
    EXPECT_TRUE(CheckSavedLevel(c, Shape(), &why)) << why;
}

TEST(SavedLevelCheck, RefusesDamagedTextsNamingTheKey)
{
    const struct {
        const char* key;
        const char* value;  // nullptr removes the key
        const char* named;  // the key the refusal names
    } cases[] = {
        {"All_Saved", nullptr, "All_Saved"},
        {"All_Saved", "0", "All_Saved"},
        {"All_Saved", "2", "All_Saved"},
        // Plain codes beyond the six templates, kinds without a class, splinters of no colour.
        {"ball0.m_color", "6", "ball0.m_color"},
        {"ball0.m_color", "-3", "ball0.m_color"},
        {"m_next_ball.m_color", "99", "m_next_ball.m_color"},
        {"ball129.m_color", "902", "ball129.m_color"},
        {"ball129.m_color", "1102", "ball129.m_color"},
        {"ball129.m_color", "1200", "ball129.m_color"},
        {"ball129.m_color", "1400", "ball129.m_color"},
        {"ExplodeControl.clp0.color", "6", "ExplodeControl.clp0.color"},
        {"ExplodeControl.clp0.color", "9", "ExplodeControl.clp0.color"},
        // Faces beyond the templates.
        {"m_next_ball.m_character", "5", "m_next_ball.m_character"},
        {"ball27.m_character", "7", "ball27.m_character"},
        {"ball0.m_character", "2", "ball0.m_character"},
        // Rows and targets outside the grid.
        {"AddRow.m_j", "12", "AddRow.m_j"},
        {"AddRow.m_j", "-1", "AddRow.m_j"},
        {"AddRow.m_i", "11", "AddRow.m_i"},
        {"AddRow.m_status", "4", "AddRow.m_status"},
        {"AddRow.m_count", "0", "AddRow.m_count"},
        {"ball27.m_end_pos_j", "5", "ball27.m_end_pos_j"},
        {"ball27.m_end_pos_i", "4", "ball27.m_end_pos_j"},
        {"ball27.m_clp_vel", "[0.0 -6.0 0.0]", "ball27.m_clp_vel"},
        {"ExplodeControl.m_points0.i", "10", "ExplodeControl.m_points0.i"},
        {"ExplodeControl.m_points_size", "2", "ExplodeControl.m_points1.i"},
        {"ExplodeControl.size", "2", "ExplodeControl.clp1.color"},
        // A flight that cannot be carried on.
        {"FlyControl.m_master_ball.exist", "0", "FlyControl.m_status"},
        {"FlyControl.m_status", "0", "FlyControl.m_status"},
        {"FlyControl.m_status", "5", "FlyControl.m_status"},
        {"FlyControl.m_master_ball.m_clp_vel", "[3.0 0.0 0.0]", "FlyControl.m_master_ball.m_clp_vel"},
        {"FlyControl.m_master_ball.m_clp_pos", "[900.0 400.0 0.0]", "FlyControl.m_master_ball.m_clp_pos"},
        {"FlyControl.m_master_ball.m_clp_pos", "[nan 400.0 0.0]", "FlyControl.m_master_ball.m_clp_pos"},
        {"FlyControl.m_master_ball.m_clp_vel", "[3.0 -20.0]", "FlyControl.m_master_ball.m_clp_vel"},
        {"FlyControl.m_master_ball.m_clp_vel", "[3.0 -inf 0]", "FlyControl.m_master_ball.m_clp_vel"},
        // The face cycle.
        {"m_smile_count", nullptr, "m_smile_count"},
        {"m_smile_count", "0", "m_smile_count"},
        {"m_smile_count", "5", "m_smile_count"},
        {"m_face_curr", "4", "m_face_curr"},
        {"m_faces", "[1 2 3]", "m_faces"},
        {"m_faces", nullptr, "m_faces"},
        {"m_kscore", "3", "m_kscore"},
        {"m_kscore", "0", "m_kscore"},
        // A level start that could never finish.
        {"NewGame.m_add", "0", "NewGame.m_add"},
        {"NewGame.m_add", "-5", "NewGame.m_add"},
        {"NewGame.m_add", "121", "NewGame.m_add"},
        {"EndGame.m_phase", "2", "EndGame.m_phase"},
        {"ExplodeControl.m_explode_step", "0", "ExplodeControl.m_explode_step"},
        {"ExplodeControl.m_together", "2", "ExplodeControl.m_together"},
        // A cut-off text.
        {"m_score", nullptr, "m_score"},
        {"m_level", "0", "m_level"},
        {"m_current_wave", nullptr, "m_current_wave"},
        {"ball27.m_clp_pos", nullptr, "ball27.m_clp_pos"},
        {"m_master_ball.m_color", nullptr, "m_master_ball.m_color"},
    };
    for (const auto& t : cases) {
        OConfig c = ValidLevel();
        if (t.value)
            c.m_values[t.key] = t.value;
        else
            c.m_values.erase(t.key);
        std::string why;
        EXPECT_FALSE(CheckSavedLevel(c, Shape(), &why)) << t.key << " = " << (t.value ? t.value : "(none)");
        EXPECT_EQ(why.rfind(std::string(t.named) + ":", 0), 0u) << t.key << ": " << why;
    }
}

TEST(SavedLevelCheck, AMovingRowNeedsItsCellBelowFree)
{
    OConfig c = ValidLevel();
    // (3, 3) at index 3 + 3 * 12 = 39, at rest: the sliding ball would land on it.
    PutBall(c, "ball39.", 2, 0, "[150.0 140.0 0.0]", "[0.0 0.0 0.0]");
    std::string why;
    EXPECT_FALSE(CheckSavedLevel(c, Shape(), &why));
    EXPECT_EQ(why.rfind("ball27.m_end_pos_j:", 0), 0u) << why;
    // Moving on itself (the row below leaves first), the pair is a row shift in progress.
    PutBall(c, "ball39.", 2, 0, "[150.0 140.0 0.0]", "[0.0 6.0 0.0]", 3, 4);
    EXPECT_TRUE(CheckSavedLevel(c, Shape(), &why)) << why;
}

TEST(SavedLevelCheck, WideGridsUseTheWiderStride)
{
    SavedLevelShape s = Shape();
    s.width = 14;  // wider than high: cell (3, 2) is 3 + 2 * 14 = 31
    OConfig c = ValidLevel();
    c.m_values.erase("ball27.exist");
    PutBall(c, "ball31.", 3, 0, "[150.0 100.0 0.0]", "[0.0 6.0 0.0]", 4, 3);
    std::string why;
    EXPECT_FALSE(CheckSavedLevel(c, s, &why));
    EXPECT_EQ(why.rfind("ball31.m_end_pos_j:", 0), 0u) << why;
}
