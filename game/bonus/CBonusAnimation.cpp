// The animation of a bonus ball.

#include "game/bonus/CBonusAnimation.h"

#include "engine/OClip.h"
#include "game/grid/CBall.h"
#include "game/store/CSrcStorage.h"

void PlayBonusAnimation(CBall* ball, int kind, bool keep_look)
{
    CSrcStorage* params = ball->m_params;
    if (!params->m_engine || kind < 1 || kind > kBonusKinds)
        return;
    const OClip* source = params->BonusActiveClip(kind);
    OClip* old = ball->m_clp;
    // A running animation is not restarted: only a clip that has played out is replaced.
    if (!source || !old || !old->m_Stop)
        return;
    OClip* clip = new OClip(source, 0);
    for (int k = 0; k < 3; ++k) {
        clip->m_pos[k] = old->m_pos[k];
        clip->m_vel[k] = old->m_vel[k];
    }
    clip->m_Visible = old->m_Visible;
    clip->m_Stop = false;
    clip->m_AutoMove = false;
    if (!keep_look)
        clip->SetFrame(0, ball->Colour());
    ball->ReplaceClip(clip);
}
