#pragma once
#include "platform/DirtyList.h"

// Where a picture of its own (logical) size lands in a window of another size: as large as
// fits with its proportions kept, centred, the rest of the window left black. Each window
// pixel shows the picture pixel under its centre, so redrawing any part of the window gives
// the same pixels as redrawing all of it, and the mouse maps back to the pixel it points at.
class ScaledView {
public:
    ScaledView() = default;
    ScaledView(int logical_w, int logical_h, int window_w, int window_h);

    // The picture's place in the window.
    const PixelRect& View() const { return m_view; }
    // Same size and no offset: pixels are copied as they are.
    bool IsIdentity() const;
    // The picture column or row shown at a window column or row; outside the picture's place
    // the result lies outside the picture too (negative, or the width or height and beyond).
    int LogicalX(int window_x) const { return Map(window_x - m_view.x, m_logical_w, m_view.w); }
    int LogicalY(int window_y) const { return Map(window_y - m_view.y, m_logical_h, m_view.h); }
    // The window pixels that show any pixel of the picture rectangle r (edges rounded outward).
    PixelRect WindowRectOf(const PixelRect& r) const;

private:
    static int Map(int offset, int logical, int view);

    int m_logical_w = 0, m_logical_h = 0;
    int m_window_w = 0, m_window_h = 0;
    PixelRect m_view;
};
