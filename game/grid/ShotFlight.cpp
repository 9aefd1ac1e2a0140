#include "game/grid/ShotFlight.h"

#include "engine/OClip.h"
#include "game/store/CSrcStorage.h"

#include <algorithm>
#include <cmath>

namespace {

// Screen points handed to the grid are truncated toward zero; far-off points stay far off.
int Trunc(double v)
{
    return static_cast<int>(std::max(-1e9, std::min(1e9, v)));
}

// A shot that never settles (a speed of 0 in a broken parameter file) ends after this many
// frames: a shot crosses the field in well under a hundred.
constexpr int kMaxFrames = 4000;

// Steps (px, py) back by (vx, vy) while its cell is taken; the first free cell is the target.
// None when the walk leaves the grid or runs longer than a walk across the whole grid.
void BackOffToFreeCell(FlightProbe* probe, const CSrcStorage& params, const CGameNet& net, double px, double py,
                       double vx, double vy)
{
    const double len = std::hypot(vx, vy);
    const double span = net.m_width * params.cell_size + net.m_height * params.cell_size_v +
                        4 * params.cell_size;
    const int max_steps = len > 0 ? static_cast<int>(std::min(1e6, span / len)) + 2 : 1;
    for (int step = 0; step < max_steps; ++step) {
        int i, j;
        if (!net.CellAt(Trunc(px), Trunc(py), &i, &j))
            break;
        if (net.IsEmpty(i, j)) {
            probe->end_i = i;
            probe->end_j = j;
            return;
        }
        px -= vx;
        py -= vy;
    }
    probe->end_i = -1;
    probe->end_j = -1;
}

}  // namespace

void AimVelocity(double ball_x, double ball_y, int x, int y, double cell_size, double speed, double* vx,
                 double* vy)
{
    const int ty = std::min(y, static_cast<int>(ball_y - kShootClamp));
    const double dx = x - (ball_x + cell_size / 2);
    const double dy = ty - (ball_y + cell_size / 2);
    const double len = std::hypot(dx, dy);
    *vx = len > 0 ? dx / len * speed : 0;
    *vy = len > 0 ? dy / len * speed : -speed;
}

