#pragma once
// One of the small balls that keep rising on a framed screen: it travels from its start to
// its target while turning on a widening, flattened spiral, grows through the sizes of its
// sprite, and expires once it is near the top.
#include "engine/OClip.h"

// Time since the last ball was spawned, shared by every framed screen.
extern int g_bubble_spawn_timer;
// Counts the updates of all balls together; the ball that passes its threshold resets it.
extern int g_ball_grow_counter;

class ABall : public OClip {
public:
    ABall();
    void Update(int elapsed_ms) override;

    double m_alpha_value = 0;
    double m_alpha_step = 0;
    double m_start_x = 0;
    double m_start_y = 0;
    double m_target_x = 0;
    double m_target_y = 0;
    int m_elapsed = 0;
    int m_travel_time = 0;
    int m_grow_threshold = 0;
    double m_phase = 0;
    double m_spiral = 0.3;
};
