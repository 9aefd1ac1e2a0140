/*
 * Moves the launcher ball while it waits to be shot. Update takes note of a new ball, then adds
 * fixed ticks to its clock and lets the ball's face choose the movement. The sideways and vertical
 * steps share that clock, and both wait until it reaches the pause.
 */
#include "game/field/CMoveMasterBall.h"

#include "engine/OClip.h"
#include "engine/Random.h"
#include "game/grid/CBall.h"
#include "game/grid/CSoundStorage.h"
#include "game/store/CSrcStorage.h"

CMoveMasterBall::CMoveMasterBall(CSrcStorage* params)
    : m_params(params), m_vel_x(params->m_horisont_vel), m_vel_y(-params->m_vertical_vel),
      m_accel_y(params->m_gravity)
{
}

int CMoveMasterBall::RightLimit() const
{
    return static_cast<int>(m_params->x + m_params->width * m_params->cell_size - m_params->cell_size / 2);
}

void CMoveMasterBall::Bounce()
{
    m_ball->Animate(true);
    if (m_params->m_sound_storage)
        m_params->m_sound_storage->PlayAction2(m_ball);
}

void CMoveMasterBall::Update(CBall* ball)
{
    if (!ball)
        return;
    // A new ball restarts the pause and draws the mode that only face 4 uses; the speeds carry
    // over from the ball before.
    if (ball != m_ball) {
        m_ball = ball;
        m_time = 0;
        m_mode = Rand() % 3;
        return;
    }
    const int face = m_ball->m_character;
    if (face < 1 || face > 4)
        return;
    // The start of the movement is heard only when the pause ends strictly inside this tick.
    const int pause = m_params->m_pause_before_move;
    if (pause > m_time && pause < m_time + kFixedTickMs && m_params->m_sound_storage)
        m_params->m_sound_storage->PlayAction2(m_ball);
    m_time += kFixedTickMs;
    switch (face) {
    case 1: MoveHorizontal(); break;
    case 2: MoveVertical(); break;
    case 3:
        MoveHorizontal();
        m_time += kFixedTickMs;
        MoveVertical();
        break;
    default:
        // Mode 0 only slides, 1 only jumps, 2 does both.
        if (m_mode != 1)
            MoveHorizontal();
        if (m_mode != 0)
            MoveVertical();
        break;
    }
}

void CMoveMasterBall::MoveHorizontal()
{
    if (m_time < m_params->m_pause_before_move)
        return;
    // An animation replaces the ball's clip, so it is read afresh after each bounce.
    m_ball->m_clp->m_pos[0] += m_vel_x;
    // Look one step ahead, so the ball turns before it would cross a wall.
    if (static_cast<int>(m_ball->m_clp->m_pos[0] + m_vel_x) > RightLimit()) {
        m_vel_x = -m_vel_x;
        Bounce();
    }
    if (static_cast<int>(m_ball->m_clp->m_pos[0] + m_vel_x) < m_params->x) {
        m_vel_x = -m_vel_x;
        Bounce();
    }
}

void CMoveMasterBall::MoveVertical()
{
    if (m_time < m_params->m_pause_before_move)
        return;
    OClip* clip = m_ball->m_clp;
    // Y grows downwards. From 530 with speed -6 and gravity 2 the tops are 524, 520, 518, 518,
    // 520, 524, 530; the next step of 8 would pass 530, so the ball lands and the jump starts
    // anew.
    if (clip->m_pos[1] + m_vel_y > kLauncherY) {
        m_vel_y = -m_params->m_vertical_vel;
        clip->m_pos[1] = kLauncherY;
        Bounce();
    } else {
        clip->m_pos[1] += m_vel_y;
        m_vel_y += m_accel_y;
    }
}
