#include "screens/ABall.h"

#include "engine/Random.h"

#include <algorithm>
#include <cmath>

int g_bubble_spawn_timer = 40;
int g_ball_grow_counter = 0;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The spiral's turn is seen from above at an angle: flattened vertically by this factor.
const double kFlatten = std::cos(kPi / 2 - 0.4);

}  // namespace

ABall::ABall()
{
    // Drawn in this order so that a seeded generator gives the same flight every time.
    m_alpha_value = 180 + Rand() % 10;
    m_alpha_step = Rand() / QV_RAND_MAX;  // integer division: almost always 0
    m_travel_time = 3700 + Rand() % 1000;
    m_grow_threshold = 50 + Rand() % 20;
    m_phase = 2 * kPi * (Rand() / QV_RAND_MAX);
    m_Stop = true;
}

void ABall::Update(int elapsed_ms)
{
    const int t = std::min(elapsed_ms, 33);
    m_elapsed += t;
    ++g_ball_grow_counter;

    const double angle = 2 * kPi * m_elapsed / 700 + m_phase;
    double r = m_spiral * angle;
    if (r < 0.1)
        r = 0;
    const double travel = m_travel_time > 0 ? static_cast<double>(m_elapsed) / m_travel_time : 1.0;
    const double lx = m_start_x + travel * (m_target_x - m_start_x);
    const double ly = m_start_y + travel * (m_target_y - m_start_y);

    if (g_ball_grow_counter > m_grow_threshold) {
        if (m_cFrame + 1 < m_frame_count)
            SetFrame(m_cFrame + 1, -1);
        g_ball_grow_counter = 0;
        m_grow_threshold += 10;
        m_spiral += 0.01;
    }
    if (m_pos[1] < 5.0)
        m_life = 0;

    m_pos[0] = lx + std::cos(angle) * r;
    m_pos[1] = ly + kFlatten * std::sin(angle) * r;
    m_alpha_value += m_alpha_step;
    // Setting it walks every frame of every group: only when it changes.
    const int level = static_cast<int>(m_alpha_value);
    if (level != m_transparency)
        SetTransparency(level);
    OClip::Update(t);
}
