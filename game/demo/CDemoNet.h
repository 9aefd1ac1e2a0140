#pragma once
// The demo's private copy of the grid for simulating a shot: no screen, balls with bare clips.

#include "game/grid/CGameNet.h"

class CBall;
class ExplodeControl;

class CDemoNet : public CGameNet {
public:
    explicit CDemoNet(CSrcStorage* params);
    ~CDemoNet() override;

    // Empties the copy and refills it with copies of the source grid's balls.
    void CloneFrom(const CGameNet& source);

    // A screen-less copy of the ball on this copy's store and grid: same code, face, place and
    // speed. Plain balls, sight balls and jokers keep their class; every other bonus is
    // simulated as an unarmed bomb of its code (its effects need a screen); a fireball stays a
    // fireball only when a burst control is given for it. None for a ball that cannot be
    // simulated.
    CBall* CloneBall(const CBall* source, ExplodeControl* fireball_explode);
};
