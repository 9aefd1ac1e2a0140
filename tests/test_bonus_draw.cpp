// The three bonus-kind draws: which kind each draw r gives, per variant. Every kind weighs 1,
// so the range of kind k ends at r = k.

#include "engine/Random.h"
#include "game/grid/CBall.h"
#include "game/bonus/CBonusDraw.h"
#include "game/store/CSrcStorage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int P = kKindPlain;

struct Weights {
    std::vector<int> lists[kBonusKinds];
    explicit Weights(int each)
    {
        for (auto& l : lists)
            l.assign(6, each);
    }
};

// Kind for r = 0..13 with all kinds weighing 1.
std::vector<int> KindsOverRange(BonusDrawVariant variant, bool all_colours, int level)
{
    Weights w(1);
    std::vector<int> kinds;
    for (int r = 0; r < kBonusKinds; ++r)
        kinds.push_back(BonusKindAt(variant, w.lists, 6, all_colours, level, r));
    return kinds;
}

}  // namespace

TEST(BonusDraw, FieldRanges)
{
    // r:                                   0  1  2  3  4  5  6  7  8   9   10  11  12  13
    EXPECT_EQ(KindsOverRange(BonusDrawVariant::kField, false, 1),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 10, 13, 13, 13, P}));
    // With all six colours in play the joker's range makes a fireball.
    EXPECT_EQ(KindsOverRange(BonusDrawVariant::kField, true, 1),
              (std::vector<int>{1, 3, 3, 4, 5, 6, 7, 8, 10, 10, 13, 13, 13, P}));
    // The level does not widen anything on the field.
    EXPECT_EQ(KindsOverRange(BonusDrawVariant::kField, false, 9),
              KindsOverRange(BonusDrawVariant::kField, false, 1));
}

TEST(BonusDraw, AddedRowRangesMergeAndWidenWithTheLevel)
{
    // No fireballs or painters: kind 3's weight is the bomb's, kind 5's the stone's.
    EXPECT_EQ(KindsOverRange(BonusDrawVariant::kAddedRow, false, 0),
              (std::vector<int>{1, 2, 4, 4, 6, 6, 7, 8, 10, 10, 13, 13, 13, P}));
    EXPECT_EQ(KindsOverRange(BonusDrawVariant::kAddedRow, true, 0),
              (std::vector<int>{1, 4, 4, 4, 6, 6, 7, 8, 10, 10, 13, 13, 13, P}));
    // Level 3: the stone range grows by 3 and takes the draws of the kinds after it.
    EXPECT_EQ(KindsOverRange(BonusDrawVariant::kAddedRow, false, 3),
              (std::vector<int>{1, 2, 4, 4, 6, 6, 6, 6, 6, 10, 13, 13, 13, P}));
    // High enough, every draw past the bomb is a stone, kind 14's weight included.
    EXPECT_EQ(KindsOverRange(BonusDrawVariant::kAddedRow, false, 20),
              (std::vector<int>{1, 2, 4, 4, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}));
}

TEST(BonusDraw, LevelStartRangesDoNotWiden)
{
    EXPECT_EQ(KindsOverRange(BonusDrawVariant::kLevelStart, false, 20),
              (std::vector<int>{1, 2, 4, 4, 6, 6, 7, 8, 10, 10, 13, 13, 13, P}));
    EXPECT_EQ(KindsOverRange(BonusDrawVariant::kLevelStart, true, 20),
              (std::vector<int>{1, 4, 4, 4, 6, 6, 7, 8, 10, 10, 13, 13, 13, P}));
}

TEST(BonusDraw, EntryFollowsTheColoursInPlay)
{
    Weights w(0);
    w.lists[kKindSight - 1] = {5, 0, 0, 0, 0, 0};
    w.lists[kKindStone - 1] = {0, 0, 0, 0, 0, 5};
    EXPECT_EQ(BonusWeightTotal(w.lists, 1), 5);
    EXPECT_EQ(BonusKindAt(BonusDrawVariant::kField, w.lists, 1, false, 1, 4), kKindSight);
    EXPECT_EQ(BonusKindAt(BonusDrawVariant::kField, w.lists, 6, true, 1, 4), kKindStone);
}

TEST(BonusDraw, NoWeightMakesAPlainBallWithoutDrawing)
{
    // A total of 0 once divided by zero; now it is a plain ball and the sequence is untouched.
    Weights w(0);
    w.lists[kKindSight - 1].clear();  // a missing list weighs 0 too
    SeedRand(7);
    const int expected_next = Rand();
    SeedRand(7);
    EXPECT_EQ(DrawBonusKind(BonusDrawVariant::kField, w.lists, 6, true, 1), kKindPlain);
    EXPECT_EQ(Rand(), expected_next);
}

TEST(BonusDraw, KindFourteenMakesAPlainBall)
{
    // Only kind 14 weighs: every draw lands past the last range (which once made no ball).
    Weights w(0);
    w.lists[13] = Weights(3).lists[0];
    SeedRand(3);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(DrawBonusKind(BonusDrawVariant::kField, w.lists, 4, false, 2), kKindPlain);
        EXPECT_EQ(DrawBonusKind(BonusDrawVariant::kLevelStart, w.lists, 6, false, 2), kKindPlain);
    }
}
