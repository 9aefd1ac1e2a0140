// Which bonus kind a new ball gets.

#include "game/bonus/CBonusDraw.h"

#include "engine/Random.h"
#include "game/grid/CBall.h"
#include "game/store/CSrcStorage.h"

namespace {

// cumulative[k] = the weights of the kinds 1 to k.
void Cumulate(const std::vector<int>* weights, int colours, int cumulative[kBonusKinds + 1])
{
    cumulative[0] = 0;
    // Kind k owns the draws from cumulative[k - 1] up to, but not including, cumulative[k]:
    // weights 5, 3 and 2 give 0, 5, 8, 10, so kind 2 owns 5 to 7.
    for (int k = 1; k <= kBonusKinds; ++k)
        cumulative[k] = cumulative[k - 1] + CSrcStorage::ByColours(weights[k - 1], colours);
}

}  // namespace

int BonusWeightTotal(const std::vector<int>* weights, int colours)
{
    int cumulative[kBonusKinds + 1];
    Cumulate(weights, colours, cumulative);
    return cumulative[kBonusKinds];
}

int DrawBonusKind(BonusDrawVariant variant, const std::vector<int>* weights, int colours, bool all_colours,
                  int level)
{
    const int total = BonusWeightTotal(weights, colours);
    // Also keeps the modulo below from dividing by zero.
    if (total <= 0)
        return kKindPlain;
    return BonusKindAt(variant, weights, colours, all_colours, level, Rand() % total);
}

int BonusKindAt(BonusDrawVariant variant, const std::vector<int>* weights, int colours, bool all_colours,
                int level, int r)
{
    int cumulative[kBonusKinds + 1];
    Cumulate(weights, colours, cumulative);
    const auto below = [&](int k) { return r < cumulative[k]; };

    if (below(1))
        return kKindSight;
    // With all colours present a draw in this range falls through, so the joker's weight goes to
    // the fireball on the field and to the bomb elsewhere.
    if (below(2) && !all_colours)
        return kKindJoker;
    if (variant == BonusDrawVariant::kField) {
        if (below(3))
            return kKindFireball;
        if (below(4))
            return kKindBomb;
        if (below(5))
            return kKindPainter;
        if (below(6))
            return kKindStone;
    } else {
        if (below(4))
            return kKindBomb;
        // With cumulative[6] at 40 and level 5, draws 40 to 44 also make stones, at the expense of
        // the kinds tested below.
        const int widen = variant == BonusDrawVariant::kAddedRow ? level : 0;
        if (r < cumulative[6] + widen)
            return kKindStone;
    }
    if (below(7))
        return kKindDoubleScore;
    if (below(8))
        return kKindQuadScore;
    // Kind 9's weight counts here too, as those of 11 and 12 do for the colour blast.
    if (below(10))
        return kKindLonelyBlast;
    if (below(13))
        return kKindColourBlast;
    return kKindPlain;
}
