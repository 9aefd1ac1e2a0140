// The painter.

#include "game/bonus/CBonus5.h"

#include "engine/OClip.h"
#include "game/grid/CGameNet.h"
#include "game/store/CSrcStorage.h"

CBonus5::CBonus5(int colour, int, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBonus7(Look{kKindPainter * 100 + colour, colour}, clip, params, net)
{
}

// Clears no marks itself, so the callers must do so before the first search. The marks then last
// over all the neighbours' groups.
void CBonus5::CollectColourGroup(int i, int j, const CBall* reference, int* count, std::vector<spoint>* cells)
{
    CBall* ball = m_net->GetBall(i, j);
    if (!ball || ball->m_is_check || ball->m_color == kStoneCode || ball->Colour() != reference->Colour())
        return;
    ball->m_is_check = 1;
    cells->push_back({i, j});
    ++*count;
    spoint next[6];
    const int n = m_net->Neighbours(i, j, next);
    for (int k = 0; k < n; ++k)
        CollectColourGroup(next[k].i, next[k].j, reference, count, cells);
}

void CBonus5::ApplyEffect(int i, int j, CBall*, int* count, std::vector<spoint>* cells)
{
    // Counts the painter without listing or marking it. A neighbouring group of its own colour can
    // therefore run back through this cell and list it.
    if (m_net->GetBall(i, j))
        ++*count;
    spoint next[6];
    const int n = m_net->Neighbours(i, j, next);
    std::vector<spoint> group;
    for (int k = 0; k < n; ++k) {
        const CBall* reference = m_net->GetBall(next[k].i, next[k].j);
        if (!reference)
            continue;
        group.clear();
        // When two neighbours belong to one group, the first search marks and lists it whole and
        // the second finds nothing, so the group is counted once.
        CollectColourGroup(next[k].i, next[k].j, reference, count, &group);
        MergeUniquePoints(cells, group);
    }
}

// The list first serves as the set of balls to paint, then is replaced by the painter's own cell.
// *count keeps what the effect counted, so it can be larger than the list.
void CBonus5::FindBurst(int i, int j, int* count, std::vector<spoint>* cells)
{
    m_net->ClearMarks();
    ApplyEffect(i, j, this, count, cells);
    for (const spoint& cell : *cells) {
        if (cell == spoint{i, j})
            continue;
        if (CBall* b = m_net->GetBall(cell.i, cell.j))
            Paint(b);
    }
    cells->clear();
    cells->push_back({i, j});
    m_net->ClearMarks();
}

void CBonus5::Paint(CBall* ball)
{
    const int colour = Colour();
    const int kind = ball->Kind();
    const OClip* source = nullptr;
    if (kind == kKindPlain)
        source = m_params->m_ball_clips && colour < m_params->m_colour_count ? m_params->m_ball_clips[colour]
                                                                             : nullptr;
    else if (kind >= 1 && kind <= kBonusKinds)
        source = m_params->m_bonus_clips[kind - 1];
    // Only the colour part changes: a ball of kind 4 painted in colour 2 gets code 402. This comes
    // before the clip checks, so a ball with no clip to show still changes colour and keeps its
    // old look.
    ball->m_color = kind * 100 + colour;
    if (!source || !ball->m_clp)
        return;
    OClip* clip = new OClip(source, 0);
    // Position and visibility are taken from the old clip while the ball still holds it.
    for (int k = 0; k < 3; ++k)
        clip->m_pos[k] = ball->m_clp->m_pos[k];
    clip->m_AutoMove = false;
    clip->m_Visible = ball->m_clp->m_Visible;
    // A plain ball's frame is its face, while a bonus clip has a group for each colour and keeps
    // running.
    if (kind == kKindPlain) {
        clip->SetFrame(0, ball->m_character);
    } else {
        clip->SetFrame(0, colour);
        clip->m_Stop = false;
    }
    ball->ReplaceClip(clip);
}
