/*
 * Fills a private grid with copies of another grid's balls and recycles their clips between
 * copies. CloneFrom makes each ball through CloneBall, which gets its clip from TakeClip; Drop,
 * used by DropBall and the destructor, puts bare clips back on the spare list. The list is the
 * caller's and must outlive the grid.
 */
#include "game/demo/CDemoNet.h"

#include "engine/OClip.h"
#include "game/bonus/CBonus1.h"
#include "game/bonus/CBonus2.h"
#include "game/bonus/CBonus3.h"
#include "game/bonus/CBonus4.h"
#include "game/grid/CBall.h"
#include "game/grid/CSimpleBall.h"

CDemoNet::CDemoNet(CSrcStorage* params, std::vector<OClip*>* spare_clips)
    : CGameNet(params), m_spare_clips(spare_clips)
{
}

CDemoNet::~CDemoNet()
{
    if (m_spare_clips)
        for (auto& column : m_cells)
            for (CBall*& ball : column)
                Drop(ball);
    // Empty every cell here, so that the grid's own destructor finds nothing to delete twice.
    DeleteAll();
}

void CDemoNet::Drop(CBall*& ball)
{
    if (!ball)
        return;
    // Only a clip that never got pictures is as good as a new one once reset.
    OClip* clip = ball->m_clp;
    if (m_spare_clips && clip && clip->m_frames.empty() && clip->m_groups.empty()) {
        m_spare_clips->push_back(clip);
        // The spare list holds the clip now, so the ball lets go of it before the deletion below.
        ball->m_clp = nullptr;
    }
    DeleteClip(m_engine, ball->m_clp);
    ball->m_clp = nullptr;
    delete ball;
    ball = nullptr;
}

void CDemoNet::DropBall(int i, int j)
{
    if (IsInside(i, j))
        Drop(m_cells[static_cast<size_t>(i)][static_cast<size_t>(j)]);
}

void CDemoNet::FreeSpareClips(std::vector<OClip*>* spare_clips)
{
    for (OClip* clip : *spare_clips)
        delete clip;
    spare_clips->clear();
}

OClip* CDemoNet::TakeClip()
{
    if (!m_spare_clips || m_spare_clips->empty())
        return new OClip();
    OClip* clip = m_spare_clips->back();
    m_spare_clips->pop_back();
    clip->Reset();
    clip->m_path.clear();
    clip->m_atlas = nullptr;
    return clip;
}

CBall* CDemoNet::CloneBall(const CBall* b, ExplodeControl* fireball_explode)
{
    const int kind = b->Kind();
    if (kind == kKindFireball && !fireball_explode)
        return nullptr;
    OClip* clip = TakeClip();
    for (int k = 0; k < 3; ++k) {
        clip->m_pos[k] = b->m_clp->m_pos[k];
        clip->m_vel[k] = b->m_clp->m_vel[k];
    }
    // The new clip is bare, so the size has to come from the source's clip.
    clip->m_width = b->m_clp->m_width;
    clip->m_height = b->m_clp->m_height;
    const int colour = b->Colour();
    CBall* copy = nullptr;
    switch (kind) {
    case kKindPlain: copy = new CSimpleBall(colour, b->m_character, clip, m_params, this); break;
    case kKindSight: copy = new CBonus1(colour, b->m_character, clip, m_params, this); break;
    case kKindJoker: copy = new CBonus2(colour, b->m_character, clip, m_params, this, nullptr); break;
    // The colour 1 passed here is provisional: the source's code is written over it below.
    case kKindFireball: copy = new CBonus3(1, b->m_character, clip, m_params, this, fireball_explode); break;
    default: copy = new CBonus4(colour, b->m_character, clip, m_params, this); break;
    }
    // Kinds without a case are built as CBonus4, yet keep their own code: a ball of code 703 stays
    // 703, so its kind and colour still read as the source's.
    copy->m_color = b->m_color;
    copy->m_character = b->m_character;
    return copy;
}

void CDemoNet::CloneFrom(const CGameNet& source)
{
    DeleteAll();
    // Where the two grids differ in size, only the cells they share are filled.
    for (int i = 0; i < source.m_width && i < m_width; ++i)
        for (int j = 0; j < source.m_height && j < m_height; ++j) {
            const CBall* b = source.GetBall(i, j);
            if (!b)
                continue;
            // No burst control is given, so a fireball yields null and its cell stays empty.
            if (CBall* copy = CloneBall(b, nullptr)) {
                m_cells[static_cast<size_t>(i)][static_cast<size_t>(j)] = copy;
            }
        }
}
