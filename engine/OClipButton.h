#pragma once
// A button drawn with a clip of three groups: 0 normal, 1 pressed, 2 hover.

#include "engine/OClipControl.h"

class OClipButton : public OClipControl {
public:
    OClipButton() = default;

    bool OnMouseMove(int x, int y, bool button_held) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    int OnKeyDown(int key, int modifiers) override;
    void SetFocus(bool on) override;

protected:
    // Inside the rectangle, visible and, with m_shape_hit, on an opaque pixel.
    bool Hits(int x, int y) const;
};
