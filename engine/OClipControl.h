#pragma once
// A clip that also answers input. Each look of a control is one group of its clip; the
// screen offers mouse events to its visible controls (in screen coordinates) and key and
// character events to the focused ones, and decides about clicks itself.

#include "engine/OClip.h"

class OClipControl : public OClip {
public:
    OClipControl();
    ~OClipControl() override = default;

    // A true result means the event concerned the control.
    virtual bool OnMouseMove(int x, int y, bool button_held);
    virtual bool OnMouseDown(int x, int y);
    virtual bool OnMouseUp(int x, int y);
    virtual int OnKeyDown(int key, int modifiers);
    virtual void OnChar(char ch, int modifiers);
    virtual void SetFocus(bool on);

    void ResetState();
    // True outside the current frame's bitmap or over a pixel of its colour key.
    bool IsTransparentAt(int x, int y) const;
    // The clip's rectangle, both edges included.
    bool InRect(int x, int y) const;
    // Shows frame 0 of the group when the current group differs.
    void SetLook(int group);

    bool m_pressed = false;
    bool m_focused = false;
    bool m_shape_hit = false;
};
