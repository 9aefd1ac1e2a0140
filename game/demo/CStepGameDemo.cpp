#include "game/demo/CStepGameDemo.h"

#include "engine/OClip.h"
#include "engine/Random.h"
#include "game/demo/CDemoExplodeControl.h"
#include "game/demo/CDemoFallControl.h"
#include "game/demo/CDemoFlyControl.h"
#include "game/demo/CDemoNet.h"
#include "game/field/AddRow.h"
#include "game/field/CGameField.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/level/CEndGame.h"
#include "game/store/CSrcStorage.h"

namespace {

// A simulation's parameters are the game's, at the game's speed: the simulated glide then runs
// like the real one, so that a still launcher ball lands where the simulation said.
void CopySimParameters(CSrcStorage* sim, const CSrcStorage* game)
{
    sim->CopyParameters(game);
    sim->m_k_speed = game->m_k_speed;
}

}  // namespace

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
    // The shared copy hands its clips to the spare list: it goes first.
    m_shared_net.reset();
    m_shared_params.reset();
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
    // Only a fireball changes the grid in flight: it burns its way through.
    const CBall* master = m_field->m_master_ball;
    if (master && master->Kind() != kKindFireball)
        return SimulateOnSharedCopy(x);
    return SimulateOnOwnCopy(x);
}

bool CStepGameDemo::CopiedState::operator==(const CopiedState& o) const
{
    return code == o.code && character == o.character && width == o.width && height == o.height &&
           pos[0] == o.pos[0] && pos[1] == o.pos[1] && pos[2] == o.pos[2] && vel[0] == o.vel[0] &&
           vel[1] == o.vel[1] && vel[2] == o.vel[2];
}

CStepGameDemo::CopiedState CStepGameDemo::StateOf(const CBall* b)
{
    CopiedState c;
    if (b) {
        c.code = b->m_color;
        c.character = b->m_character;
        if (const OClip* clip = b->m_clp) {
            c.width = clip->m_width;
            c.height = clip->m_height;
            for (int k = 0; k < 3; ++k) {
                c.pos[k] = clip->m_pos[k];
                c.vel[k] = clip->m_vel[k];
            }
        }
    }
    return c;
}

void CStepGameDemo::TakeCopiedState(std::vector<CopiedState>* out) const
{
    out->clear();
    for (int i = 0; i < m_net->m_width; ++i)
        for (int j = 0; j < m_net->m_height; ++j)
            out->push_back(StateOf(m_net->GetBall(i, j)));
    out->push_back(MeasuresState());
    out->push_back(BallState());
}

CStepGameDemo::CopiedState CStepGameDemo::MeasuresState() const
{
    // The measures the copy takes from the parameters.
    const CSrcStorage& p = *m_params;
    CopiedState measures;
    measures.code = p.width;
    measures.character = p.height;
    measures.width = p.x;
    measures.height = p.y;
    measures.pos[0] = p.cell_size;
    measures.pos[1] = p.cell_size_v;
    return measures;
}

CStepGameDemo::CopiedState CStepGameDemo::BallState() const
{
    // The ball by its code and face.
    CopiedState ball;
    ball.code = m_field->m_master_ball->m_color;
    ball.character = m_field->m_master_ball->m_character;
    return ball;
}

bool CStepGameDemo::SameAsCopied() const
{
    // Compared in place, every shot: most shots of a choice find the grid as it was.
    const size_t cells = static_cast<size_t>(m_net->m_width) * static_cast<size_t>(m_net->m_height);
    if (m_shared_from.size() != cells + 2)
        return false;
    size_t k = 0;
    for (int i = 0; i < m_net->m_width; ++i)
        for (int j = 0; j < m_net->m_height; ++j, ++k)
            if (!(StateOf(m_net->GetBall(i, j)) == m_shared_from[k]))
                return false;
    return MeasuresState() == m_shared_from[k] && BallState() == m_shared_from[k + 1];
}

void CStepGameDemo::MakeSharedCopy()
{
    m_shared_net.reset();
    m_shared_params = std::make_unique<CSrcStorage>();
    CopySimParameters(m_shared_params.get(), m_params);
    m_shared_net = std::make_unique<CDemoNet>(m_shared_params.get(), &m_spare_clips);
    m_shared_net->CloneFrom(*m_net);
    CDemoFallControl::Occupancy(*m_shared_net, &m_shared_cells);
    m_shared_held = CDemoFallControl::AllHeld(*m_shared_net, m_shared_cells);
    m_shared_zones.Take(*m_shared_params, *m_shared_net);
    m_shared_balls.clear();
    for (const auto& column : m_shared_net->m_cells)
        m_shared_balls.insert(m_shared_balls.end(), column.begin(), column.end());
    m_shared_landed = false;
}

