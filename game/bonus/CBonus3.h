#pragma once
// The fireball: flies straight without bouncing, bursting every ball it touches, and stops at
// a side wall, at the top or at a stone or a bomb. It then bursts alone.

#include "game/grid/CBall.h"

class ExplodeControl;

class CBonus3 : public CBall {
public:
    CBonus3(int colour, int character, OClip* clip, CSrcStorage* params, CGameNet* net,
            ExplodeControl* explode_control);

    // One frame; true when the flight is over. The landing cell is the last cell its centre
    // passed over, -1 / -1 when there was none (the flight control then drops the ball).
    bool FlyStep() override;
    bool SnapStep() override;
    void FindBurst(int i, int j, int* count, std::vector<spoint>* cells) override;
    void Animate(bool on) override;

    ExplodeControl* m_explode_control;
};
