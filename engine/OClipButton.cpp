/*
 * Turns mouse positions into one of the button's looks. Presses restart a look through SetFrame,
 * while moves go through SetLook, which leaves a look that is already showing alone.
 */
#include "engine/OClipButton.h"

bool OClipButton::Hits(int x, int y) const
{
    if (!m_Visible || !InRect(x, y))
        return false;
    return !m_shape_hit || !IsTransparentAt(x, y);
}

bool OClipButton::OnMouseMove(int x, int y, bool button_held)
{
    if (Hits(x, y)) {
        SetLook(m_pressed && button_held ? 1 : 2);
        return true;
    }
    SetFocus(false);
    return false;
}

bool OClipButton::OnMouseDown(int x, int y)
{
    if (Hits(x, y)) {
        // With fewer than two groups a press rewinds the current one to frame 0, as a miss does.
        SetFrame(0, m_group_count < 2 ? m_cGroup : 1);
        m_pressed = true;
        return true;
    }
    SetFrame(0, m_cGroup);
    return false;
}

bool OClipButton::OnMouseUp(int x, int y)
{
    return OnMouseMove(x, y, false);
}

int OClipButton::OnKeyDown(int, int)
{
    return 0;
}

void OClipButton::SetFocus(bool on)
{
    if (on) {
        if (!m_focused)
            SetLook(2);
    } else {
        SetLook(0);
    }
}
