#pragma once
// game/demo: the game playing itself. CStepGameDemo is the demo player, CDemoNet and the
// CDemo*Control classes the silent copies it simulates its shots on (the headless level harness
// that plays it lives in tools/levelrun). The top room: nothing in game/ includes it.
//
// The demo: a strategy level that plays itself. Before every shot it tries 84 aiming points,
// two per frame, each by simulating the whole shot on a private copy of the grid, and fires at
// the leftmost point that removes the most balls (a random one when none removes any). It
// ignores the mouse, skips the end-of-game animation and wins a level once fewer than two
// colours are left when a shot is to be chosen.

#include "game/grid/ShotFlight.h"
#include "game/level/CGame.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CDemoExplodeControl;
class CDemoFallControl;
class CDemoFlyControl;
class CBall;
class CDemoNet;
class CSrcStorage;
class OClip;

class CStepGameDemo : public CGame {
public:
    static constexpr int kFirstX = 50;
    static constexpr int kEndX = 550;
    static constexpr int kStepX = 6;
    static constexpr int kTargetY = 450;
    static constexpr int kSimulationsPerFrame = 2;

    // arcade: play the arcade field instead (used by the level harness).
    CStepGameDemo(OEngine* engine, CSrcStorage* params, const std::string& difficulty, bool keep_progress,
                  bool arcade = false);
    ~CStepGameDemo() override;

    void Update(int elapsed_ms) override;
    void OnClick(int x, int y) override;
    void OnMouseMove(int x, int y) override;

    // One frame of choosing a shot: up to two simulations, and the shot once all are done.
    void Think();
    // Index of the candidate to shoot at: the first with the most balls removed, or a random one
    // when no candidate removes any. The list must not be empty.
    static size_t ChooseCandidate(const std::vector<std::pair<int, int>>& candidates);
    // Balls the shot at x would remove (stones not counted); -1 when it removes none or its
    // flight would not end.
    int Simulate(int x);
    // Simulate for a ball that changes nothing in flight (any but a fireball): the shots fly over one copy of
    // the grid, made again when the grid, its measures or the ball differ from when it was
    // made, or a shot landed on it. A shot that lands in a cell an earlier one landed in
    // removes as many balls and draws as many random numbers as that one did; the numbers are
    // drawn without the landing.
    int SimulateOnSharedCopy(int x);
    // Simulate on a copy of the grid of its own, for any ball.
    int SimulateOnOwnCopy(int x);

    CDemoNet* m_sim_net = nullptr;
    CDemoFlyControl* m_sim_fly = nullptr;
    CDemoExplodeControl* m_sim_explode = nullptr;
    CDemoFallControl* m_sim_fall = nullptr;
    std::vector<std::pair<int, int>> m_candidates;  // {x, removed}
    // Bare clips the simulated copies hand on to the next copy (owned).
    std::vector<OClip*> m_spare_clips;
    // The cells of the grid the last simulations started from, and whether all of it hangs.
    std::vector<uint8_t> m_start_cells;
    bool m_start_held = false;
    std::vector<uint8_t> m_sim_cells;
    int m_scan_x = kFirstX;
    unsigned char m_thinking = 0;
    // Shots fired by this controller (for the harness).
    int m_shots = 0;

private:
    // What a copy of the grid and a copy of the ball are made from: per cell the ball's code
    // and face (code -1: empty) and its clip's place, speed and size; then the grid's measures
    // and the ball.
    struct CopiedState {
        int code = -1, character = 0, width = 0, height = 0;
        double pos[3] = {}, vel[3] = {};
        bool operator==(const CopiedState& o) const;
    };
    struct Landing {
        bool known = false;
        int removed = -1;
        unsigned long long draws = 0;
    };
    static CopiedState StateOf(const CBall* ball);
    CopiedState MeasuresState() const;
    CopiedState BallState() const;
    void TakeCopiedState(std::vector<CopiedState>* out) const;
    // Whether the grid, its measures and the ball are as the shared copy was made from.
    bool SameAsCopied() const;
    void MakeSharedCopy();
    // Brings the shared copy back to the grid it was made from after a shot landed on it: the
    // balls that changed cell or went are copied again, as is every bonus ball (a landing may
    // have armed it); the parameters are fresh.
    void RestoreSharedCopy();

    std::unique_ptr<CSrcStorage> m_shared_params;
    std::unique_ptr<CDemoNet> m_shared_net;
    std::vector<CopiedState> m_shared_from;
    // Within one Think, whether a shot has compared the grid with the copy's already.
    bool m_in_think = false;
    bool m_grid_compared = false;
    bool m_shared_landed = false;
    std::vector<CBall*> m_shared_balls;  // by cell, as the copy was made or restored
    std::vector<uint8_t> m_shared_cells;
    bool m_shared_held = false;
    // Where shots over the copy as it was made can be caught.
    CatchZones m_shared_zones;
    // By cell, i * height + j, for the shared copy as it was made.
    std::vector<Landing> m_landings;
};
