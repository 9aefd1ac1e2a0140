#pragma once
// The end of a lost level: the balls left in the grid burst one per tick in random order into
// falling fragments; once every ball is gone and the last fragment has faded, "Click to
// continue" appears in bubble letters and fireworks rise until the player clicks.

#include "game/grid/spoint.h"

#include <map>
#include <vector>

class CGameNet;
class CLabel;
class CSrcStorage;
class OClip;
class OConfig;
class OEngine;

// Calls of the fragment step since the fragments last stepped a frame (one for the program).
extern int g_fragment_step;

class CEndGame {
public:
    enum { kBursting = 0, kWaiting = 1 };

    // engine may be none (then nothing is drawn and no sound is asked for).
    CEndGame(CGameNet* net, CSrcStorage* params, OEngine* engine);
    ~CEndGame();
    CEndGame(const CEndGame&) = delete;
    CEndGame& operator=(const CEndGame&) = delete;

    // One frame; every step counts ticks, not milliseconds.
    void Tick(int elapsed_ms);
    // Ends the animation once "Click to continue" is shown.
    void OnClick(int x, int y);
    void Save(OConfig* config);
    // False when the text holds no end animation (the caller then drops this one).
    bool Load(OConfig* config);

    // Collects the occupied cells again, in random order.
    void Reset();
    void BurstNextBall();
    void MoveFragments();
    void Celebrate();

    unsigned char m_phase = kBursting;
    CGameNet* m_net = nullptr;
    OEngine* m_engine = nullptr;
    CSrcStorage* m_params = nullptr;
    unsigned char m_is_finished = 0;
    std::vector<spoint> m_pending_cells;
    std::vector<OClip*> m_fragments;  // owned
    CLabel* m_label = nullptr;        // owned
    std::vector<OClip*> m_rockets;    // owned
    std::vector<OClip*> m_sparks;
    std::vector<OClip*> m_small_sparks;

private:
    void ShowLabel(double depth);
    // A firework clip: a copy of the splinter template of the colour; none without one.
    OClip* FireworkClip(int colour) const;
    // Sends the clip from (x, y) to (tx, ty) at the speed and lists it; none is ignored.
    void StartFirework(OClip* clip, double x, double y, double tx, double ty, double speed,
                       std::vector<OClip*>* list);
    // Sparks (or small sparks) of one colour flying out from (x, y) in a ring, evenly around.
    void Sparks(double x, double y, int colour, bool small, std::vector<OClip*>* out);
    // A firework clip's last place and colour, where it bursts into the next stage.
    struct BurstPoint {
        double x, y;
        int colour;
    };
    // Removes the clips whose path is used up; their last places go to *ends.
    void TakeFinished(std::vector<OClip*>* list, std::vector<BurstPoint>* ends);
    // A rocket of a random colour rises from below the launcher to a random point.
    void LaunchRocket();
    // Every clip of the list whose path is used up bursts into sparks (small ones with small)
    // that go to *out.
    void BurstFinished(std::vector<OClip*>* list, bool small, std::vector<OClip*>* out);
    void PlayBurstSound();

    std::map<const OClip*, int> m_firework_colours;
};
