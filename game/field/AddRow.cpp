/*
 * Adds rows of balls through a small state machine that Update advances once per tick: glide the
 * balls down, fill the top row, finish the pass. Start sets the number of passes, and m_j counts
 * target rows upwards until it stands at 0, the row to fill. What is gliding is kept in the balls
 * themselves, as a clip velocity and a target cell. Finish waits for falling balls, then begins
 * the next pass or starts the final fall.
 */
#include "game/field/AddRow.h"

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSoundStorage.h"
#include "game/shot/CFieldLink.h"
#include "game/shot/FallControl.h"
#include "game/store/CSrcStorage.h"

#include <cmath>

AddRow::AddRow(CSrcStorage* params, CGameNet* net, FallControl* fall_control, FlyControl* fly_control)
    : m_fall_control(fall_control), m_params(params), m_net(net), m_fly_control(fly_control)
{
}

void AddRow::StartPass()
{
    m_status = kShifting;
    if (m_params->m_sound_storage)
        m_params->m_sound_storage->PlayNow(kPassSoundId, false);
    m_i = 0;
    // m_j is the row a glide ends in, so with 12 rows it starts at 11 and the balls of row 10 are
    // looked at first.
    m_j = m_net->m_height - 1;
}

void AddRow::Start(int n)
{
    if (n < 1 || (m_field && m_field->CountColours() == 0))
        return;
    m_count = n;
    StartPass();
}

void AddRow::Update()
{
    switch (m_status) {
    case kShifting: ShiftRows(); break;
    case kBuildingTopRow: BuildTopRow(); break;
    case kFinishing: Finish(); break;
    default: break;
    }
}

void AddRow::ShiftRows()
{
    StartNextRow();
    if (!MoveShiftingBalls())
        m_status = kBuildingTopRow;
}

void AddRow::StartNextRow()
{
    const int width = m_net->m_width;
    bool started = false;
    while (m_j > 0 && !started) {
        for (int i = 0; i < width; ++i) {
            CBall* ball = m_net->GetBall(i, m_j - 1);
            if (!ball)
                continue;
            OClip* clip = ball->m_clp;
            const dpoint target = m_net->CellCentre(i, m_j);
            const double dx = target.x - (clip->m_pos[0] + clip->m_width / 2);
            const double dy = target.y - (clip->m_pos[1] + clip->m_height / 2);
            const double len = std::hypot(dx, dy);
            // The offset is scaled to length 1, then to adding_speed: dx 3, dy 4 and speed 10 give
            // a step of 6 and 8. A ball already on its target gets 0, not a division by zero.
            clip->m_vel[0] = len > 0 ? dx / len * m_params->adding_speed : 0;
            clip->m_vel[1] = len > 0 ? dy / len * m_params->adding_speed : 0;
            ball->m_end_pos_i = i;
            ball->m_end_pos_j = m_j;
            started = true;
        }
        --m_j;
    }
}

bool AddRow::MoveShiftingBalls()
{
    bool moved = false;
    for (int j = 0; j < m_net->m_height; ++j) {
        for (int i = 0; i < m_net->m_width; ++i) {
            CBall* ball = m_net->GetBall(i, j);
            if (!ball)
                continue;
            OClip* clip = ball->m_clp;
            if (std::hypot(clip->m_vel[0], clip->m_vel[1]) == 0)
                continue;
            clip->m_pos[0] += clip->m_vel[0];
            clip->m_pos[1] += clip->m_vel[1];
            ball->MoveFuseWithBall();
            moved = true;
            const int ti = ball->m_end_pos_i;
            const int tj = ball->m_end_pos_j;
            if (clip->m_pos[1] + clip->m_width / 2 <= m_net->CellCentre(ti, tj).y)
                continue;
            // The new cell is taken before the old one is given up, so a refused ball still has
            // its own cell and tries again next tick. PutBall also stops the ball, so this scan
            // passes over it when it reaches row j + 1.
            if (m_net->PutBall(ball, ti, tj)) {
                m_net->RemoveBall(i, j);
            } else if (clip->m_pos[1] - m_net->CellPosition(ti, tj).y > m_params->cell_size_v) {
                // The cell below never came free: the ball goes back to its own cell.
                const dpoint home = m_net->CellPosition(i, j);
                clip->m_pos[0] = home.x;
                clip->m_pos[1] = home.y;
                clip->m_vel[0] = clip->m_vel[1] = 0;
            }
        }
    }
    return moved;
}

void AddRow::BuildTopRow()
{
    // The fields start rows only while a colour is in play; should none be, the pass adds
    // nothing and is the last.
    if (!m_field || m_field->CountColours() == 0) {
        // Finish takes this 1 down to 0 and goes on to the fall, however many passes were still
        // due.
        m_count = 1;
        m_status = kFinishing;
        return;
    }
    for (int i = 0; i < m_net->m_width; ++i) {
        m_i = i;
        if (!m_net->IsEmpty(i, m_j))
            continue;
        CBall* ball = m_field->CreateRowBall(m_params->RandomColourInPlay());
        if (!m_net->PutBall(ball, i, m_j))
            CBall::DeleteWithClip(ball);
    }
    m_status = kFinishing;
}

void AddRow::Finish()
{
    if (m_fall_control->m_status != FallControl::kIdle)
        return;
    m_status = kIdle;
    --m_count;
    if (m_count > 0) {
        StartPass();
        // Rows never push a ball past the bottom row.
        for (int i = 0; i < m_net->m_width; ++i) {
            // With 12 rows this looks at row 10, whose balls the new pass would move into the last
            // row. One ball there cancels that pass and the ones after it.
            if (m_net->GetBall(i, m_net->m_height - 2)) {
                m_count = 0;
                m_status = kIdle;
                break;
            }
        }
    }
    if (m_count <= 0) {
        m_count = 0;
        m_fall_control->StartFall();
    }
}

void AddRow::Save(OConfig* config)
{
    config->SetInt("AddRow.m_status", m_status);
    config->SetInt("AddRow.m_i", m_i);
    config->SetInt("AddRow.m_j", m_j);
    config->SetInt("AddRow.m_count", m_count);
}

void AddRow::Load(OConfig* config)
{
    m_status = config->GetInt("AddRow.m_status", 0);
    m_i = config->GetInt("AddRow.m_i", 0);
    m_j = config->GetInt("AddRow.m_j", 0);
    m_count = config->GetInt("AddRow.m_count", 0);
    // Saved values out of range fall back to 0, since the row and status steer the next Update.
    if (m_status < kIdle || m_status > kFinishing)
        m_status = kIdle;
    if (m_j < 0 || m_j >= m_net->m_height)
        m_j = 0;
    if (m_i < 0 || m_i >= m_net->m_width)
        m_i = 0;
}
