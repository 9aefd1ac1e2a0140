/*
 * Draws the path of a shot as a row of dots. Update traces the flight into m_path, then PlaceDots
 * walks its points and has PlaceDot set a dot at even distances. The dot clips form a pool: the
 * first m_placed belong to the current path, the rest stay hidden until a longer path needs them.
 */
#include "game/field/CSight.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/store/CSrcStorage.h"

#include <cmath>

CSight::CSight(OClip* dot_clip, CSrcStorage* params, CGameNet* net)
    : m_dot_clip(dot_clip), m_net(net), m_params(params)
{
}

CSight::~CSight()
{
    for (OClip* dot : m_dots)
        DeleteClip(m_params->m_engine, dot);
}

int CSight::DotGroup(int code)
{
    // The fireball is tested first because the last digit would give it another group. For other
    // codes that digit is the colour: 23 gives group 3, 9 gives the stone group.
    if (code == kFireballCode)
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
    for (size_t k = 0; k < m_dots.size(); ++k)
        m_dots[k]->m_Visible = visible && static_cast<int>(k) < m_placed;
}

bool CSight::LandingCell(int* i, int* j) const
{
    *i = m_path.end_i;
    *j = m_path.end_j;
    return m_path.landed;
}

void CSight::PlaceDot(double x, double y, int group)
{
    if (!m_dot_clip)
        return;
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
    dot->m_pos[0] = x + m_params->cell_size / 2 - m_dot_clip->m_width / 2;
    dot->m_pos[1] = y + m_params->cell_size / 2 - m_dot_clip->m_height / 2;
    dot->m_pos[2] = kDotDepth;
    dot->SetFrame(0, group);
    dot->SetTransparency(kDotTransparency);
    ++m_placed;
}

void CSight::PlaceDots(int group)
{
    const std::vector<FlightPoint>& points = m_path.points;
    if (points.empty())
        return;
    // The spacing must stay above zero, or the loop below would never end.
    const double spacing = m_params->sight_dist > 0 ? m_params->sight_dist : m_params->cell_size;
    double x = points[0].x, y = points[0].y;
    PlaceDot(x, y, group);
    double run = 0;  // path length since the last dot
    for (size_t k = 1; k < points.size(); ++k) {
        if (points[k].turned && run > 0) {
            // The shot turned at the wall from the previous place: a dot there.
            PlaceDot(x, y, group);
            run = 0;
        }
        const double dx = points[k].x - x;
        const double dy = points[k].y - y;
        const double length = std::hypot(dx, dy);
        double along = 0;
        // With a spacing of 40 and points 30 apart, dots fall at 0, 40 and 80: the second stretch
        // starts with a run of 30 and needs 10 more, the third starts with 20 and needs 20. At 90
        // a run of 10 is left for the end dot.
        while (length > 0 && run + (length - along) >= spacing) {
            along += spacing - run;
            PlaceDot(x + dx * along / length, y + dy * along / length, group);
            run = 0;
        }
        run += length - along;
        x = points[k].x;
        y = points[k].y;
    }
    // The last dot sits where the path ends.
    if (run > 1e-9)
        PlaceDot(x, y, group);
}

void CSight::Update(int x, int y, const CBall* ball)
{
    m_target_x = x;
    m_target_y = y;
    HideDots();
    m_placed = 0;
    if (!ball) {
        // Clearing the path makes LandingCell report false instead of the last shot's cell.
        m_path.points.clear();
        m_path.landed = false;
        m_path.end_i = m_path.end_j = -1;
        return;
    }
    TraceShot(*ball, x, y, *m_params, *m_net, &m_path);
    PlaceDots(DotGroup(ball->m_color));
}
