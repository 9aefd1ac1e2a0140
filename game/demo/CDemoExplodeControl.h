#pragma once
// The demo's burst control: bursts at once, without splinters, and leaves the score alone.

#include "game/shot/ExplodeControl.h"

class CDemoExplodeControl : public ExplodeControl {
public:
    CDemoExplodeControl(CSrcStorage* params, CGameNet* net, FallControl* fall_control);

    void ExplodeGroup(CBall* ball, int i, int j) override;
    void ExplodeBall(CBall* ball, int i, int j) override;

private:
    void Settle(int score);
};
