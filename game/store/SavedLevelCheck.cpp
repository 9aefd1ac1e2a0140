/*
 * Tests the values of a saved level against the grid, cell size and colour count of the running
 * game, and stops at the first one that does not fit. CheckSavedLevel makes a Checker and calls
 * Run, which goes through the sections in a fixed order; these read single values through small
 * typed readers and whole balls through ReadBall. A failed test leaves its key and cause in
 * m_reason and returns false up the whole chain. The grid section and the burst section rely on
 * Run having refused a shape without cells or colours first.
 */
#include "game/store/SavedLevelCheck.h"

#include "engine/OConfig.h"
#include "game/store/BallCode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Generous limits for clip places and speeds: far outside the 800 x 600 window, but small
// enough that no loop over a path or a flight can run away with them.
constexpr double kPosMin = -2000.0;
constexpr double kPosMax = 3000.0;
constexpr double kVelMax = 500.0;
// The bound for counters and codes that have no tighter limit of their own here.
constexpr int kCountMax = 100000;

// Serves one pass over one level. It keeps a reference to the config, which must outlive it, and
// its own copy of the shape.
class Checker {
public:
    Checker(OConfig& config, const SavedLevelShape& shape) : m_config(config), m_shape(shape) {}

    bool Run();
    std::string m_reason;

private:
    // Returns false in every case, so a check can end with "return Fail(...)". Only the first
    // reason is kept.
    bool Fail(const std::string& key, const char* why)
    {
        if (m_reason.empty())
            m_reason = key + ": " + why;
        return false;
    }
    bool Has(const std::string& key)
    {
        // The value is thrown away: a key that holds 0 is still present.
        m_config.GetInt(key.c_str(), 0);
        return !m_config.m_not_found;
    }
    // A present integer within [lo, hi].
    bool Int(const std::string& key, int lo, int hi, int* out = nullptr)
    {
        // m_not_found tells about the latest lookup, so it has to be read before the next get.
        const int v = m_config.GetInt(key.c_str(), 0);
        if (m_config.m_not_found)
            return Fail(key, "missing");
        if (v < lo || v > hi)
            return Fail(key, "out of range");
        if (out)
            *out = v;
        return true;
    }
    // A flag: missing reads as 0, any value but 1 is false.
    bool Flag(const std::string& key) { return m_config.GetInt(key.c_str(), 0) == 1; }
    bool Double(const std::string& key, double lo, double hi)
    {
        const double v = m_config.GetFloat(key.c_str(), 0.0);
        if (m_config.m_not_found)
            return Fail(key, "missing");
        // NaN compares false with both bounds and would pass the range test alone, hence isfinite.
        if (!std::isfinite(v) || v < lo || v > hi)
            return Fail(key, "out of range");
        return true;
    }
    // A list of at least three finite numbers within [lo, hi]; the first three into out.
    bool Triple(const std::string& key, double lo, double hi, double out[3])
    {
        int count = 0;
        // The array is ours to free, and the unique_ptr does so on each of the early returns.
        std::unique_ptr<double[]> v(m_config.GetFloatArray(key.c_str(), &count));
        if (!v)
            return Fail(key, "missing");
        if (count < 3)
            return Fail(key, "needs three numbers");
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(v[k]) || v[k] < lo || v[k] > hi)
                return Fail(key, "out of range");
            out[k] = v[k];
        }
        return true;
    }

    bool InGrid(int i, int j) const { return i >= 0 && j >= 0 && i < m_shape.width && j < m_shape.height; }

    struct Ball {
        int code = 0;
        int end_i = 0, end_j = 0;
        double pos[3] = {0, 0, 0};
        double vel[3] = {0, 0, 0};
        // One non-zero component is enough; the comparison with zero is exact.
        bool Moving() const { return vel[0] != 0.0 || vel[1] != 0.0 || vel[2] != 0.0; }
    };
    bool ReadBall(const std::string& prefix, Ball* ball);
    bool CheckLevelStart();
    bool CheckEndGame();
    bool CheckFlight();
    bool CheckBurst();
    bool CheckField();
    bool CheckGrid();
    bool CheckAddRow();
    bool CheckLevel();

    OConfig& m_config;
    SavedLevelShape m_shape;
    int m_add_row_status = 0;
};

