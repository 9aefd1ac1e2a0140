#pragma once
// The quadruple-score ball: caught in a burst, the score counts four times for bonus8_steps shots.

#include "game/bonus/CBonus7.h"

class CBonus8 : public CBonus7 {
public:
    CBonus8(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net);
    void ApplyEffect(int i, int j, CBall* ball, int* count, std::vector<spoint>* cells) override;

protected:
    int AnimationKind() const override { return kKindQuadScore; }
};
