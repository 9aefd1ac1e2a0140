// The lonely-ball blast.

#include "game/bonus/CBonus10.h"

#include "game/grid/CGameNet.h"

CBonus10::CBonus10(int colour, int, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBonus7(Look{kKindLonelyBlast * 100 + colour, colour}, clip, params, net)
{
}

// The list, not the count, is what bursts.
void CBonus10::Activate(int, int, int*, std::vector<spoint>* cells)
{
    const ActivationScope scope(this);
    if (!scope.Entered())
        return;
    std::vector<spoint> lonely;
    for (int ci = 0; ci < m_net->m_width; ++ci) {
        for (int cj = 0; cj < m_net->m_height; ++cj) {
            m_net->ClearMarks();
            CBall* b = m_net->GetBall(ci, cj);
            if (!b)
                continue;
            int neighbours = 0;
            // The null list is allowed because this class's ApplyEffect only counts. An empty
            // cell, a stone or an armed bomb ends at 0 and so fails the test for 1.
            ApplyEffect(ci, cj, b, &neighbours, nullptr);
            if (neighbours != 1)
                continue;
            lonely.assign(1, spoint{ci, cj});
            MergeUniquePoints(cells, lonely);
        }
    }
    m_net->ClearMarks();
    // The code is lowered only after the scan. Passing this as skip keeps the chain from
    // activating this ball again if its own cell was listed.
    m_color -= kKindLonelyBlast * 100;
    ActivationChain(m_net, cells, this);
}

void CBonus10::ApplyEffect(int i, int j, CBall*, int* count, std::vector<spoint>*)
{
    const CBall* here = m_net->GetBall(i, j);
    if (!here || here->m_color == kStoneCode)
        return;
    if (here->Kind() == kKindBomb && here->IsArmed()) {
        *count = 0;
        return;
    }
    *count = 1;
    spoint next[6];
    const int n = m_net->Neighbours(i, j, next);
    for (int k = 0; k < n; ++k)
        CountNeighbour(next[k].i, next[k].j, here, count);
}

void CBonus10::CountNeighbour(int i, int j, const CBall* ball, int* count) const
{
    const CBall* b = m_net->GetBall(i, j);
    if (!b)
        return;
    // Starting from 1, a neighbour of the same colour followed by a stone gives 2, then 0, and the
    // ball is not listed; the stone first gives 0, then 1, and it is. A stone as the only
    // neighbour also leaves 0.
    if (b->m_color == kStoneCode)
        *count = 0;
    else if (b->Colour() == ball->Colour())
        ++*count;
}
