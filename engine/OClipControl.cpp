/*
 * Gives controls neutral input handlers, which claim no event, and the position tests and look
 * switch that derived controls build on. Coordinates arrive in screen space and are turned into
 * frame pixels for the colour key test.
 */
#include "engine/OClipControl.h"

#include "engine/OBitmap.h"

#include <cmath>

OClipControl::OClipControl() : OClip(nullptr)
{
    Reset();
    ResetState();
}

bool OClipControl::OnMouseMove(int, int, bool)
{
    return false;
}

bool OClipControl::OnMouseDown(int, int)
{
    return false;
}

bool OClipControl::OnMouseUp(int, int)
{
    return false;
}

int OClipControl::OnKeyDown(int, int)
{
    return 0;
}

void OClipControl::OnChar(char, int) {}

void OClipControl::SetFocus(bool) {}

void OClipControl::ResetState()
{
    m_pressed = false;
    m_focused = false;
    m_shape_hit = false;
}

// At position 10.7 with offset 3, screen x 15 is frame column 15 - (10 + 3) = 2. Without a frame
// every point counts as transparent.
bool OClipControl::IsTransparentAt(int x, int y) const
{
    const OBitmap* frame = m_layers.empty() ? nullptr : m_layers[0];
    if (!frame)
        return true;
    // The same rounding as the screen uses to draw the frame.
    const int fx = x - (static_cast<int>(std::floor(m_pos[0])) + frame->m_offset_x);
    const int fy = y - (static_cast<int>(std::floor(m_pos[1])) + frame->m_offset_y);
    if (fx < 0 || fy < 0 || fx >= frame->GetWidth() || fy >= frame->GetHeight())
        return true;
    return frame->m_color_key != -1 && frame->GetPixel(fx, fy) == frame->m_color_key;
}

bool OClipControl::InRect(int x, int y) const
{
    return x >= m_pos[0] && x <= m_pos[0] + m_width && y >= m_pos[1] && y <= m_pos[1] + m_height;
}

void OClipControl::SetLook(int group)
{
    // Mouse moves ask for the same look again and again; calling SetFrame each time would hold its
    // animation at frame 0.
    if (m_cGroup != group)
        SetFrame(0, group);
}
