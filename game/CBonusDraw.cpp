/*
 * Draws a ball kind at random, in proportion to weights that depend on the number of colours.
 * Running totals turn the weights into ranges, one random number below the total is taken, and
 * tests in rising order find its range. A range whose kind is ruled out falls to the next test
 * that holds: under all_colours the joker's goes to the fireball on the field and to the bomb
 * elsewhere. A total of zero or less gives a plain ball before the remainder could divide by zero.
 */
#include "game/CBonusDraw.h"

#include "engine/Random.h"
#include "game/CBall.h"
#include "game/CSrcStorage.h"

int DrawBonusKind(BonusDrawVariant variant, const std::vector<int>* weights, int colours, bool all_colours,
                  int level)
{
    // cumulative[k] = the weights of the kinds 1 to k.
    int cumulative[kBonusKinds + 1] = {0};
    for (int k = 1; k <= kBonusKinds; ++k)
        cumulative[k] = cumulative[k - 1] + CSrcStorage::ByColours(weights[k - 1], colours);
    const int total = cumulative[kBonusKinds];
    if (total <= 0)
        return kKindPlain;
    const int r = Rand() % total;
    const auto below = [&](int k) { return r < cumulative[k]; };

    if (below(1))
        return kKindSight;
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
        // The total stays as it is, so widening takes draws from the kinds after the stone: with
        // cumulative[6] = 40 and level 5, a draw of 43 on an added row gives a stone.
        const int widen = variant == BonusDrawVariant::kAddedRow ? level : 0;
        if (r < cumulative[6] + widen)
            return kKindStone;
    }
    if (below(7))
        return kKindDoubleScore;
    if (below(8))
        return kKindQuadScore;
    if (below(10))
        return kKindLonelyBlast;
    if (below(13))
        return kKindColourBlast;
    return kKindPlain;
}
