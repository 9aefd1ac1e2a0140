#pragma once
// The painter: landing, it paints the groups touching it in its own colour (faces kept) and
// bursts alone; caught in another burst, it bursts those groups instead.

#include "game/bonus/CBonus7.h"

class CBonus5 : public CBonus7 {
public:
    CBonus5(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net);

    void FindBurst(int i, int j, int* count, std::vector<spoint>* cells) override;
    void ApplyEffect(int i, int j, CBall* ball, int* count, std::vector<spoint>* cells) override;

    // The group of the reference's colour from (i, j); jokers are not wild here.
    void CollectColourGroup(int i, int j, const CBall* reference, int* count, std::vector<spoint>* cells);
    // Gives the ball at (i, j) this painter's colour, with a new clip of its kind.
    void Paint(CBall* ball);

protected:
    int AnimationKind() const override { return kKindPainter; }
};