std::string Indexed(const char* format, int index)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, index);
    return buf;
}

bool Checker::ReadBall(const std::string& p, Ball* ball)
{
    // The wide range only catches missing or absurd numbers; the test of the code itself follows.
    if (!Int(p + "m_color", -kCountMax, kCountMax, &ball->code))
        return false;
    if (!IsLoadableBallCode(ball->code, m_shape.colour_count))
        return Fail(p + "m_color", "not a ball code");
    // Plain balls carry faces 0 to 4, bonus balls 5: the face picks a clip group and a
    // face-animation template.
    const bool plain = ball->code / 100 == kKindPlain;
    if (!Int(p + "m_character", plain ? 0 : kBonusFace, plain ? 4 : kBonusFace))
        return false;
    // The target is bounded loosely here because its meaning depends on the ball's state:
    // CheckFlight holds a glide to the grid, and CheckGrid holds a moving row to the cell below.
    if (!Int(p + "m_end_pos_i", -kCountMax, kCountMax, &ball->end_i) ||
        !Int(p + "m_end_pos_j", -kCountMax, kCountMax, &ball->end_j))
        return false;
    if (!Triple(p + "m_clp_pos", kPosMin, kPosMax, ball->pos))
        return false;
    return Triple(p + "m_clp_vel", -kVelMax, kVelMax, ball->vel);
}

bool Checker::CheckLevelStart()
{
    // The level start exists only when its last key is there.
    if (!Has("NewGame.m_skip_before_adding"))
        return true;
    // The fill takes cells 0 to m_add - 1 and only ends when all of them hold a ball.
    return Int("NewGame.m_add", 1, m_shape.width * m_shape.height) &&
           Int("NewGame.m_skip_before_adding", -kCountMax, kCountMax);
}

bool Checker::CheckEndGame()
{
    // A level saved without an end game is valid, so a missing phase passes.
    if (!Has("EndGame.m_phase"))
        return true;
    return Int("EndGame.m_phase", 0, 1);
}

bool Checker::CheckFlight()
{
    int status = 0;
    if (!Int("FlyControl.m_status", 0, 3, &status))
        return false;
    const bool exists = Flag("FlyControl.m_master_ball.exist");
    // A ball flies or glides exactly while the state says so.
    if ((status == 1 || status == 2) != exists)
        return Fail("FlyControl.m_status", exists ? "a ball but no flight" : "a flight without a ball");
    if (!exists)
        return true;
    Ball ball;
    const std::string p = "FlyControl.m_master_ball.";
    if (!ReadBall(p, &ball))
        return false;
    const double c = m_shape.cell_size;
    if (status == 1) {
        // Shots always go up, between the walls; anything else would never be caught.
        if (!(ball.vel[1] < 0.0))
            return Fail(p + "m_clp_vel", "a shot must rise");
        // One cell of slack at the sides and two at the top. With x 100, cell size 40 and width
        // 10, a shot may be at 60 to 540 across.
        if (ball.pos[0] < m_shape.x - c || ball.pos[0] > m_shape.x + m_shape.width * c + c ||
            ball.pos[1] < m_shape.y - 2 * c || ball.pos[1] > 600.0)
            return Fail(p + "m_clp_pos", "outside the playing area");
    } else if (!InGrid(ball.end_i, ball.end_j) &&
               !(ball.code == kFireballCode && ball.end_i == -1 && ball.end_j == -1)) {
        // The glide ends in its target cell; only a fireball may have none.
        return Fail(p + "m_end_pos_i", "target outside the grid");
    }
    return true;
}

