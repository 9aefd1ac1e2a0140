// The colour blast.

#include "game/bonus/CBonus13.h"

#include "game/grid/CGameNet.h"

CBonus13::CBonus13(int colour, int, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBonus7(Look{kKindColourBlast * 100 + colour, colour}, clip, params, net)
{
}

// Walks no chain of its own: bonus balls listed here are activated by the caller's
// ActivationChain, which reaches the cells appended to its list.
void CBonus13::Activate(int i, int j, int* count, std::vector<spoint>* cells)
{
    ApplyEffect(i, j, this, count, cells);
    m_net->ClearMarks();
}

void CBonus13::ApplyEffect(int, int, CBall*, int* count, std::vector<spoint>* cells)
{
    // Taking the kind's hundreds off leaves the bare colour. This ball then matches its own colour
    // in the scan, which is how its own cell gets listed.
    m_color -= kKindColourBlast * 100;
    const int colour = Colour();
    for (int ci = 0; ci < m_net->m_width; ++ci) {
        for (int cj = 0; cj < m_net->m_height; ++cj) {
            const CBall* b = m_net->GetBall(ci, cj);
            if (!b || b->Colour() != colour || (b->Kind() == kKindBomb && b->IsArmed()))
                continue;
            cells->push_back({ci, cj});
            ++*count;
        }
    }
}
