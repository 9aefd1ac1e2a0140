// The fireball.

#include "game/bonus/CBonus3.h"

#include "engine/OClip.h"
#include "game/bonus/CBonusAnimation.h"
#include "game/grid/CGameNet.h"
#include "game/grid/ShotFlight.h"
#include "game/shot/ExplodeControl.h"
#include "game/store/CSrcStorage.h"

CBonus3::CBonus3(int, int, OClip* clip, CSrcStorage* params, CGameNet* net, ExplodeControl* explode_control)
    : CBall(kFireballCode, kBonusFace, clip, params, net), m_explode_control(explode_control)
{
    m_end_pos_i = -1;
    m_end_pos_j = -1;
    if (m_clp) {
        m_clp->SetFrame(0, 0);
        m_clp->m_Stop = false;
    }
}

bool CBonus3::FlyStep()
{
    // The probe works on a copy of the clip's position and carries the last landing cell in, so a
    // frame that crosses no cell keeps the cell found earlier.
    FlightProbe probe;
    probe.x = m_clp->m_pos[0];
    probe.y = m_clp->m_pos[1];
    probe.vx = m_clp->m_vel[0];
    probe.vy = m_clp->m_vel[1];
    probe.end_i = m_end_pos_i;
    probe.end_j = m_end_pos_j;
    const double half = m_params->cell_size / 2;
    for (int sub = 0; sub < 3; ++sub) {
        bool over_cell;
        // A sub-step that ends the flight is not written back: the clip stays where the sub-step
        // before left it.
        if (!FireballSubStep(&probe, *m_params, *m_net, &over_cell))
            return true;
        m_clp->m_pos[0] = probe.x;
        m_clp->m_pos[1] = probe.y;
        // Outside the cells the ball still moves, but nothing is tested for touch and the landing
        // cell stays as it was.
        if (!over_cell)
            continue;
        m_end_pos_i = probe.end_i;
        m_end_pos_j = probe.end_j;
        // A stone stops the fireball untouched; a bomb bursts and stops it; every other ball
        // bursts and the fireball flies on.
        bool stopped = false;
        ForEachTouchedBall(*m_net, m_params->cell_size, probe.end_i, probe.end_j, probe.x + half,
                           probe.y + half, [&](CBall* ball, int bi, int bj) {
                               if (ball->m_color == kStoneCode)
                                   return stopped = true;
                               // The kind is read before the burst, so the decision to stop does
                               // not depend on what ExplodeBall does to the ball.
                               const bool bomb = ball->Kind() == kKindBomb;
                               if (m_explode_control)
                                   m_explode_control->ExplodeBall(ball, bi, bj);
                               return stopped = bomb;
                           });
        if (stopped)
            return true;
    }
    return false;
}

bool CBonus3::SnapStep()
{
    return true;
}

// Lists only its own cell with a count of 1, without the group search or the minimum of three that
// the other balls apply.
void CBonus3::FindBurst(int i, int j, int* count, std::vector<spoint>* cells)
{
    cells->push_back({i, j});
    ++*count;
}

void CBonus3::Animate(bool on)
{
    if (on)
        PlayBonusAnimation(this, kKindFireball, true);
}
