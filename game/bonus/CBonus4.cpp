// The bomb.

#include "game/bonus/CBonus4.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "game/grid/CGameNet.h"
#include "game/store/CSrcStorage.h"

#include <algorithm>

// The face given is not kept: every bonus ball shows the bonus face.
CBonus4::CBonus4(int colour, int, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBonus4(Look{kKindBomb * 100 + colour, colour}, clip, params, net)
{
}

CBonus4::CBonus4(Look look, OClip* clip, CSrcStorage* params, CGameNet* net)
    : CBall(look.code, kBonusFace, clip, params, net)
{
    if (m_clp) {
        m_clp->SetFrame(0, look.group);
        m_clp->m_Stop = false;
    }
}

CBonus4::~CBonus4()
{
    RemoveFuse();
}

// Clearing the pointer makes a repeated call harmless: the fuse running out, a new arming and the
// destructor all come through here.
void CBonus4::RemoveFuse()
{
    if (m_fuse_overlay)
        DeleteClip(m_params->m_engine, m_fuse_overlay);
    m_fuse_overlay = nullptr;
}

bool CBonus4::IsArmed() const
{
    return m_armed != 0;
}

// Arming again restarts the fuse with a new overlay. The armed flag and the time are set before
// the engine and clip are checked, so the bomb counts down even when no fuse can be shown.
void CBonus4::Arm()
{
    RemoveFuse();
    m_armed = 1;
    m_fuse_left = m_params->m_fusing_time;
    OEngine* engine = m_params->m_engine;
    if (!engine || !m_params->m_fuse_clip)
        return;
    m_fuse_overlay = new OClip(m_params->m_fuse_clip, 0);
    engine->AddClip(m_fuse_overlay);
    MoveFuseWithBall();
    // MoveFuseWithBall sets only x and y, so the depth is copied once here.
    if (m_clp)
        m_fuse_overlay->m_pos[2] = m_clp->m_pos[2];
    m_fuse_overlay->m_Stop = false;
    m_fuse_overlay->SetFrame(0, -1);
    m_fuse_overlay->SetDelay(kFuseFrameDelay, -1);
}

// The fuse runs out below zero, not at it: a fusing time of exactly two ticks returns true on the
// third call. The armed flag stays set, since Activate needs it to detonate.
bool CBonus4::TickFuse()
{
    m_fuse_left -= kFixedTickMs;
    MoveFuseWithBall();
    if (m_fuse_left >= 0)
        return false;
    RemoveFuse();
    return true;
}

void CBonus4::MoveFuseWithBall()
{
    if (!m_fuse_overlay || !m_clp)
        return;
    m_fuse_overlay->m_pos[0] = m_clp->m_pos[0] + kFuseDx;
    m_fuse_overlay->m_pos[1] = m_clp->m_pos[1] + kFuseDy;
}

void CBonus4::ShowFuse(bool visible)
{
    if (m_fuse_overlay)
        m_fuse_overlay->m_Visible = visible;
}

void CBonus4::ActivationChain(CGameNet* net, std::vector<spoint>* cells, const CBall* skip)
{
    std::vector<spoint> found;
    // Merging can grow the vector, so the walk goes by index and copies the cell instead of
    // holding an iterator or a reference. The effects' own counts are dropped here; only the list
    // carries their result.
    for (size_t k = 0; k < cells->size(); ++k) {
        const spoint cell = (*cells)[k];
        CBall* ball = net->GetBall(cell.i, cell.j);
        if (!ball || ball == skip || !ball->IsBonus())
            continue;
        int count = 0;
        found.clear();
        ball->Activate(cell.i, cell.j, &count, &found);
        MergeUniquePoints(cells, found);
    }
}

void CBonus4::BurstGroupOfThree(int* count, std::vector<spoint>* cells)
{
    m_net->ClearMarks();
    if (*count < 3) {
        cells->clear();
        *count = 0;
        return;
    }
    ActivationChain(m_net, cells);
}

void CBonus4::FindBurst(int i, int j, int* count, std::vector<spoint>* cells)
{
    // An armed bomb detonates whatever the size of its group; only an unarmed one needs three of
    // its colour.
    if (IsArmed()) {
        Activate(i, j, count, cells);
        return;
    }
    m_net->ClearMarks();
    CollectColourGroup(i, j, count, cells, false);
    BurstGroupOfThree(count, cells);
}

void CBonus4::Activate(int i, int j, int* count, std::vector<spoint>* cells)
{
    m_net->ClearMarks();
    if (!IsArmed())
        return;
    const ActivationScope scope(this);
    if (!scope.Entered())
        return;
    // ApplyEffect puts the bomb's own cell back through AddNeighbour, so a bomb already listed
    // moves behind the cells that were there before.
    const auto own = std::find(cells->begin(), cells->end(), spoint{i, j});
    if (own != cells->end())
        cells->erase(own);
    ApplyEffect(i, j, this, count, cells);
    ActivationChain(m_net, cells);
}

void CBonus4::ApplyEffect(int i, int j, CBall*, int* count, std::vector<spoint>* cells)
{
    const CBall* here = m_net->GetBall(i, j);
    if (!here || here->m_is_check)
        return;
    AddNeighbour(i, j, count, cells);
    // The bomb turns plain and bursts like any ball of its colour.
    m_color -= kKindBomb * 100;
    spoint next[6];
    const int n = m_net->Neighbours(i, j, next);
    for (int k = 0; k < n; ++k)
        AddNeighbour(next[k].i, next[k].j, count, cells);
}

// The mark stops a second count within one detonation. A cell already on the list is not added
// again but still raises *count, which is therefore the number of balls taken, not of new cells.
void CBonus4::AddNeighbour(int i, int j, int* count, std::vector<spoint>* cells)
{
    CBall* ball = m_net->GetBall(i, j);
    if (!ball || ball->m_color == kStoneCode || ball->m_is_check)
        return;
    if (ball != this && ball->Kind() == kKindBomb && ball->IsArmed())
        return;
    ball->m_is_check = 1;
    if (std::find(cells->begin(), cells->end(), spoint{i, j}) == cells->end())
        cells->push_back({i, j});
    ++*count;
}
