#pragma once
// The plain coloured ball, with or without a face. When it lands it bursts its colour group
// and its face group (each of three or more), together with the effects of every bonus ball
// caught in them.

#include "game/grid/CBall.h"

class CSimpleBall : public CBall {
public:
    // The colour is the code; the clip animates.
    CSimpleBall(int colour, int face, OClip* clip, CSrcStorage* params, CGameNet* net);
    ~CSimpleBall() override;

    void FindBurst(int i, int j, int* count, std::vector<spoint>* cells) override;
    // A face ball whose previous animation has run out plays one of its face's two animations
    // (only on a screen).
    void Animate(bool on) override;

    // Flood fill of the face group: balls of the origin's face (bonus faces never join).
    void CollectFaceGroup(int i, int j, CBall* origin, int* count, std::vector<spoint>* cells);
};
