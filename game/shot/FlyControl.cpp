/*
 * Carries one ball from the launch into its grid cell as a small state machine. Launch takes the
 * ball, and each Update runs the step of the current status: flight until FlyStep reports its end,
 * glide until SnapStep does, then one more tick to return to idle. m_master_ball is owned here
 * until TickSnapping offers the ball to the grid; a placed ball goes straight on to the burst
 * control.
 */
#include "game/shot/FlyControl.h"

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/shot/CFieldLink.h"
#include "game/shot/ExplodeControl.h"
#include "game/store/CSrcStorage.h"

namespace {

const char* const kBallPrefix = "FlyControl.m_master_ball.";

}  // namespace

FlyControl::FlyControl(CSrcStorage* params, CGameNet* net, ExplodeControl* explode_control)
    : m_params(params), m_engine(params->m_engine), m_net(net), m_explode_control(explode_control)
{
}

FlyControl::~FlyControl()
{
    CBall::DeleteWithClip(m_master_ball);
}

void FlyControl::Launch(CBall* ball)
{
    // Launching the ball already held must not delete it.
    if (m_master_ball && m_master_ball != ball)
        CBall::DeleteWithClip(m_master_ball);
    m_master_ball = ball;
    SetFlying();
}

void FlyControl::Update(int)
{
    switch (m_status) {
    case kFlying: TickFlying(); break;
    case kGliding: TickSnapping(); break;
    case kLanded: Finish(); break;
    default: break;
    }
}

void FlyControl::Show(bool visible)
{
    if (m_master_ball && m_master_ball->m_clp)
        m_master_ball->m_clp->m_Visible = visible;
}

void FlyControl::DiscardBall()
{
    CBall::DeleteWithClip(m_master_ball);
    m_master_ball = nullptr;
    m_status = kLanded;
}

void FlyControl::TickFlying()
{
    if (!m_master_ball) {
        m_status = kIdle;
        return;
    }
    if (!m_master_ball->FlyStep())
        return;
    // No free cell behind the catch point (or a fireball that never was over a cell): the
    // ball has nowhere to go.
    if (!m_net->IsInside(m_master_ball->m_end_pos_i, m_master_ball->m_end_pos_j)) {
        DiscardBall();
        return;
    }
    m_status = kGliding;
}

void FlyControl::TickSnapping()
{
    CBall* ball = m_master_ball;
    if (!ball) {
        m_status = kIdle;
        return;
    }
    if (!ball->SnapStep())
        return;
    const int i = ball->m_end_pos_i;
    const int j = ball->m_end_pos_j;
    if (ball->m_clp)
        ball->m_clp->m_vel[0] = ball->m_clp->m_vel[1] = ball->m_clp->m_vel[2] = 0;
    ball->Animate(true);
    m_net->ShakeNeighbours(i, j);
    if (m_engine)
        m_engine->SortByDepth();
    // The pointer is dropped and the status set before the burst, because ExplodeGroup may delete
    // the ball.
    m_master_ball = nullptr;
    m_status = kLanded;
    if (m_net->PutBall(ball, i, j)) {
        if (m_explode_control)
            m_explode_control->ExplodeGroup(ball, i, j);
    } else {
        // The cell was taken meanwhile (a row came in): the shot is lost without a burst.
        CBall::DeleteWithClip(ball);
    }
}

void FlyControl::Save(OConfig* config)
{
    const std::string prefix = kBallPrefix;
    // The flag lets Load tell a shot in flight from none before it reads any other ball key.
    config->SetInt((prefix + "exist").c_str(), m_master_ball ? 1 : 0);
    if (m_master_ball)
        m_master_ball->Save(config, prefix);
    config->SetInt("FlyControl.m_status", m_status);
}

void FlyControl::Load(OConfig* config)
{
    CBall::DeleteWithClip(m_master_ball);
    m_master_ball = nullptr;
    const std::string prefix = kBallPrefix;
    if (config->GetInt((prefix + "exist").c_str(), 0) != 0 && m_field) {
        // The code is read ahead of the rest, because the ball must be created from it before its
        // own Load can fill it in.
        const int code = config->GetInt((prefix + "m_color").c_str(), 0);
        m_master_ball = m_field->CreateBallForLoad(code);
        if (m_master_ball) {
            m_master_ball->Load(config, prefix);
            m_master_ball->Animate(true);
        }
    }
    // The status is restored even when no ball came back; TickFlying and TickSnapping turn such a
    // state into idle on the next tick.
    m_status = static_cast<signed char>(config->GetInt("FlyControl.m_status", 0));
}
