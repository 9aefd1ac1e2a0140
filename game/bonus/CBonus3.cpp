// The fireball.

#include "game/bonus/CBonus3.h"

#include "engine/OClip.h"
#include "game/bonus/CBonusAnimation.h"
#include "game/grid/CGameNet.h"
#include "game/store/CSrcStorage.h"
#include "game/shot/ExplodeControl.h"

#include <cmath>

CBonus3::CBonus3(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net,
                 ExplodeControl* explode_control)
    : CBall(kFireballCode, kBonusFace, clip, params, net), m_explode_control(explode_control)
{
    (void)colour;
    (void)character;
    m_end_pos_i = -1;
    m_end_pos_j = -1;
    if (m_clp) {
        m_clp->SetFrame(0, 0);
        m_clp->m_Stop = false;
    }
}

bool CBonus3::FlyStep()
{
    const double c = m_params->cell_size;
    const double left = m_params->x;
    const double top = m_params->y;
    const double right = left + m_params->width * c + c / 2 - c;
    for (int sub = 0; sub < 3; ++sub) {
        const double px = m_clp->m_pos[0] + m_clp->m_vel[0] / 3;
        const double py = m_clp->m_pos[1] + m_clp->m_vel[1] / 3;
        if (px > right || px < left || py < top)
            return true;
        m_clp->m_pos[0] = px;
        m_clp->m_pos[1] = py;
        const double cx = px + c / 2;
        const double cy = py + c / 2;
        int i, j;
        if (!m_net->CellAt(static_cast<int>(cx), static_cast<int>(cy), &i, &j))
            continue;
        m_end_pos_i = i;
        m_end_pos_j = j;
        for (int bi = i - 1; bi <= i + 1; ++bi) {
            for (int bj = j - 2; bj <= j + 1; ++bj) {
                CBall* ball = m_net->GetBall(bi, bj);
                if (!ball)
                    continue;
                const dpoint centre = ball->Centre();
                if (std::hypot(centre.x - cx, centre.y - cy) >= c)
                    continue;
                if (ball->m_color == kStoneCode)
                    return true;
                const bool bomb = ball->Kind() == kKindBomb;
                if (m_explode_control)
                    m_explode_control->ExplodeBall(ball, bi, bj);
                if (bomb)
                    return true;
            }
        }
    }
    return false;
}

bool CBonus3::SnapStep()
{
    return true;
}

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
