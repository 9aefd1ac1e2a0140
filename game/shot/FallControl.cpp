/*
 * Takes balls that no longer hang from the top row out of the grid, drops them and turns their
 * landings into score and splinters. StartFall marks the supported balls, moves the rest into
 * m_falling and gives each clip a one-point path; from then on Update watches for paths that have
 * run empty. Landed balls are deleted and may leave splinters, which run on their own countdown.
 * TickLanding sets m_status to idle once the last ball is down, even while splinters still fly.
 */
#include "game/shot/FallControl.h"

#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSoundStorage.h"
#include "game/shot/ExplodeControl.h"
#include "game/shot/Splinters.h"
#include "game/store/CSrcStorage.h"

#include <deque>

FallControl::FallControl(CSrcStorage* params, CGameNet* net)
    : m_params(params), m_net(net), m_engine(params->m_engine)
{
}

FallControl::~FallControl()
{
    for (CBall* ball : m_falling)
        CBall::DeleteWithClip(ball);
    DeleteClips(m_engine, &m_splinters);
}

void FallControl::MarkSupported()
{
    auto mark = [this](int i, int j) {
        CBall* ball = m_net->m_cells[static_cast<size_t>(i)][static_cast<size_t>(j)];
        if (!ball || ball->m_is_check)
            return false;
        ball->m_is_check = 1;
        return true;
    };
    m_net->WalkFromTop(mark, &m_mark_stack);
}

void FallControl::StartFall()
{
    // Marks left by an earlier walk would keep a ball that has since come loose in the grid.
    m_net->ClearMarks();
    MarkSupported();
    for (int i = 0; i < m_net->m_width; ++i)
        for (int j = 0; j < m_net->m_height; ++j) {
            CBall* ball = m_net->GetBall(i, j);
            if (ball && !ball->m_is_check) {
                // Ownership moves here from the grid to m_falling; a ball must not stay in both.
                m_falling.push_back(ball);
                m_net->RemoveBall(i, j);
            }
        }
    const CSrcStorage& p = *m_params;
    for (CBall* ball : m_falling) {
        OClip* clip = ball->m_clp;
        if (!clip)
            continue;
        clip->m_subpixel = true;
        // The draw of 0 to 19 picks 0 to 95 percent of the range: with limits 2 and 4 and a draw
        // of 10 the speed is 2 + 10 * 2 * 0.05 = 3, before m_k_speed.
        const double speed = (p.m_fall_speed_min +
                              (Rand() % 20) * (p.m_fall_speed_max - p.m_fall_speed_min) * 0.05) *
                             p.m_k_speed;
        const double end = clip->m_pos[1] + p.m_fall_dist_min +
                           (Rand() % 20) * (p.m_fall_dist_max - p.m_fall_dist_min) * 0.05;
        clip->SetPath(std::deque<PointSpeed>{PointSpeed(clip->m_pos[0], end, 0, 0, speed)}, true);
        clip->m_AutoMove = true;
    }
    m_status = m_falling.empty() && m_splinters.empty() ? kIdle : kFalling;
}

void FallControl::Update(int)
{
    if (m_status == kFalling)
        TickLanding();
    // Not tied to m_status, because splinters outlive the last landing.
    if (!m_splinters.empty())
        TickSplinters();
}

void FallControl::TickLanding()
{
    // A ball without a clip counts as landed, or it would stay listed for good.
    auto landed = [](const CBall* ball) { return !ball->m_clp || ball->m_clp->m_path.empty(); };
    for (CBall* ball : m_falling) {
        if (ball->Kind() == kKindBomb)
            ball->MoveFuseWithBall();
        if (landed(ball) && ball->Colour() != kStoneCode % 10) {
            const size_t before = m_splinters.size();
            MakeSplinters(m_params, ball, SplinterSpeed::kFall, &m_splinters);
            // One countdown serves all splinters here, so it restarts only when this ball really
            // added some.
            if (m_splinters.size() != before)
                m_splinter_step = m_splinter_current_step = kSplinterFrameTicks;
        }
    }
    // After an erase the next ball sits at k, so k moves on only past balls still dropping.
    for (size_t k = 0; k < m_falling.size();) {
        CBall* ball = m_falling[k];
        if (!landed(ball)) {
            ++k;
            continue;
        }
        // The multiplier does not count for balls that fall.
        m_params->m_score += m_params->m_level + 3;
        DeleteClip(m_engine, ball->m_clp);
        ball->m_clp = nullptr;
        if (m_params->m_sound_storage)
            m_params->m_sound_storage->PlayAction7(ball);
        // The armed-bomb list holds plain pointers, so the ball must leave it before the delete.
        if (m_explode_control)
            m_explode_control->ForgetBomb(ball);
        delete ball;
        m_falling.erase(m_falling.begin() + static_cast<long>(k));
    }
    if (m_falling.empty())
        m_status = kIdle;
}

void FallControl::TickSplinters()
{
    AdvanceSplinters(m_splinters, m_params->gravity_vector * m_params->m_k_speed, m_splinter_step,
                     &m_splinter_current_step);
    for (size_t k = 0; k < m_splinters.size();) {
        if (m_splinters[k]->m_Visible) {
            ++k;
            continue;
        }
        DeleteClip(m_engine, m_splinters[k]);
        m_splinters.erase(m_splinters.begin() + static_cast<long>(k));
    }
    if (m_splinters.empty() && m_falling.empty())
        m_status = kIdle;
}

void FallControl::Show(bool visible)
{
    for (CBall* ball : m_falling) {
        if (ball->m_clp)
            ball->m_clp->m_Visible = visible;
        if (ball->Kind() == kKindBomb)
            ball->ShowFuse(visible);
    }
    for (OClip* s : m_splinters)
        s->m_Visible = visible;
}
