// The stone.

#include "game/bonus/CBonus6.h"

#include "game/grid/CGameNet.h"

CBonus6::CBonus6(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBonus7(Look{kStoneCode, -1}, clip, params, net)
{
    (void)colour;
    (void)character;
}

void CBonus6::Activate(int i, int j, int* count, std::vector<spoint>* cells)
{
    (void)i;
    (void)j;
    (void)count;
    (void)cells;
    m_net->ClearMarks();
}
