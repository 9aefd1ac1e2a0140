#pragma once
// Drops every ball no longer connected to the top row: after a burst or after rows were added
// it takes the loose balls out of the grid and sends each down a short random drop. A ball
// that reaches the end of its drop bursts into splinters (a stone does not) and scores
// level + 3. Stepped once a tick.
//
// The screen carries a dropping ball along its path: without a screen (the demo's simulation)
// nothing moves it and it never lands, so a simulation deletes its falling balls itself.

#include "game/grid/spoint.h"
#include "game/shot/Splinters.h"

#include <vector>

class CBall;
class CGameNet;
class CSrcStorage;
class ExplodeControl;
class OClip;
class OEngine;

class FallControl {
public:
    enum { kIdle = 0, kFalling = 1 };

    FallControl(CSrcStorage* params, CGameNet* net);
    virtual ~FallControl();
    FallControl(const FallControl&) = delete;
    FallControl& operator=(const FallControl&) = delete;

    // Takes the unsupported balls out of the grid and (re)starts every drop from where it is.
    virtual void StartFall();
    // One tick: landings while falling, then the splinters.
    void Update(int elapsed_ms);
    virtual void Show(bool visible);

    // Marks every ball hanging from the top row.
    void MarkSupported();
    void TickLanding();
    void TickSplinters();

    signed char m_status = kIdle;
    CSrcStorage* m_params = nullptr;
    CGameNet* m_net = nullptr;
    OEngine* m_engine = nullptr;
    std::vector<CBall*> m_falling;     // owned
    std::vector<OClip*> m_splinters;   // owned
    std::vector<spoint> m_mark_stack;  // cells still to look around while marking
    int m_splinter_step = kSplinterFrameTicks;
    int m_splinter_current_step = kSplinterFrameTicks;
    // Told when a landed ball is deleted, so that no armed-bomb list keeps it. Set by the burst
    // control of the same level.
    ExplodeControl* m_explode_control = nullptr;
};