bool Checker::CheckBurst()
{
    const std::string p = "ExplodeControl.";
    if (!Int(p + "m_status", 0, 3) || !Int(p + "m_explode_time", -kCountMax, 10000) ||
        !Int(p + "m_explode_step", 1, 1000) || !Int(p + "m_explode_current_step", -kCountMax, 1000) ||
        !Int(p + "m_together", 0, 1) || !Double(p + "m_wave_radius", -1e9, 1e9))
        return false;
    int size = 0;
    if (!Int(p + "size", 0, kCountMax, &size))
        return false;
    // There are six splinter templates, so the colour indexes at most six: 8 colours in play allow
    // 0 to 5, and 4 allow 0 to 3.
    const int splinter_colours = std::min(m_shape.colour_count, 6);
    for (int k = 0; k < size; ++k) {
        const std::string s = Indexed("ExplodeControl.clp%i.", k);
        // Triple needs somewhere to put the numbers; here only its verdict counts.
        double v[3];
        if (!Int(s + "color", 0, splinter_colours - 1) || !Triple(s + "clp_pos", kPosMin, kPosMax, v) ||
            !Triple(s + "clp_vel", -kVelMax, kVelMax, v))
            return false;
    }
    int points = 0;
    // The list may not be longer than the grid has cells, and its entries are cell coordinates,
    // not pixels.
    if (!Int(p + "m_points_size", 0, m_shape.width * m_shape.height, &points))
        return false;
    for (int k = 0; k < points; ++k) {
        const std::string s = Indexed("ExplodeControl.m_points%i.", k);
        if (!Int(s + "i", 0, m_shape.width - 1) || !Int(s + "j", 0, m_shape.height - 1))
            return false;
    }
    return true;
}

bool Checker::CheckField()
{
    // These counters may be negative, but a missing one still fails.
    if (!Int("m_current_wave", -kCountMax, kCountMax) || !Int("m_current_step", -kCountMax, kCountMax) ||
        !Int("m_balls_before_shoot", -kCountMax, kCountMax))
        return false;
    int count = 0;
    std::unique_ptr<int[]> faces(m_config.GetIntArray("m_faces", &count));
    if (!faces)
        return Fail("m_faces", "missing");
    if (count != 4)
        return Fail("m_faces", "needs four numbers");
    // The face cycle draws rand() % m_smile_count and indexes a four-entry list by m_face_curr.
    if (!Int("m_smile_count", 1, 4) || !Int("m_ncurrent_step", 0, kCountMax) || !Int("m_face_curr", 0, 3))
        return false;
    int kscore = 0;
    if (!Int("m_kscore", 1, 4, &kscore))
        return false;
    // The multiplier is 1, 2 or 4; the range alone would let 3 through.
    if (kscore == 3)
        return Fail("m_kscore", "out of range");
    if (!Int("m_bonus1_steps_left", 0, kCountMax) || !Int("m_bonus7_steps_left", 0, kCountMax) ||
        !Int("m_bonus8_steps_left", 0, kCountMax))
        return false;
    for (const char* p : {"m_master_ball.", "m_next_ball."}) {
        Ball ball;
        // An absent ball is skipped without reading its other keys; a present one must be valid in
        // full.
        if (Flag(std::string(p) + "exist") && !ReadBall(p, &ball))
            return false;
    }
    return CheckGrid();
}

bool Checker::CheckGrid()
{
    const int w = m_shape.width;
    const int h = m_shape.height;
    std::vector<Ball> cells(static_cast<size_t>(w * h));
    // Presence is kept apart because a default Ball looks like a resting ball with code 0.
    std::vector<bool> present(cells.size(), false);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Two numberings meet here: the key uses the saved index, while the vectors are packed
            // row by row with the width as stride.
            const std::string p = Indexed("ball%i.", SavedCellIndex(i, j, w, h));
            const size_t at = static_cast<size_t>(j * w + i);
            if (!Flag(p + "exist"))
                continue;
            if (!ReadBall(p, &cells[at]))
                return false;
            present[at] = true;
        }
    // A grid ball in motion is a row moving one row down: it lands in the cell below and empties
    // its own. Any other target would leave it in two cells or delete a stranger.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // This needs a second pass: the rule looks at the row below, which the first pass had
            // not read yet when it was at this cell.
            const size_t at = static_cast<size_t>(j * w + i);
            const Ball& b = cells[at];
            if (!present[at] || !b.Moving())
                continue;
            const std::string p = Indexed("ball%i.", SavedCellIndex(i, j, w, h));
            // A ball at column 3, row 2 must aim at column 3, row 3. Refusing the bottom row also
            // keeps the index of the cell below inside the vectors.
            if (b.end_i != i || b.end_j != j + 1 || j + 1 >= h)
                return Fail(p + "m_end_pos_j", "a moving ball must go to the cell below");
            if (!(b.vel[1] > 0.0))
                return Fail(p + "m_clp_vel", "a moving row must go down");
            const size_t below = static_cast<size_t>((j + 1) * w + i);
            // A moving ball below is fine, since it has to leave that cell under the same rule. A
            // column of moving balls must therefore end above an empty cell.
            if (present[below] && !cells[below].Moving())
                return Fail(p + "m_end_pos_j", "the cell below is taken");
        }
    return true;
}

