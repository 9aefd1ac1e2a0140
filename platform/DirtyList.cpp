#include "platform/DirtyList.h"

#include <algorithm>

namespace {

bool Contains(const PixelRect& outer, const PixelRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace

void DirtyList::Add(const PixelRect& r)
{
    if (r.w <= 0 || r.h <= 0)
        return;
    for (const PixelRect& e : m_rects)
        if (Contains(e, r))
            return;
    m_rects.erase(std::remove_if(m_rects.begin(), m_rects.end(),
                                 [&](const PixelRect& e) { return Contains(r, e); }),
                  m_rects.end());
    m_rects.push_back(r);
    if (m_rects.size() <= size_t(kMaxRects))
        return;
    int x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    for (const PixelRect& e : m_rects) {
        x0 = std::min(x0, e.x);
        y0 = std::min(y0, e.y);
        x1 = std::max(x1, e.x + e.w);
        y1 = std::max(y1, e.y + e.h);
    }
    m_rects.assign(1, PixelRect{x0, y0, x1 - x0, y1 - y0});
}
