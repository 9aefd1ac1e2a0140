#pragma once
// game/bonus: every bonus ball and the draw of kinds. CBonus1 sight, CBonus2 joker, CBonus3
// fireball, CBonus4 bomb, CBonus5 painter, CBonus6 stone, CBonus7 double score, CBonus8
// quadruple score, CBonus10 lonely-ball blast, CBonus13 colour blast. The bomb is the base of
// all but the fireball, the double-score ball the base of those that burst with their colour
// group. CBonusAnimation plays a kind's animation; this file draws a new ball's kind.
// Includes shot, grid and store.
//
// Which bonus kind a new ball gets. The playing field, added rows and the level start draw
// from different weight lists with different rules on purpose: only the field makes fireballs
// and painters; added rows and the level start merge the fireball's range into the bomb's and
// the painter's into the stone's; added rows widen the stone's range by the level number.

#include <vector>

enum class BonusDrawVariant {
    kField,       // a new launcher ball (weights m_bonus_weights)
    kAddedRow,    // a ball of a row pushed in from the top (m_field_bonus_weights)
    kLevelStart,  // a ball of the level's first fill (m_field_bonus_weights, six colours)
};

// The draw proper: one Rand() % total over the 14 weights (weights[k] is kind k + 1's list,
// read at the entry for `colours` colours present; a missing list weighs 0). Returns the kind
// to make: 1 sight, 2 joker rule (only while fewer than six colours are present), 3 fireball,
// 4 bomb, 5 painter, 6 stone, 7 double, 8 quadruple, 10 lonely blast, 13 colour blast; 0 for
// a plain ball, which is what a total of 0 (nothing drawn) or a draw past every range (kind
// 14's weight) gives.
int DrawBonusKind(BonusDrawVariant variant, const std::vector<int>* weights, int colours, bool all_colours,
                  int level);
// The kind for a given draw r in [0, total): the ranges without the random number.
int BonusKindAt(BonusDrawVariant variant, const std::vector<int>* weights, int colours, bool all_colours,
                int level, int r);
// The sum of the 14 weights for that many colours.
int BonusWeightTotal(const std::vector<int>* weights, int colours);
