#include "game/grid/ShotFlight.h"

#include "engine/OClip.h"
#include "game/store/CSrcStorage.h"

#include <algorithm>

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

bool FlyFrame(FlightProbe* probe, const CSrcStorage& params, const CGameNet& net, int* turns,
              std::vector<FlightPoint>* trail)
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
    for (int sub = 0; sub < 3; ++sub) {
        const double nx = probe->x + probe->vx / 3;
        bool turned = false;
        if (nx > x0 + right || nx < x0) {
            probe->vx = -probe->vx;
            turned = true;
            if (turns)
                ++*turns;
        }
        probe->x += probe->vx / 3;
        probe->y += probe->vy / 3;
        if (trail)
            trail->push_back({probe->x, probe->y, turned});

        const double vx = probe->vx;
        const double vy = probe->vy;
        const double len = std::hypot(vx, vy);
        if (!(len > 0))
            continue;  // no direction to look ahead in
        const double cx = probe->x + c / 2;
        const double cy = probe->y + c / 2;
        const double ax = 2 * c * vx / len;
        const double ay = 2 * c * vy / len;

        // The look-ahead point: where the ball's centre will be two cells on.
        const double lx = reflect(cx + ax);
        const double ly = cy + ay;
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