void CatchZones::Take(const CSrcStorage& params, const CGameNet& net)
{
    usable = false;
    blocks.clear();
    cell_size = params.cell_size;
    k_catch = params.k_catch;
    net_cell_size = net.m_params->cell_size;
    net_row_pitch = net.m_params->cell_size_v;
    net_x0 = net.m_x0;
    net_y0 = net.m_y0;
    net_width = net.m_width;
    net_height = net.m_height;
    const double cn = net_cell_size, v = net_row_pitch;
    if (!(cn > 0) || !(v > 0))
        return;
    // A look-ahead point finds a taken cell only within this of its centre: CellAt takes the
    // nearest of cells that hold one at most half a cell across and row_reach up or down from
    // the point; beside the first or last column that one may be a whole cell across. Two
    // pixels cover rounding.
    const double row_reach = std::max(cn / 2, v - cn / 2);
    const double cell_reach = std::hypot(cn / 2, row_reach) + 2;
    const double edge_reach = std::hypot(cn, row_reach) + 2;
    const double ball_reach = std::max(0.0, cell_size * k_catch) + 2;
    struct Disc {
        double x, y, r;
    };
    std::vector<Disc> discs;
    discs.reserve(2 * size_t(net.m_width) * size_t(net.m_height));
    for (int i = 0; i < net.m_width; ++i)
        for (int j = 0; j < net.m_height; ++j) {
            const CBall* ball = net.m_cells[size_t(i)][size_t(j)];
            if (!ball)
                continue;
            const dpoint centre = net.CellCentre(i, j);
            const bool edge = i == 0 || i == net.m_width - 1;
            double r = edge ? edge_reach : cell_reach;
            if (ball->m_clp) {
                const dpoint b = ball->Centre();
                // A ball on its cell's centre needs one disc.
                if (b.x == centre.x && b.y == centre.y)
                    r = std::max(r, ball_reach);
                else
                    discs.push_back({b.x, b.y, ball_reach});
            }
            discs.push_back({centre.x, centre.y, r});
        }
    double x_lo = 0, y_lo = 0, x_hi = 0, y_hi = 0;
    for (size_t k = 0; k < discs.size(); ++k) {
        const Disc& q = discs[k];
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.r))
            return;
        x_lo = k ? std::min(x_lo, q.x - q.r) : q.x - q.r;
        y_lo = k ? std::min(y_lo, q.y - q.r) : q.y - q.r;
        x_hi = k ? std::max(x_hi, q.x + q.r) : q.x + q.r;
        y_hi = k ? std::max(y_hi, q.y + q.r) : q.y + q.r;
    }
    // Zones far off the screen are not worth a map: every sub-step then looks.
    constexpr double kLimit = 1 << 14;
    if (x_lo < -kLimit || y_lo < -kLimit || x_hi > kLimit || y_hi > kLimit)
        return;
    left = static_cast<int>(std::floor(x_lo)) - 1;
    top = static_cast<int>(std::floor(y_lo)) - 1;
    columns = discs.empty() ? 0 : static_cast<int>(std::ceil(x_hi) - left) / kBlock + 1;
    rows = discs.empty() ? 0 : static_cast<int>(std::ceil(y_hi) - top) / kBlock + 1;
    blocks.assign(size_t(columns) * size_t(rows), 0);
    for (const Disc& q : discs) {
        const int r0 = (static_cast<int>(std::floor(q.y - q.r)) - top) / kBlock;
        const int r1 = (static_cast<int>(std::ceil(q.y + q.r)) - top) / kBlock;
        for (int r = r0; r <= r1; ++r) {
            // The disc's widest extent over the block row's pixel rows.
            const double y_lo = top + r * kBlock, y_hi = y_lo + kBlock - 1;
            const double dy = q.y < y_lo ? y_lo - q.y : q.y > y_hi ? q.y - y_hi : 0;
            if (dy > q.r)
                continue;
            const double half = std::sqrt(q.r * q.r - dy * dy);
            const int c0 = (static_cast<int>(std::floor(q.x - half)) - left) / kBlock;
            const int c1 = (static_cast<int>(std::ceil(q.x + half)) - left) / kBlock;
            std::fill_n(blocks.begin() + long(r) * columns + c0, c1 - c0 + 1, uint8_t(1));
        }
    }
    usable = true;
}

bool CatchZones::Fits(const CSrcStorage& params, const CGameNet& net) const
{
    return params.cell_size == cell_size && params.k_catch == k_catch &&
           net.m_params->cell_size == net_cell_size && net.m_params->cell_size_v == net_row_pitch &&
           net.m_x0 == net_x0 && net.m_y0 == net_y0 && net.m_width == net_width && net.m_height == net_height;
}

