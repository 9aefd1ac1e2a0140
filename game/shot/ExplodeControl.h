#pragma once
// Turns a landing into a burst: asks the landed ball which cells burst, adds the score, may
// have the sound chooser speak a comment, arms the bombs among the listed balls, replaces every
// other listed ball by three splinters and starts the fall. Animates the splinters for a fixed
// number of ticks, bursts single balls for the fireball and runs the fuses of armed bombs.

#include "game/grid/spoint.h"
#include "game/shot/Splinters.h"

#include <vector>

class CBall;
class CFieldLink;
class CGameNet;
class CSrcStorage;
class FallControl;
class OClip;
class OConfig;
class OEngine;

// The "Chatty" option: the burst control speaks comments only while it is on. The options
// own it; it lives here because the game reads it.
extern bool g_chatty_enabled;

class ExplodeControl {
public:
    enum { kIdle = 0, kBursting = 1, kOneByOne = 2, kFinished = 3 };

    ExplodeControl(CSrcStorage* params, CGameNet* net, FallControl* fall_control);
    virtual ~ExplodeControl();
    ExplodeControl(const ExplodeControl&) = delete;
    ExplodeControl& operator=(const ExplodeControl&) = delete;

    // Burst of a ball that has landed at (i, j), or of a bomb whose fuse has run out.
    virtual void ExplodeGroup(CBall* ball, int i, int j);
    // Burst of one ball hit by the fireball.
    virtual void ExplodeBall(CBall* ball, int i, int j);
    virtual void Show(bool visible);
    // One tick of the animation, then the fuses of armed bombs.
    void Update(int elapsed_ms);
    // Deletes the splinters, empties the lists and forgets every armed bomb (they stay armed
    // in the grid).
    void Clear();
    // Settling first bursts the first armed bomb at rest (fuses are not saved); without it the
    // armed bombs are written as they lie and come back unarmed.
    void Save(OConfig* config, bool settle_bombs = true);
    void Load(OConfig* config);

    void TickBurst();
    void TickOneByOne();
    void TickBombs();
    void Finish() { m_status = kIdle; }
    // Drops the ball from the armed-bomb list wherever it is listed.
    void ForgetBomb(const CBall* ball);

    CFieldLink* m_field = nullptr;  // set by the level controller
    signed char m_status = kIdle;
    std::vector<spoint> m_points;
    CSrcStorage* m_params = nullptr;
    CGameNet* m_net = nullptr;
    OEngine* m_engine = nullptr;
    std::vector<OClip*> m_particles;  // owned
    std::vector<int> m_particle_colours;
    int m_explode_time = 0;
    int m_explode_step = kSplinterFrameTicks;
    int m_explode_current_step = kSplinterFrameTicks;
    double m_wave_radius = 0;
    FallControl* m_fall_control = nullptr;
    unsigned char m_together = 1;
    std::vector<CBall*> m_armed_bombs;  // not owned: the grid holds them

protected:
    // Empties the cell, forgets the ball as a bomb and deletes it with its clip.
    void RemoveBurstBall(CBall* ball, int i, int j);
    // Drops listed bombs that no longer sit in any cell of the grid.
    void DropLostBombs();
    // The cell under a bomb's clip centre.
    bool CellOfBall(const CBall* ball, int* i, int* j) const;
    // Arms the bombs of m_points and bursts every other listed ball into splinters.
    void BurstListedBalls();
    // Lights the bomb's fuse and lists it, unless it burns already.
    void ArmBomb(CBall* bomb);
    // Sets off the first armed bomb at rest and forgets those before it, which move.
    void SettleBombs();
    // Starts the splinter timing of a (new) burst.
    void StartTiming(int explode_time);
    // The ball's three splinters, with their colours.
    void AddSplinters(const CBall* ball, SplinterSpeed speed);
    void DeleteParticles();
    // What every burst tick starts with: the countdowns, the splinters' motion and, every few
    // ticks, a frame back. True when the splinters changed frame.
    bool TickSplinterTiming();
};
