/*
 * Decides what a landed plain ball bursts and plays the animations of face balls. FindBurst runs
 * two flood fills from the landing cell, by colour and by face, joins the groups that are large
 * enough, then lets the bonus balls among them add cells. Both fills use the same marks on the
 * balls, so the marks are cleared before, between and after them. The ball must already be in the
 * grid at the given cell, because both fills start by looking it up there.
 */
#include "game/grid/CSimpleBall.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/grid/CGameNet.h"
#include "game/store/CSrcStorage.h"

#include <algorithm>

CSimpleBall::CSimpleBall(int colour, int face, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBall(colour, face, clip, params, net)
{
}

CSimpleBall::~CSimpleBall() = default;

void CSimpleBall::FindBurst(int i, int j, int* count, std::vector<spoint>* cells)
{
    m_net->ClearMarks();
    cells->clear();
    int colour_count = 0;
    CollectColourGroup(i, j, &colour_count, cells, true);  // the balls bordering the group wink
    // Without this the face fill would stop at once on the balls the colour fill has marked.
    m_net->ClearMarks();
    if (colour_count < 3) {
        cells->clear();
        colour_count = 0;
    }

    std::vector<spoint> face_cells;
    int face_count = 0;
    CollectFaceGroup(i, j, this, &face_count, &face_cells);
    if (face_count < 3) {
        face_cells.clear();
        face_count = 0;
    }

    *count = colour_count + face_count;
    // Each count is now 0 or at least 3, so less than 3 means neither group qualified. A ball in
    // both groups counts twice: three touching balls of one colour and one face give 6 for a list
    // of 3 cells.
    if (*count < 3) {
        m_net->ClearMarks();
        cells->clear();
        return;
    }
    MergeUniquePoints(cells, face_cells);
    m_net->ClearMarks();
    // Bonus balls caught in the burst add their effects; cells they add are walked too.
    std::vector<spoint> more;
    // By index with the size read afresh, because the list grows in the loop; a bonus ball reached
    // by another's effect thus acts in turn.
    for (size_t k = 0; k < cells->size(); ++k) {
        // A copy, since merging may move the list's storage.
        const spoint p = (*cells)[k];
        CBall* b = m_net->GetBall(p.i, p.j);
        if (!b || !b->IsBonus() || b->m_color == kStoneCode || b->IsArmed())
            continue;
        // Cells added by effects lengthen the list but do not raise *count.
        int scratch = 0;
        more.clear();
        b->Activate(p.i, p.j, &scratch, &more);
        MergeUniquePoints(cells, more);
    }
}

void CSimpleBall::CollectFaceGroup(int i, int j, CBall* origin, int* count, std::vector<spoint>* cells)
{
    CBall* b = m_net->GetBall(i, j);
    if (!b || b->m_is_check || b->m_character == 0)
        return;
    // The comparison is with the origin throughout. An origin with the bonus face collects
    // nothing, not even itself.
    if (origin->m_character == kBonusFace || origin->m_character != b->m_character)
        return;
    b->m_is_check = 1;
    const spoint p{i, j};
    if (std::find(cells->begin(), cells->end(), p) == cells->end())
        cells->push_back(p);
    ++*count;
    spoint next[6];
    const int n = m_net->Neighbours(i, j, next);
    for (int k = 0; k < n; ++k)
        CollectFaceGroup(next[k].i, next[k].j, origin, count, cells);
}

void CSimpleBall::Animate(bool on)
{
    // While the clip is still running the call is ignored, which also absorbs repeated calls from
    // one flood fill.
    if (!on || m_character == 0 || !m_clp || !m_clp->m_Stop)
        return;
    OEngine* engine = m_params->m_engine;
    if (!engine || m_character > 4)
        return;
    const int variant = Rand() % 2;
    // Two templates per face in sequence: face 1 uses 0 or 1, face 4 uses 6 or 7.
    const OClip* face = m_params->FaceClip(2 * (m_character - 1) + variant);
    if (!face)
        return;
    OClip* clip = new OClip(face, 0);
    for (int k = 0; k < 3; ++k) {
        clip->m_pos[k] = m_clp->m_pos[k];
        clip->m_vel[k] = m_clp->m_vel[k];
    }
    clip->m_Stop = false;
    // In a face template the frame group is the colour, whereas the constructor of CBall picks the
    // group by face.
    clip->SetFrame(0, Colour());
    clip->m_AutoMove = false;
    clip->m_Visible = m_clp->m_Visible;
    // Deletes the old clip, so its position, velocity and visibility have to be copied before
    // this.
    ReplaceClip(clip);
}
