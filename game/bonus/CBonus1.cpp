// The sight ball.

#include "game/bonus/CBonus1.h"

#include "game/store/CSrcStorage.h"

CBonus1::CBonus1(int colour, int, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBonus7(Look{kKindSight * 100 + colour, colour}, clip, params, net)
{
}

void CBonus1::ApplyEffect(int i, int j, CBall*, int*, std::vector<spoint>* cells)
{
    // Sets the steps rather than adding to them, so a second sight ball caught early restarts the
    // count.
    m_params->m_bonus1_steps_left = m_params->bonus1_steps - 1;
    cells->push_back({i, j});
    m_color -= 100;
}
