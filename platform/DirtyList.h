#pragma once
#include <vector>

// A rectangle of window pixels: left, top, width, height.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The parts of a picture changed since it was last shown. A rectangle inside one already
// listed adds nothing, one that covers listed ones replaces them, and past kMaxRects the
// list becomes its bounding box, so a frame never sends more than a handful of pieces.
class DirtyList {
public:
    static constexpr int kMaxRects = 32;

    // Adds r, which the caller has already cut to the picture; empty rectangles are ignored.
    void Add(const PixelRect& r);
    void Clear() { m_rects.clear(); }
    bool Empty() const { return m_rects.empty(); }
    const std::vector<PixelRect>& Rects() const { return m_rects; }

private:
    std::vector<PixelRect> m_rects;
};
