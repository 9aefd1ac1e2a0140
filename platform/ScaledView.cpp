/*
 * Fits a picture into a window by choosing one scale for both sides, then converts between the two
 * in whole pixels. The constructor fixes the centred place of the picture, and the mappings both
 * ways are worked out from it with 64-bit products and explicit rounding.
 */
#include "platform/ScaledView.h"

#include <algorithm>
#include <cstdint>

namespace {

int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division truncates toward zero, so an inexact negative quotient is lowered by one: -1 /
    // 4 gives -1 here, not 0.
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b)
{
    return -FloorDiv(-a, b);
}

}  // namespace

ScaledView::ScaledView(int logical_w, int logical_h, int window_w, int window_h)
    : m_logical_w(std::max(logical_w, 1)), m_logical_h(std::max(logical_h, 1)),
      m_window_w(std::max(window_w, 1)), m_window_h(std::max(window_h, 1))
{
    int w = m_window_w, h = m_window_h;
    // The side that runs out first sets the scale; the other is rounded down.
    if (int64_t(m_window_w) * m_logical_h <= int64_t(m_window_h) * m_logical_w)
        h = static_cast<int>(std::max<int64_t>(int64_t(m_logical_h) * m_window_w / m_logical_w, 1));
    else
        w = static_cast<int>(std::max<int64_t>(int64_t(m_logical_w) * m_window_h / m_logical_h, 1));
    // A 640x480 picture in a 1920x1080 window becomes 1440x1080 at x = 240, y = 0.
    m_view = {(m_window_w - w) / 2, (m_window_h - h) / 2, w, h};
}

bool ScaledView::IsIdentity() const
{
    return m_view.x == 0 && m_view.y == 0 && m_view.w == m_logical_w && m_view.h == m_logical_h;
}

int ScaledView::Map(int offset, int logical, int view)
{
    // The centre of window pixel `offset`, (offset + 1/2), scaled by logical / view.
    return static_cast<int>(FloorDiv((2 * int64_t(offset) + 1) * logical, 2 * int64_t(view)));
}

PixelRect ScaledView::WindowRectOf(const PixelRect& r) const
{
    int64_t x0 = m_view.x + FloorDiv(int64_t(r.x) * m_view.w, m_logical_w);
    int64_t y0 = m_view.y + FloorDiv(int64_t(r.y) * m_view.h, m_logical_h);
    int64_t x1 = m_view.x + CeilDiv(int64_t(r.x + r.w) * m_view.w, m_logical_w);
    int64_t y1 = m_view.y + CeilDiv(int64_t(r.y + r.h) * m_view.h, m_logical_h);
    // Clipping to the picture's place keeps the black borders out of the result; a rectangle
    // wholly outside yields an empty one.
    x0 = std::max<int64_t>(x0, m_view.x);
    y0 = std::max<int64_t>(y0, m_view.y);
    x1 = std::min<int64_t>(x1, m_view.x + m_view.w);
    y1 = std::min<int64_t>(y1, m_view.y + m_view.h);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}
