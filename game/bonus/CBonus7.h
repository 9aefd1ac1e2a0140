#pragma once
// The double-score ball, and the base of the bonus balls that burst with their colour group:
// sight, joker, painter, stone, quadruple score and the two blasts. Caught in a burst it
// applies its effect and lets the balls that effect lists add theirs.

#include "game/bonus/CBonus4.h"

class CBonus7 : public CBonus4 {
public:
    CBonus7(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net);

    void FindBurst(int i, int j, int* count, std::vector<spoint>* cells) override;
    void Activate(int i, int j, int* count, std::vector<spoint>* cells) override;
    void Animate(bool on) override;
    // Double score for bonus7_steps shots; the ball turns one kind lower (the walk that follows
    // finds it again until it is plain).
    void ApplyEffect(int i, int j, CBall* ball, int* count, std::vector<spoint>* cells) override;

protected:
    CBonus7(Look look, OClip* clip, CSrcStorage* params, CGameNet* net);
    // The kind whose animated template the ball plays; the ball's current kind here.
    virtual int AnimationKind() const;
    // The stone keeps its template's look when it animates (as the fireball, which is not of
    // this family, does).
    virtual bool KeepsAnimationLook() const { return false; }
};