namespace {

// FlyFrame with the usable zones, if any, and the shot's speed, hypot(vx, vy): a wall turn only
// changes the sign of vx, so the speed holds for the whole flight.
bool FlyFrameAt(FlightProbe* probe, const CSrcStorage& params, const CGameNet& net, int* turns,
                std::vector<FlightPoint>* trail, const CatchZones* zones, double len)
{
    const double c = params.cell_size;
    const double x0 = params.x;
    const double y0 = params.y;
    const double right = params.width * c - c / 2;  // largest top-left x relative to x0
    // The look-ahead is mirrored at the walls, so a ball beside a wall sees balls in the mirror.
    auto reflect = [&](double px) {
        if (px > x0 + right + c / 2)
            return 2 * (x0 + right + c / 2) - px;
        if (px < x0 + c / 2)
            return 2 * (x0 + c / 2) - px;
        return px;
    };
    // The sub-step and the look-ahead, worked out once: a wall turn negates vx, which negates
    // their x parts exactly.
    const bool ahead = len > 0;  // a direction to look ahead in
    double step_x = probe->vx / 3;
    const double step_y = probe->vy / 3;
    double ax = ahead ? 2 * c * probe->vx / len : 0;
    const double ay = ahead ? 2 * c * probe->vy / len : 0;
    for (int sub = 0; sub < 3; ++sub) {
        const double nx = probe->x + step_x;
        bool turned = false;
        if (nx > x0 + right || nx < x0) {
            probe->vx = -probe->vx;
            step_x = -step_x;
            ax = -ax;
            turned = true;
            if (turns)
                ++*turns;
        }
        probe->x += step_x;
        probe->y += step_y;
        if (trail)
            trail->push_back({probe->x, probe->y, turned});

        const double vx = probe->vx;
        const double vy = probe->vy;
        if (!ahead)
            continue;
        const double cx = probe->x + c / 2;
        const double cy = probe->y + c / 2;

        // The look-ahead point: where the ball's centre will be two cells on.
        const double lx = reflect(cx + ax);
        const double ly = cy + ay;
        // Nothing catches the shot out of every zone: the look-ups would all come to nothing.
        if (zones && ly >= y0 && !zones->Near(Trunc(lx), Trunc(ly)))
            continue;
        double px = lx;
        double py = ly;
        int i, j;
        if (!net.CellAt(Trunc(px), Trunc(py), &i, &j)) {
            if (py < y0) {
                // Past the top edge: the first free cell back along the path.
                const double span = net.m_height * params.cell_size_v + 4 * c;
                const int max_steps = static_cast<int>(std::min(1e6, span / len)) + 2;
                bool inside = false;
                for (int step = 0; step < max_steps && !inside; ++step) {
                    px -= vx;
                    py -= vy;
                    inside = net.CellAt(Trunc(px), Trunc(py), &i, &j);
                }
                if (!inside) {
                    probe->end_i = probe->end_j = -1;
                    return true;
                }
                BackOffToFreeCell(probe, params, net, px, py, vx, vy);
                return true;
            }
        } else if (!net.IsEmpty(i, j)) {
            BackOffToFreeCell(probe, params, net, px, py, vx, vy);
            return true;
        }

        int ci, cj;
        if (!net.CellAt(Trunc(cx), Trunc(cy), &ci, &cj))
            continue;
        const double catch_distance = c * params.k_catch;
        const double catch_square = catch_distance * catch_distance;
        for (int bi = ci - 1; bi <= ci + 1; ++bi)
            for (int bj = cj - 2; bj <= cj + 1; ++bj) {
                const CBall* b = net.GetBall(bi, bj);
                if (!b || !b->m_clp)
                    continue;
                const dpoint bc = b->Centre();
                // A ball clearly out of reach by the squares needs no hypot.
                const double dx = bc.x - lx, dy = bc.y - ly;
                if (dx * dx + dy * dy > catch_square * (1 + 1e-9))
                    continue;
                if (std::hypot(dx, dy) < catch_distance) {
                    BackOffToFreeCell(probe, params, net, lx, ly, vx, vy);
                    return true;
                }
            }
    }
    return false;
}

const CatchZones* UsableZones(const CatchZones* zones, const CSrcStorage& params, const CGameNet& net)
{
    return zones && zones->usable && zones->Fits(params, net) ? zones : nullptr;
}

}  // namespace

bool FlyFrame(FlightProbe* probe, const CSrcStorage& params, const CGameNet& net, int* turns,
              std::vector<FlightPoint>* trail, const CatchZones* still)
{
    return FlyFrameAt(probe, params, net, turns, trail, UsableZones(still, params, net),
                      std::hypot(probe->vx, probe->vy));
}

int FlyUntilCaught(FlightProbe* probe, const CSrcStorage& params, const CGameNet& net, const CatchZones& zones,
                   int max_frames)
{
    const CatchZones* usable = UsableZones(&zones, params, net);
    const double len = std::hypot(probe->vx, probe->vy);
    for (int frame = 0; frame < max_frames; ++frame) {
        FlightProbe next = *probe;
        if (FlyFrameAt(&next, params, net, nullptr, nullptr, usable, len))
            return frame;
        *probe = next;
    }
    return max_frames;
}

