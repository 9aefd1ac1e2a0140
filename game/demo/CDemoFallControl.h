#pragma once
// The demo's fall control: loose balls leave the grid and are deleted at once.

#include "game/shot/FallControl.h"

class CDemoFallControl : public FallControl {
public:
    CDemoFallControl(CSrcStorage* params, CGameNet* net);
    virtual ~CDemoFallControl();

    void StartFall() override;
};
