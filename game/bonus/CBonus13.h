#pragma once
// The colour blast: caught in a burst it bursts every ball of its colour, wherever it is,
// except armed bombs.

#include "game/bonus/CBonus7.h"

class CBonus13 : public CBonus7 {
public:
    CBonus13(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net);

    void Activate(int i, int j, int* count, std::vector<spoint>* cells) override;
    void ApplyEffect(int i, int j, CBall* ball, int* count, std::vector<spoint>* cells) override;

protected:
    int AnimationKind() const override { return kKindColourBlast; }
};
