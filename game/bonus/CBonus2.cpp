// The joker.

#include "game/bonus/CBonus2.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSimpleBall.h"
#include "game/shot/CFieldLink.h"
#include "game/store/CSrcStorage.h"

CBonus2::CBonus2(int colour, int, OClip* clip, CSrcStorage* params, CGameNet* net, CFieldLink* field)
    : CBonus7(Look{kKindJoker * 100 + colour, colour}, clip, params, net), m_field(field)
{
}

// The marks end the recursion and keep a cell from being listed twice, so they must be cleared
// before the first call, as FindBurst does.
void CBonus2::CollectJokerGroup(int i, int j, const CBall* reference, int* count, std::vector<spoint>* cells)
{
    CBall* ball = m_net->GetBall(i, j);
    if (!ball || ball->m_is_check || ball->m_color == kStoneCode)
        return;
    const bool wild = ball->Kind() == kKindJoker || reference->Kind() == kKindJoker;
    if (!wild && ball->Colour() != reference->Colour())
        return;
    ball->m_is_check = 1;
    cells->push_back({i, j});
    ++*count;
    // A joker reference gives way to the ball just joined. From a landed joker, a ball of colour 1
    // on one side and one of colour 2 on the other both join, and each path then follows its own
    // colour; a second joker met on the way leaves the reference unchanged.
    const CBall* next_reference = reference->Kind() == kKindJoker ? ball : reference;
    spoint next[6];
    const int n = m_net->Neighbours(i, j, next);
    for (int k = 0; k < n; ++k)
        CollectJokerGroup(next[k].i, next[k].j, next_reference, count, cells);
}

void CBonus2::FindBurst(int i, int j, int* count, std::vector<spoint>* cells)
{
    m_net->ClearMarks();
    CollectJokerGroup(i, j, this, count, cells);
    BurstGroupOfThree(count, cells);
}

// Adds no cell and keeps the code: the joker is already on the list of the burst that caught it.
// Without an engine, a field link or a clip for the colour, the next ball is left alone; the
// colour is checked before it indexes the clips.
void CBonus2::ApplyEffect(int, int, CBall*, int*, std::vector<spoint>*)
{
    OEngine* engine = m_params->m_engine;
    const int colour = Colour();
    if (!engine || !m_field || colour >= m_params->m_colour_count || !m_params->m_ball_clips)
        return;
    OClip* clip = new OClip(m_params->m_ball_clips[colour], 0);
    clip->m_AutoMove = false;
    clip->m_Visible = true;
    clip->m_Stop = true;
    engine->AddClip(clip);
    const int face = Rand() % 5;
    m_field->ReplaceNextBall(new CSimpleBall(colour, face, clip, m_params, m_net));
}
