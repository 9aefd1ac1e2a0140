#pragma once
// game/shot: a shot from the launch to the last falling ball. FlyControl carries the ball into
// the grid, ExplodeControl bursts its group and hands over to FallControl, which drops what no
// longer hangs from the top row; Splinters are the pieces of a bursting ball. CFieldLink is all
// the shot, row insertion and the joker see of the playing field. Includes grid and store.
//
// Carries one shot from the launch until the ball sits in the grid and the burst control has
// been told: flying, gliding into the target cell, then placing the ball. Stepped once a tick.

#include <string>

class CBall;
class CFieldLink;
class CGameNet;
class CSrcStorage;
class ExplodeControl;
class OConfig;
class OEngine;

class FlyControl {
public:
    enum { kIdle = 0, kFlying = 1, kGliding = 2, kLanded = 3 };

    FlyControl(CSrcStorage* params, CGameNet* net, ExplodeControl* explode_control);
    virtual ~FlyControl();
    FlyControl(const FlyControl&) = delete;
    FlyControl& operator=(const FlyControl&) = delete;

    // Takes the ball (its clip already carries the shot velocity) and starts the flight.
    void Launch(CBall* ball);
    void SetFlying() { m_status = kFlying; }
    // One tick: exactly one of flying, gliding or finishing a landing.
    void Update(int elapsed_ms);
    virtual void Show(bool visible);
    void Save(OConfig* config);
    void Load(OConfig* config);

    void TickFlying();
    void TickSnapping();
    void Finish() { m_status = kIdle; }

    signed char m_status = kIdle;
    CSrcStorage* m_params = nullptr;
    OEngine* m_engine = nullptr;
    CGameNet* m_net = nullptr;
    CFieldLink* m_field = nullptr;  // set by the level controller
    ExplodeControl* m_explode_control = nullptr;
    CBall* m_master_ball = nullptr;  // owned while in flight

private:
    // Drops the ball in flight with its clip; the landing passes through kLanded.
    void DiscardBall();
};
