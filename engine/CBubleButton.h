#pragma once
// A bubble-letter label that jiggles while the mouse is over it, bursts when clicked and
// reports the click to its screen (OEngine::OnClick) once the burst is over, unless the
// screen stopped taking input meanwhile.

#include "engine/CLabel.h"

class CBubleButton : public CLabel {
public:
    CBubleButton(OEngine* engine, OClip* const* glyphs, int depth, OClip* particle_clip);

    void Tick(int elapsed_ms) override;
    bool Click(int x, int y) override;
    bool Hover(int x, int y) override;
    void Interrupt() override;

    bool m_hovered = false;
};
