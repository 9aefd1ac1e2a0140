// The quadruple-score ball.

#include "game/bonus/CBonus8.h"

#include "game/store/CSrcStorage.h"

CBonus8::CBonus8(int colour, int, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBonus7(Look{kKindQuadScore * 100 + colour, colour}, clip, params, net)
{
}

void CBonus8::ApplyEffect(int i, int j, CBall*, int*, std::vector<spoint>* cells)
{
    m_params->m_kscore = 4;
    m_params->m_bonus8_steps_left = m_params->bonus8_steps;
    cells->push_back({i, j});
    // The code is kind times 100 plus colour, so 803 becomes 703: a double-score ball of the same
    // colour, ready for its next effect.
    m_color -= 100;
}
