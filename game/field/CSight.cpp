#include "game/field/CSight.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/store/CSrcStorage.h"

#include <cmath>

namespace {

// A path never needs this many steps: the probe leaves the grid long before. The bound only
// keeps a broken set of parameters (speed 0, say) from hanging the game.
constexpr int kMaxSteps = 4000;
constexpr int kMaxBackOffSteps = 1000;

}  // namespace

CSight::CSight(OClip* dot_clip, CSrcStorage* params, CGameNet* net, int anchor_x, int anchor_y)
    : m_dot_clip(dot_clip), m_net(net), m_params(params), m_anchor_x(anchor_x), m_anchor_y(anchor_y)
{
}

CSight::~CSight()
{
    for (OClip* dot : m_dots) {
        if (m_params->m_engine)
            m_params->m_engine->RemoveClip(dot, true);
        else
            delete dot;
    }
}

int CSight::DotGroup(int code)
{
    if (code == 300)
        return kFireballGroup;
    const int colour = code % 10;
    return colour < 6 ? colour : kStoneGroup;
}

void CSight::HideDots()
{
    for (OClip* dot : m_dots)
        dot->m_Visible = false;
}

void CSight::SetVisible(bool visible)
{
    m_visible = visible;
    for (OClip* dot : m_dots)
        dot->m_Visible = visible;
}

bool CSight::LandingCell(int* i, int* j) const
{
    *i = m_land_i;
    *j = m_land_j;
    return m_landed;
}

void CSight::CentredDot(const Probe& probe, double* x, double* y) const
{
    const int dot_w = m_dot_clip ? m_dot_clip->m_width : 0;
    const int dot_h = m_dot_clip ? m_dot_clip->m_height : 0;
    *x = probe.x + probe.width / 2 - dot_w / 2;
    *y = probe.y + probe.height / 2 - dot_h / 2;
}

bool CSight::DotDue(const Probe& probe) const
{
    if (m_placed == 0)
        return true;
    const OClip* last = m_dots[static_cast<size_t>(m_placed - 1)];
    double x, y;
    CentredDot(probe, &x, &y);
    return std::hypot(x - last->m_pos[0], y - last->m_pos[1]) > m_params->sight_dist;
}

OClip* CSight::PlaceDot(const Probe& probe, bool centred, int group, double ux, double uy)
{
    if (!m_dot_clip)
        return nullptr;
    OClip* dot;
    if (static_cast<size_t>(m_placed) < m_dots.size()) {
        dot = m_dots[static_cast<size_t>(m_placed)];
    } else {
        dot = new OClip(m_dot_clip, 0);
        m_dots.push_back(dot);
        if (m_params->m_engine) {
            m_params->m_engine->AddClip(dot);
            m_params->m_engine->SortByDepth();
        }
    }
    dot->m_Visible = m_visible;
    dot->m_pos[2] = kDotDepth;
    dot->SetFrame(0, group);
    dot->SetTransparency(kDotTransparency);
    if (centred || m_placed == 0) {
        CentredDot(probe, &dot->m_pos[0], &dot->m_pos[1]);
    } else {
        const OClip* prev = m_dots[static_cast<size_t>(m_placed - 1)];
        dot->m_pos[0] = prev->m_pos[0] + ux * m_params->sight_dist;
        dot->m_pos[1] = prev->m_pos[1] + uy * m_params->sight_dist;
    }
    ++m_placed;
    return dot;
}

bool CSight::BackOff(double x, double y, double dx, double dy, int* i, int* j) const
{
    bool inside = false;
    for (int step = 0; step < kMaxBackOffSteps; ++step) {
        if (m_net->CellAt(static_cast<int>(x), static_cast<int>(y), i, j)) {
            inside = true;
            if (!m_net->GetBall(*i, *j))
                return true;
        } else if (inside) {
            return false;  // walked out of the grid without finding room
        }
        x -= dx;
        y -= dy;
    }
    return false;
}

