#pragma once
// The sight ball: caught in a burst it grants the aiming sight for bonus1_steps - 1 more shots.

#include "game/bonus/CBonus7.h"

class CBonus1 : public CBonus7 {
public:
    CBonus1(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net);
    void ApplyEffect(int i, int j, CBall* ball, int* count, std::vector<spoint>* cells) override;

protected:
    int AnimationKind() const override { return kKindSight; }
};
