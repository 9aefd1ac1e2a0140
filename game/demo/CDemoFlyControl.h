#pragma once
// The demo's shot flight: runs a whole flight, glide and landing within one call.

#include "game/shot/FlyControl.h"

class CDemoFlyControl : public FlyControl {
public:
    // Frames after which a simulated flight is given up (a real one lasts well under 200).
    static constexpr int kMaxFrames = 3000;

    CDemoFlyControl(CSrcStorage* params, CGameNet* net, ExplodeControl* explode_control);

    // Takes the ball and flies it until the flight is over. False when it did not end within
    // kMaxFrames (the ball is then dropped).
    bool FlyToEnd(CBall* ball);
};