void CStepGameDemo::RestoreSharedCopy()
{
    CDemoNet& net = *m_shared_net;
    auto params = std::make_unique<CSrcStorage>();
    CopySimParameters(params.get(), m_params);
    net.m_params = params.get();
    size_t k = 0;
    for (int i = 0; i < net.m_width; ++i)
        for (int j = 0; j < net.m_height; ++j, ++k) {
            CBall*& ball = net.m_cells[static_cast<size_t>(i)][static_cast<size_t>(j)];
            // A landing adds no ball but the shot and makes none new, so a ball still at the
            // address it was made at is the one made.
            if (ball != m_shared_balls[k] || (ball && ball->Kind() != kKindPlain)) {
                net.DropBall(i, j);
                if (m_shared_balls[k])
                    ball = net.CloneBall(m_net->GetBall(i, j), nullptr);
                m_shared_balls[k] = ball;
            }
            if (ball) {
                ball->m_params = params.get();
                ball->m_is_check = 0;
            }
        }
    m_shared_params = std::move(params);
    m_shared_landed = false;
}

int CStepGameDemo::SimulateOnSharedCopy(int x)
{
    const bool same_grid = m_shared_net && ((m_in_think && m_grid_compared) || SameAsCopied());
    m_grid_compared = m_in_think;
    if (!same_grid) {
        TakeCopiedState(&m_shared_from);
        m_landings.assign(static_cast<size_t>(m_net->m_width) * m_net->m_height, Landing{});
        MakeSharedCopy();
    } else if (m_shared_landed) {
        RestoreSharedCopy();
    }
    CSrcStorage& sim = *m_shared_params;
    CDemoNet* net = m_shared_net.get();
    // Fresh parameters for every shot, as a copy of its own would have.
    CopySimParameters(&sim, m_params);
    CDemoFallControl fall(&sim, net);
    fall.SetStart(&m_shared_cells, m_shared_held);
    CDemoExplodeControl explode(&sim, net, &fall);
    fall.m_explode_control = &explode;
    CDemoFlyControl fly(&sim, net, &explode);

    CBall* ball = net->CloneBall(m_field->m_master_ball, &explode);
    if (!ball)
        return -1;
    OClip* clip = ball->m_clp;
    CGameField::AimClip(clip, x, kTargetY, m_params->cell_size, m_params->speed * m_params->m_k_speed);
    clip->m_vel[2] = 0;
    // The frames as CDemoFlyControl::FlyToEnd counts them.
    constexpr int kMaxFrames = CDemoFlyControl::kMaxFrames;
    fly.Launch(ball);
    // The frames before the one the ball is caught in change only the ball, over the copy as it
    // was made: flown on a bare probe that knows where the balls are. The catching frame is then
    // flown as the control flies it.
    int frame = 0;
    if (m_shared_zones.usable) {
        FlightProbe probe;
        probe.x = clip->m_pos[0];
        probe.y = clip->m_pos[1];
        probe.vx = clip->m_vel[0];
        probe.vy = clip->m_vel[1];
        frame = FlyUntilCaught(&probe, *ball->m_params, *ball->m_net, m_shared_zones, kMaxFrames);
        clip->m_pos[0] = probe.x;
        clip->m_pos[1] = probe.y;
        clip->m_vel[0] = probe.vx;
        clip->m_vel[1] = probe.vy;
    }
    Landing* landing = nullptr;
    unsigned long long draws_before = 0;
    for (; frame < kMaxFrames; ++frame) {
        if (fly.m_status == FlyControl::kIdle) {
            const int removed = m_net->CountBalls() - net->CountBalls();
            if (landing) {
                *landing = Landing{true, removed, RandDraws() - draws_before};
                m_shared_landed = true;
            }
            return removed;
        }
        if (fly.m_status == FlyControl::kGliding && !landing) {
            const size_t cell = static_cast<size_t>(ball->m_end_pos_i) * net->m_height +
                                static_cast<size_t>(ball->m_end_pos_j);
            if (cell < m_landings.size()) {
                if (m_landings[cell].known) {
                    // The glide changes only the ball: it lands in the frame its last glide step
                    // arrives, and the shot ends two frames later.
                    int land = frame;
                    while (land < kMaxFrames && !ball->SnapStep())
                        ++land;
                    if (land >= kMaxFrames)
                        return -1;
                    for (unsigned long long k = 0; k < m_landings[cell].draws; ++k)
                        Rand();
                    return land + 2 < kMaxFrames ? m_landings[cell].removed : -1;
                }
                landing = &m_landings[cell];
                draws_before = RandDraws();
            }
        }
        fly.Update(0);
    }
    // Given up, as FlyToEnd does; a landing on the copy spoils it for the next shot.
    if (fly.m_status != FlyControl::kFlying && fly.m_status != FlyControl::kGliding)
        m_shared_landed = true;
    if (landing)
        m_shared_landed = true;
    CBall::DeleteWithClip(fly.m_master_ball);
    fly.m_master_ball = nullptr;
    fly.m_status = FlyControl::kIdle;
    return -1;
}

int CStepGameDemo::SimulateOnOwnCopy(int x)
{
    CSrcStorage sim;
    CopySimParameters(&sim, m_params);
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
    // The grid cannot change between the shots of one frame: it is compared with the shared
    // copy's once.
    m_in_think = true;
    m_grid_compared = false;
    for (int runs = 0; m_scan_x < kEndX && runs < kSimulationsPerFrame; ++runs) {
        m_candidates.emplace_back(m_scan_x, Simulate(m_scan_x));
        m_scan_x += kStepX;
    }
    m_in_think = false;
    m_grid_compared = false;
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
