// The quadruple-score ball.

#include "game/bonus/CBonus8.h"

#include "game/store/CSrcStorage.h"

CBonus8::CBonus8(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBonus7(Look{kKindQuadScore * 100 + colour, colour}, clip, params, net)
{
    (void)character;
}

void CBonus8::ApplyEffect(int i, int j, CBall* ball, int* count, std::vector<spoint>* cells)
{
    (void)ball;
    (void)count;
    m_params->m_kscore = 4;
    m_params->m_bonus8_steps_left = m_params->bonus8_steps;
    cells->push_back({i, j});
    m_color -= 100;
}
