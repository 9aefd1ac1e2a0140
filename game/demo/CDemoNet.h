#pragma once
// The demo's private copy of the grid for simulating a shot: no screen, balls with bare clips.

#include "game/grid/CGameNet.h"

#include <vector>

class CBall;
class ExplodeControl;
class OClip;

class CDemoNet : public CGameNet {
public:
    // spare_clips: where the copy leaves its balls' bare clips when it is deleted and takes
    // them from again, so that a run of simulations does not build a clip for every ball of
    // every copy; none keeps no clips.
    explicit CDemoNet(CSrcStorage* params, std::vector<OClip*>* spare_clips = nullptr);
    ~CDemoNet() override;

    // Empties the copy and refills it with copies of the source grid's balls.
    void CloneFrom(const CGameNet& source);
    // Deletes the cell's ball, if any, handing its clip on as the copy's deletion does.
    void DropBall(int i, int j);

    // A screen-less copy of the ball on this copy's store and grid: same code, face, place and
    // speed. Plain balls, sight balls and jokers keep their class; every other bonus is
    // simulated as an unarmed bomb of its code (its effects need a screen); a fireball stays a
    // fireball only when a burst control is given for it. None for a ball that cannot be
    // simulated.
    CBall* CloneBall(const CBall* source, ExplodeControl* fireball_explode);

    // Deletes every spare clip of the list and empties it.
    static void FreeSpareClips(std::vector<OClip*>* spare_clips);

private:
    void Drop(CBall*& ball);
    // A bare clip in the state a new one has: a spare one when there is one.
    OClip* TakeClip();

    std::vector<OClip*>* m_spare_clips = nullptr;
};
