#include "game/demo/CDemoFallControl.h"

#include "game/grid/CBall.h"

CDemoFallControl::CDemoFallControl(CSrcStorage* params, CGameNet* net) : FallControl(params, net) {}

CDemoFallControl::~CDemoFallControl() = default;

void CDemoFallControl::StartFall()
{
    FallControl::StartFall();
    for (CBall* b : m_falling)
        CBall::DeleteWithClip(b);
    m_falling.clear();
    m_status = kIdle;
}
