#pragma once
// A ball's code, as the grid, the saved level and the parameter lists know it: kind * 100 +
// colour, colour = code % 10, kind = code / 100 (0 plain). The fireball is always 300 and the
// stone always 609. Face (m_character): 0 none, 1-4 plain faces, 5 every bonus ball.

constexpr int kFireballCode = 300;
constexpr int kStoneCode = 609;
constexpr int kBonusFace = 5;
constexpr int kBonusKinds = 14;  // bonus kinds 1-14, index kind - 1
enum {
    kKindPlain = 0,
    kKindSight = 1,
    kKindJoker = 2,
    kKindFireball = 3,
    kKindBomb = 4,
    kKindPainter = 5,
    kKindStone = 6,
    kKindDoubleScore = 7,
    kKindQuadScore = 8,
    kKindLonelyBlast = 10,
    kKindColourBlast = 13,
};