void CSight::Update(int x, int y, const CBall* ball)
{
    const double c = m_params->cell_size;
    const double left = m_params->x;
    const double top = m_params->y;
    const double right = left + m_net->m_width * m_net->m_cell_size + m_net->m_cell_size / 2 - c;
    const bool fireball = ball && ball->m_color == 300;
    const int group = ball ? DotGroup(ball->m_color) : 0;
    auto mirror = [&](double ax) {
        if (ax > right + c / 2)
            return 2 * (right + c / 2) - ax;
        if (ax < left + c / 2)
            return 2 * (left + c / 2) - ax;
        return ax;
    };

    HideDots();
    m_target_x = x;
    m_target_y = y;
    m_placed = 0;
    m_landed = false;
    m_land_i = m_land_j = -1;

    double ux = x - m_anchor_x;
    double uy = y - m_anchor_y;
    const double len = std::hypot(ux, uy);
    if (len > 0) {
        ux /= len;
        uy /= len;
    } else {
        ux = 0;
        uy = -1;
    }
    double vx = ux * m_params->speed;
    double vy = uy * m_params->speed;

    // The probe is the shot ball as a box of the cell's size: it starts centred on the anchor,
    // as the launcher ball's clip does, whatever frame the ball template happens to show.
    Probe probe;
    probe.width = probe.height = static_cast<int>(c);
    probe.x = m_anchor_x - probe.width / 2 + vx;
    probe.y = m_anchor_y - probe.height / 2 + vy;
    vx /= 3;
    vy /= 3;

    PlaceDot(probe, true, group, ux, uy);

    // Phase 1: fly until a landing cell is found.
    bool bounced = false;
    int li = -1, lj = -1;
    bool found = false;
    bool ended = false;
    for (int step = 0; step < kMaxSteps && !found && !ended; ++step) {
        if (DotDue(probe)) {
            PlaceDot(probe, bounced, group, ux, uy);
            bounced = false;
        }
        const double nx = probe.x + vx;
        if (nx > right || nx < left) {
            if (fireball) {
                ended = true;
                break;
            }
            vx = -vx;
            ux = -ux;
            bounced = true;
        }
        probe.x += vx;
        probe.y += vy;
        const double cx = probe.x + c / 2;
        const double cy = probe.y + c / 2;
        const double vlen = std::hypot(vx, vy);
        const double ax = mirror(cx + vx / vlen * 2 * c);
        const double ay = cy + vy / vlen * 2 * c;
        int i, j;
        if (m_net->CellAt(static_cast<int>(ax), static_cast<int>(ay), &i, &j)) {
            if (m_net->GetBall(i, j)) {
                found = BackOff(ax, ay, 2 * vx, 2 * vy, &li, &lj);
                ended = !found;
                break;
            }
        } else if (ay < top) {
            found = BackOff(ax, ay, 2 * vx, 2 * vy, &li, &lj);
            ended = !found;
            break;
        }
        int ci, cj;
        if (!m_net->CellAt(static_cast<int>(cx), static_cast<int>(cy), &ci, &cj))
            continue;
        // The catch test looks from the same point as the look-ahead, and only while that
        // point lies in a cell.
        int qi, qj;
        if (!m_net->CellAt(static_cast<int>(ax), static_cast<int>(ay), &qi, &qj))
            continue;
        bool caught = false;
        for (int bi = ci - 1; bi <= ci + 1 && !caught; ++bi) {
            for (int bj = cj - 2; bj <= cj + 1 && !caught; ++bj) {
                const CBall* b = m_net->GetBall(bi, bj);
                if (!b)
                    continue;
                const double bx = b->m_clp->m_pos[0] + c / 2;
                const double by = b->m_clp->m_pos[1] + c / 2;
                caught = std::hypot(bx - ax, by - ay) < c * m_params->k_catch;
            }
        }
        if (caught) {
            found = BackOff(ax, ay, 3 * vx, 3 * vy, &li, &lj);
            ended = !found;
        }
    }

    if (found) {
        m_landed = true;
        m_land_i = li;
        m_land_j = lj;
    }

    if (found && !fireball) {
        // Phase 2: glide into the landing cell.
        const auto centre = m_net->CellCentre(li, lj);
        for (int step = 0; step < kMaxSteps; ++step) {
            probe.x += vx;
            probe.y += vy;
            if (DotDue(probe))
                PlaceDot(probe, true, group, ux, uy);
            const double dx = centre.x - (probe.x + c / 2);
            const double dy = centre.y - (probe.y + c / 2);
            if (std::hypot(dx, dy) < 1)
                break;
            vx = dx / m_params->k_break;
            vy = dy / m_params->k_break;
        }
    } else if (found) {
        // Phase 2 of the fireball: straight on to the landing row.
        const double far_right = left + m_params->width * c;
        for (int step = 0; step < kMaxSteps; ++step) {
            probe.x += vx;
            probe.y += vy;
            if (!DotDue(probe))
                continue;
            OClip* dot = PlaceDot(probe, false, group, ux, uy);
            if (!dot)
                break;
            if (dot->m_pos[0] < left || dot->m_pos[0] > far_right) {
                dot->m_Visible = false;
                break;
            }
            int di, dj;
            if (!m_net->CellAt(static_cast<int>(dot->m_pos[0] + dot->m_width / 2),
                               static_cast<int>(dot->m_pos[1] + dot->m_height / 2), &di, &dj) ||
                dj == lj)
                break;
        }
    }
}
