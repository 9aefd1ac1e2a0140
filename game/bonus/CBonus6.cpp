// The stone.

#include "game/bonus/CBonus6.h"

#include "game/grid/CGameNet.h"

CBonus6::CBonus6(int, int, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBonus7(Look{kStoneCode, -1}, clip, params, net)
{
}

// Does not call ApplyEffect, so the double-score effect inherited from the base never runs for a
// stone.
void CBonus6::Activate(int, int, int*, std::vector<spoint>*)
{
    m_net->ClearMarks();
}
