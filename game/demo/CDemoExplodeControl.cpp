/*
 * Lets the base class burst a group or a single ball, then ends the burst in the same call by
 * restoring the score, deleting the splinter clips and setting the finished status.
 */
#include "game/demo/CDemoExplodeControl.h"

#include "game/grid/CBall.h"
#include "game/store/CSrcStorage.h"

CDemoExplodeControl::CDemoExplodeControl(CSrcStorage* params, CGameNet* net, FallControl* fall_control)
    : ExplodeControl(params, net, fall_control)
{
}

void CDemoExplodeControl::Settle(int score)
{
    m_params->m_score = score;
    for (OClip* p : m_particles)
        DeleteClip(nullptr, p);
    m_particles.clear();
    m_particle_colours.clear();
    m_status = kFinished;
}

void CDemoExplodeControl::ExplodeGroup(CBall* ball, int i, int j)
{
    // Read before the base call, which may change it.
    const int score = m_params->m_score;
    ExplodeControl::ExplodeGroup(ball, i, j);
    Settle(score);
}

void CDemoExplodeControl::ExplodeBall(CBall* ball, int i, int j)
{
    const int score = m_params->m_score;
    ExplodeControl::ExplodeBall(ball, i, j);
    Settle(score);
}
