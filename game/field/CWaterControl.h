#pragma once
// The water-tank panel right of the playing area: a large tank whose water shows how many
// misses (or time steps) are left before rows come, a small decorative tank, bubbles rising
// in both, the next ball bobbing on the large tank's surface and up to three bobbing
// indicators of the timed bonuses floating on the small tank.

#include <vector>

class OClip;
class CSrcStorage;

class CWaterControl {
public:
    static constexpr int kSegments = 12;
    static constexpr int kSmallSegments = 6;
    // The next ball floats this far above the large tank's surface.
    static constexpr int kBallAboveSurface = 35;
    // What floats bobs by this many pixels a tick, turning once it has left 0 to kBobRange.
    static constexpr double kBobStep = 0.31;
    static constexpr int kBobRange = 7;

    explicit CWaterControl(CSrcStorage* params);
    ~CWaterControl();

    CWaterControl(const CWaterControl&) = delete;
    CWaterControl& operator=(const CWaterControl&) = delete;

    // Shows n steps of m_count_step segments; a gauge of 12 or more segments is refused.
    void SetLevel(int n);
    double GetSurfaceY() const;
    // Puts the next ball on the surface and bobs it and the indicators; every tick with a next ball.
    void FloatOnSurface(OClip* clip);
    void SetSightIndicator(int steps_left);
    void SetDoubleScoreIndicator(int steps_left);
    void SetQuadScoreIndicator(int steps_left);
    void SetIndicatorsVisible(bool visible);
    void RemoveIndicators();
    // Spawns, moves and retires the rising bubbles; every tick.
    void UpdateBubbleClips();

    CSrcStorage* m_params;
    OClip* m_segments[kSegments] = {};
    OClip* m_cap = nullptr;
    int m_tank_x = 706;
    int m_tank_bottom = 520;
    OClip* m_small_segments[kSmallSegments] = {};
    OClip* m_small_cap = nullptr;
    int m_small_tank_x = 609;
    int m_small_tank_bottom = 400;
    int m_count_step = 0;
    int m_shown_steps = 0;
    OClip* m_sight_indicator = nullptr;
    OClip* m_double_indicator = nullptr;
    OClip* m_quad_indicator = nullptr;
    std::vector<OClip*> m_bubble_list;
    std::vector<OClip*> m_small_bubble_list;
    double m_bob_offset = 0;
    double m_bob_step = kBobStep;
    double m_sight_bob_offset = 0;
    double m_sight_bob_step = kBobStep;
    double m_double_bob_offset = 0;
    double m_double_bob_step = kBobStep;
    double m_quad_bob_offset = 0;
    double m_quad_bob_step = kBobStep;

private:
    // A copy of the template on the engine at (x, y, depth); none without a template.
    OClip* AddCopy(const OClip* source, double x, double y, double depth);
    // Takes the clip off the screen (or deletes it directly without one); none is ignored.
    void Drop(OClip*& clip);
    void SetIndicator(OClip*& indicator, double& bob_offset, int steps_left, int kind, int x);
    // Spawns at most one bubble into the list (the caller has drawn the chance) and moves them.
    void SpawnBubble(std::vector<OClip*>& list, int x, int bottom_y);
    void RiseBubbles(std::vector<OClip*>& list, double surface_y);
};
