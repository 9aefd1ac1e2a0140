#pragma once
// The joker: joins a group of any colour, and one joker can gather groups of several colours.
// Caught in a burst it turns the next ball into a plain ball of its own colour.

#include "game/bonus/CBonus7.h"

class CFieldLink;

class CBonus2 : public CBonus7 {
public:
    CBonus2(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net, CFieldLink* field);

    void FindBurst(int i, int j, int* count, std::vector<spoint>* cells) override;
    void ApplyEffect(int i, int j, CBall* ball, int* count, std::vector<spoint>* cells) override;

    // From a cell, following the colour of the reference ball; a joker on either side is wild,
    // and the first real colour met through each neighbour becomes that path's reference.
    void CollectJokerGroup(int i, int j, const CBall* reference, int* count, std::vector<spoint>* cells);

    CFieldLink* m_field;

protected:
    int AnimationKind() const override { return kKindJoker; }
};
