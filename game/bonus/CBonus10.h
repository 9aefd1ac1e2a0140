#pragma once
// The lonely-ball blast: caught in a burst it bursts every ball that has no neighbour of its
// own colour.

#include "game/bonus/CBonus7.h"

class CBonus10 : public CBonus7 {
public:
    CBonus10(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net);

    void Activate(int i, int j, int* count, std::vector<spoint>* cells) override;
    // Counts the ball at (i, j) and its neighbours of its colour into *count (1 = lonely); a
    // stone met among the neighbours resets the count, so the order of the neighbours matters.
    void ApplyEffect(int i, int j, CBall* ball, int* count, std::vector<spoint>* cells) override;
    void CountNeighbour(int i, int j, const CBall* ball, int* count) const;

protected:
    int AnimationKind() const override { return kKindLonelyBlast; }
};
