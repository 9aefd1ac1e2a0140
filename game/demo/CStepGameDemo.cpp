#include "game/demo/CStepGameDemo.h"

#include "engine/OClip.h"
#include "engine/Random.h"
#include "game/field/AddRow.h"
#include "game/grid/CBall.h"
#include "game/demo/CDemoExplodeControl.h"
#include "game/demo/CDemoFallControl.h"
#include "game/demo/CDemoFlyControl.h"
#include "game/demo/CDemoNet.h"
#include "game/level/CEndGame.h"
#include "game/field/CGameField.h"
#include "game/grid/CGameNet.h"
#include "game/store/CSrcStorage.h"

CStepGameDemo::CStepGameDemo(OEngine* engine, CSrcStorage* params, const std::string& difficulty,
                             bool keep_progress, bool arcade)
    : CGame(engine, params, difficulty, keep_progress)
{
    BuildLevel(arcade);
    m_field->m_ignore_mouse = true;
    m_is_over = 0;
    m_is_level_complete = 0;
    m_thinking = 0;
}

CStepGameDemo::~CStepGameDemo()
{
    CDemoNet::FreeSpareClips(&m_spare_clips);
}

void CStepGameDemo::OnClick(int, int) {}

void CStepGameDemo::OnMouseMove(int, int) {}

void CStepGameDemo::Update(int elapsed_ms)
{
    CGame::Update(elapsed_ms);
    if (m_end_game) {
        // A lost demo level ends without the animation.
        delete m_end_game;
        m_end_game = nullptr;
        m_is_over = 1;
    }
    if (m_is_over)
        return;
    if (m_thinking && m_add_row->m_status == AddRow::kIdle && !m_new_game) {
        Think();
        return;
    }
    if (m_field->m_master_ball) {
        m_scan_x = kFirstX;
        m_candidates.clear();
        m_thinking = 1;
        if (m_field->CountColours() < 2)
            CompleteLevel();
    }
}

int CStepGameDemo::Simulate(int x)
{
    CSrcStorage sim;
    sim.CopyParameters(m_params);
    // The simulated glide runs at the game's speed like the real one, so that a still launcher
    // ball lands where the simulation said.
    sim.m_k_speed = m_params->m_k_speed;
    m_sim_net = new CDemoNet(&sim, &m_spare_clips);
    m_sim_net->CloneFrom(*m_net);
    m_sim_fall = new CDemoFallControl(&sim, m_sim_net);
    // The shots of one choice start from the same grid: whether all of it hangs is worked out
    // once, and a landing that bursts nothing then needs no search for loose balls.
    CDemoFallControl::Occupancy(*m_sim_net, &m_sim_cells);
    if (m_sim_cells != m_start_cells) {
        m_start_cells.swap(m_sim_cells);
        m_start_held = CDemoFallControl::AllHeld(*m_sim_net, m_start_cells);
    }
    m_sim_fall->SetStart(&m_start_cells, m_start_held);
    m_sim_explode = new CDemoExplodeControl(&sim, m_sim_net, m_sim_fall);
    m_sim_fall->m_explode_control = m_sim_explode;
    m_sim_fly = new CDemoFlyControl(&sim, m_sim_net, m_sim_explode);

    int removed = -1;
    CBall* ball = m_sim_net->CloneBall(m_field->m_master_ball, m_sim_explode);
    if (ball) {
        OClip* clip = ball->m_clp;
        // Aimed as a real shot is.
        CGameField::AimClip(clip, x, kTargetY, m_params->cell_size, m_params->speed * m_params->m_k_speed);
        clip->m_vel[2] = 0;
        if (m_sim_fly->FlyToEnd(ball))
            removed = m_net->CountBalls() - m_sim_net->CountBalls();
    }

    delete m_sim_fly;
    delete m_sim_explode;
    delete m_sim_fall;
    delete m_sim_net;
    m_sim_fly = nullptr;
    m_sim_explode = nullptr;
    m_sim_fall = nullptr;
    m_sim_net = nullptr;
    return removed;
}

size_t CStepGameDemo::ChooseCandidate(const std::vector<std::pair<int, int>>& candidates)
{
    size_t best = 0;
    for (size_t k = 1; k < candidates.size(); ++k)
        if (candidates[k].second > candidates[best].second)
            best = k;
    if (candidates[best].second < 1)
        best = static_cast<size_t>(Rand()) % candidates.size();
    return best;
}

void CStepGameDemo::Think()
{
    if (!m_field->m_master_ball) {
        m_thinking = 0;
        return;
    }
    for (int runs = 0; m_scan_x < kEndX && runs < kSimulationsPerFrame; ++runs) {
        m_candidates.emplace_back(m_scan_x, Simulate(m_scan_x));
        m_scan_x += kStepX;
    }
    if (m_scan_x < kEndX)
        return;
    if (m_candidates.empty())
        return;
    const size_t best = ChooseCandidate(m_candidates);
    const int x = m_candidates[best].first;
    m_field->Aim(x, kTargetY);
    m_field->Shoot(x, kTargetY);
    ++m_shots;
    m_thinking = 0;
}
