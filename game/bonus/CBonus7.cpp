// The double-score ball.

#include "game/bonus/CBonus7.h"

#include "game/bonus/CBonusAnimation.h"
#include "game/grid/CGameNet.h"
#include "game/store/CSrcStorage.h"

CBonus7::CBonus7(int colour, int, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBonus7(Look{kKindDoubleScore * 100 + colour, colour}, clip, params, net)
{
}

CBonus7::CBonus7(Look look, OClip* clip, CSrcStorage* params, CGameNet* net) : CBonus4(look, clip, params, net)
{
}

int CBonus7::AnimationKind() const
{
    return Kind();
}

void CBonus7::Animate(bool on)
{
    if (on)
        PlayBonusAnimation(this, AnimationKind(), KeepsAnimationLook());
}

void CBonus7::FindBurst(int i, int j, int* count, std::vector<spoint>* cells)
{
    m_net->ClearMarks();
    CollectColourGroup(i, j, count, cells, true);
    BurstGroupOfThree(count, cells);
}

// ApplyEffect may list this ball's own cell and lower its code, and the chain then activates it
// again under the new code, which the scope lets through. A code of 303 would run at 303, 203 and
// 103 and end plain at 3.
void CBonus7::Activate(int i, int j, int* count, std::vector<spoint>* cells)
{
    const ActivationScope scope(this);
    if (!scope.Entered())
        return;
    m_net->ClearMarks();
    ApplyEffect(i, j, this, count, cells);
    ActivationChain(m_net, cells);
}

void CBonus7::ApplyEffect(int i, int j, CBall*, int*, std::vector<spoint>* cells)
{
    // The factor is set, not multiplied, so repeated runs still give 2 and only restart the steps.
    m_params->m_kscore = 2;
    m_params->m_bonus7_steps_left = m_params->bonus7_steps;
    cells->push_back({i, j});
    m_color -= 100;
}