bool Checker::CheckAddRow()
{
    int count = 0;
    // m_i may equal the width, one past the last column, while m_j must be a real row.
    if (!Int("AddRow.m_status", 0, 3, &m_add_row_status) || !Int("AddRow.m_i", 0, m_shape.width) ||
        !Int("AddRow.m_j", 0, m_shape.height - 1) || !Int("AddRow.m_count", 0, 1000, &count))
        return false;
    // With status 0 a count of 0 is normal; in the other states at least one row must be left.
    if (m_add_row_status != 0 && count < 1)
        return Fail("AddRow.m_count", "rows are being added but none are left");
    return true;
}

bool Checker::CheckLevel()
{
    // The score limit stays below 2147483647, the largest 32-bit int, with room for further
    // points.
    return Int("m_score", 0, 2000000000) && Int("m_level", 1, kCountMax);
}

bool Checker::Run()
{
    // This comes before any key is read, because the ranges and the size of the cell vectors are
    // computed from the shape.
    if (m_shape.width < 1 || m_shape.height < 1 || m_shape.colour_count < 1)
        return Fail("grid", "no grid to load into");
    if (!Flag("All_Saved"))
        return Fail("All_Saved", "not a complete saved level");
    // The && chain stops at the first failing section, so the reason names the earliest bad key in
    // this order.
    return CheckLevelStart() && CheckEndGame() && CheckFlight() && CheckBurst() && CheckField() &&
           CheckAddRow() && CheckLevel();
}

}  // namespace

int SavedCellIndex(int i, int j, int width, int height)
{
    // The stride is the larger side, so two cells of the grid never share an index. On a grid 10
    // wide and 12 high, column 3 of row 2 is 3 + 2 * 12 = 27.
    return i + j * std::max(width, height);
}

bool IsLoadableBallCode(int code, int colour_count)
{
    // These two codes are matched whole, before any splitting, and do not depend on the colour
    // count.
    if (code == kFireballCode || code == kStoneCode)
        return true;
    // Division truncates toward zero, so -5 would split into kind 0 and colour -5 and slip under
    // the colour limit.
    if (code < 0)
        return false;
    const int kind = code / 100;
    const int colour = code % 100;
    // Code 203 splits into kind 2 and colour 3. A colour of 10 or more is refused even if the game
    // has that many.
    if (colour >= colour_count || colour >= 10)
        return false;
    // kKindFireball and kKindStone are not listed, so a code of these kinds passes only as one of
    // the two exact codes above.
    switch (kind) {
    case kKindPlain:
    case kKindSight:
    case kKindJoker:
    case kKindBomb:
    case kKindPainter:
    case kKindDoubleScore:
    case kKindQuadScore:
    case kKindLonelyBlast:
    case kKindColourBlast: return true;
    default: return false;
    }
}

bool CheckSavedLevel(OConfig& config, const SavedLevelShape& shape, std::string* reason)
{
    Checker checker(config, shape);
    const bool ok = checker.Run();
    // The caller may pass no reason; one that is passed is emptied on success, so no old text
    // remains in it.
    if (reason)
        *reason = ok ? std::string() : checker.m_reason;
    return ok;
}
