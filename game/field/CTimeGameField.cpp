#include "game/field/CTimeGameField.h"

#include "engine/OEngine.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/shot/FlyControl.h"
#include "game/store/CSrcStorage.h"

CTimeGameField::CTimeGameField(CSrcStorage* params, FlyControl* fly_control, CGameNet* net, AddRow* add_row)
    : CGameField(params, fly_control, net, add_row)
{
}

CTimeGameField::~CTimeGameField() = default;

void CTimeGameField::Reset()
{
    m_elapsed = 0;
    CGameField::Reset();
}

void CTimeGameField::Update(int elapsed_ms)
{
    m_elapsed += elapsed_ms;
    // The arcade field animates idle balls without their sound.
    UpdateLauncher(elapsed_ms, false);
    // Strictly longer than a step, and the time beyond it is dropped.
    if (m_elapsed > m_params->m_time_on_step && m_fly_control->m_status == FlyControl::kIdle && !IsAddingRows())
        TimeStep();
    FloatNextBall();
    if (!m_master_ball && m_fly_control->m_status == FlyControl::kIdle && !IsAddingRows()) {
        const bool present = UpdateColours();
        PrepareNextShot(true, present);
    }
    RefreshSight();
}

void CTimeGameField::TimeStep()
{
    m_elapsed = 0;
    AdvanceWave();
    CountTimedBonuses();
}

void CTimeGameField::Shoot(int x, int y)
{
    // As the strategy field shoots, but the timed bonuses count time steps, not shots.
    if (!IsAddingRows())
        LaunchMasterBall(x, y);
}

void CTimeGameField::Load(OConfig* config)
{
    m_elapsed = 0;
    CGameField::Load(config);
}
