#pragma once
// The next-colour indicator on the side panel: a clip whose frames show the six colours,
// stepped one frame at a time (every second tick) towards the frame of the next ball's colour.

class CSrcStorage;

// Ticks since the indicator last stepped; it steps on every second update only.
extern int g_next_indicator_phase;

class CNextControl {
public:
    explicit CNextControl(CSrcStorage* params);

    // Frame of the indicator clip that shows a colour; -1 for a colour outside 0..5.
    static int FrameOfColour(int colour);

    // A colour without a frame (a stone's 9) leaves the indicator as it is.
    void SetColour(int colour);
    void Update();

    CSrcStorage* m_params;
    int m_target_colour = 0;
    int m_shown_colour = 0;
    int m_direction = 0;
};