bool GlideFrame(FlightProbe* probe, const CSrcStorage& params, const CGameNet& net,
                std::vector<FlightPoint>* trail)
{
    if (!net.IsInside(probe->end_i, probe->end_j))
        return true;
    const double half = params.cell_size / 2;
    const double k_break = params.k_break;
    dpoint t = net.CellCentre(probe->end_i, probe->end_j);
    probe->vx = (t.x - (probe->x + half)) * params.m_k_speed / k_break;
    probe->vy = (t.y - (probe->y + half)) * params.m_k_speed / k_break;
    for (int sub = 0; sub < 3; ++sub) {
        probe->x += probe->vx / 3;
        probe->y += probe->vy / 3;
        if (trail)
            trail->push_back({probe->x, probe->y, false});
        t = net.CellCentre(probe->end_i, probe->end_j);
        const double dx = t.x - (probe->x + half);
        const double dy = t.y - (probe->y + half);
        if (std::hypot(dx, dy) < 1)
            return true;
        probe->vx = dx / k_break;
        probe->vy = dy / k_break;
    }
    return false;
}

bool FireballSubStep(FlightProbe* probe, const CSrcStorage& params, const CGameNet& net, bool* over_cell)
{
    const double c = params.cell_size;
    const double left = params.x;
    const double top = params.y;
    const double right = left + params.width * c + c / 2 - c;
    *over_cell = false;
    const double px = probe->x + probe->vx / 3;
    const double py = probe->y + probe->vy / 3;
    if (px > right || px < left || py < top)
        return false;
    probe->x = px;
    probe->y = py;
    int i, j;
    if (net.CellAt(static_cast<int>(px + c / 2), static_cast<int>(py + c / 2), &i, &j)) {
        probe->end_i = i;
        probe->end_j = j;
        *over_cell = true;
    }
    return true;
}

void TraceShot(const CBall& ball, int x, int y, const CSrcStorage& params, const CGameNet& net, ShotPath* path)
{
    path->points.clear();
    path->landed = false;
    path->end_i = path->end_j = -1;
    if (!ball.m_clp)
        return;
    FlightProbe probe;
    probe.x = ball.m_clp->m_pos[0];
    probe.y = ball.m_clp->m_pos[1];
    AimVelocity(probe.x, probe.y, x, y, params.cell_size, params.speed * params.m_k_speed, &probe.vx,
                &probe.vy);
    path->points.push_back({probe.x, probe.y, false});

    if (ball.m_color == kFireballCode) {
        const double half = params.cell_size / 2;
        for (int sub = 0; sub < 3 * kMaxFrames; ++sub) {
            bool over_cell;
            if (!FireballSubStep(&probe, params, net, &over_cell))
                break;
            path->points.push_back({probe.x, probe.y, false});
            if (!over_cell)
                continue;
            bool touched = false;
            ForEachTouchedBall(net, params.cell_size, probe.end_i, probe.end_j, probe.x + half, probe.y + half,
                               [&](CBall*, int, int) { return touched = true; });
            if (touched)
                break;
        }
        path->landed = net.IsInside(probe.end_i, probe.end_j);
        path->end_i = probe.end_i;
        path->end_j = probe.end_j;
        return;
    }

    bool caught = false;
    for (int frame = 0; frame < kMaxFrames && !caught; ++frame)
        caught = FlyFrame(&probe, params, net, nullptr, &path->points);
    if (!caught || !net.IsInside(probe.end_i, probe.end_j))
        return;
    for (int frame = 0; frame < kMaxFrames; ++frame)
        if (GlideFrame(&probe, params, net, &path->points))
            break;
    path->landed = true;
    path->end_i = probe.end_i;
    path->end_j = probe.end_j;
}
