/*
 * Keeps a checked flag and shows it through the clip's groups. A release inside flips the flag, as
 * does any key, and the look is then chosen from the flag and the group count. One more bitmap,
 * owned here, sits among the layers.
 */
#include "engine/OClipCheckBox.h"

#include <algorithm>

OClipCheckBox::OClipCheckBox()
{
    ResetState();
    InitState();
}

OClipCheckBox::~OClipCheckBox()
{
    // The layer list does not own its bitmaps, so every entry for this one must go before the
    // delete; repeated InitState calls can leave several.
    m_layers.erase(std::remove(m_layers.begin(), m_layers.end(), m_extra_layer), m_layers.end());
    delete m_extra_layer;
}

void OClipCheckBox::InitState()
{
    m_checked = false;
    if (!m_extra_layer)
        m_extra_layer = new OBitmap();
    m_layers.push_back(m_extra_layer);
}

void OClipCheckBox::Check()
{
    m_checked = true;
    SetFrame(0, 1);
}

void OClipCheckBox::Uncheck()
{
    m_checked = false;
    SetFrame(0, 0);
}

bool OClipCheckBox::Hits(int x, int y) const
{
    if (!InRect(x, y))
        return false;
    return !m_shape_hit || !IsTransparentAt(x, y);
}

void OClipCheckBox::ShowState()
{
    SetLook(m_checked ? 1 : 0);
}

bool OClipCheckBox::OnMouseMove(int x, int y, bool button_held)
{
    if (Hits(x, y)) {
        if (m_group_count < 6)
            ShowState();
        else if (!button_held)
            SetLook(m_checked ? 5 : 4);
        return true;
    }
    ShowState();
    return false;
}

bool OClipCheckBox::OnMouseDown(int x, int y)
{
    return ShowPressLook(x, y);
}

bool OClipCheckBox::OnMouseUp(int x, int y)
{
    // Flipped before the look is chosen: with six groups, releasing over an unchecked box shows
    // group 3.
    if (Hits(x, y))
        m_checked = !m_checked;
    return ShowPressLook(x, y);
}

bool OClipCheckBox::ShowPressLook(int x, int y)
{
    if (!Hits(x, y)) {
        ShowState();
        return false;
    }
    if (m_group_count < 6)
        ShowState();
    else
        SetLook(m_checked ? 3 : 2);
    return true;
}

int OClipCheckBox::OnKeyDown(int, int)
{
    if (m_checked)
        Uncheck();
    else
        Check();
    return 0;
}
