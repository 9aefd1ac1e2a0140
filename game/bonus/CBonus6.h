#pragma once
// The stone: matches no colour, never bursts in a group and holds the balls below it; it only
// leaves the grid by falling.

#include "game/bonus/CBonus7.h"

class CBonus6 : public CBonus7 {
public:
    CBonus6(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net);

    void Activate(int i, int j, int* count, std::vector<spoint>* cells) override;

protected:
    int AnimationKind() const override { return kKindStone; }
    bool KeepsAnimationLook() const override { return true; }
};
