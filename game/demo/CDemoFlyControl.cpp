/*
 * Launches a ball and updates its flight until the control is idle, or deletes the ball and
 * reports failure once kMaxFrames updates are used up.
 */
#include "game/demo/CDemoFlyControl.h"

#include "game/grid/CBall.h"

CDemoFlyControl::CDemoFlyControl(CSrcStorage* params, CGameNet* net, ExplodeControl* explode_control)
    : FlyControl(params, net, explode_control)
{
}

bool CDemoFlyControl::FlyToEnd(CBall* ball)
{
    Launch(ball);
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        if (m_status == kIdle)
            return true;
        Update(0);
    }
    CBall::DeleteWithClip(m_master_ball);
    m_master_ball = nullptr;
    m_status = kIdle;
    return false;
}
