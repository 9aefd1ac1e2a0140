#include "platform/PresentStats.h"

#include <algorithm>
#include <cstdio>

namespace {

// No picture pixel has these bits set: everything counts as changed after a resize.
constexpr uint32_t kNeverShown = 0xFF000000u;

}  // namespace

void PresentStats::Open(const char* path)
{
    m_path = path ? path : "";
}

void PresentStats::CountSent(const uint32_t* image, int stride, int width, int height, const PixelRect& r,
                             int64_t window_pixels)
{
    if (!On() || !image)
        return;
    if (width != m_width || height != m_height) {
        m_width = width;
        m_height = height;
        m_shown.assign(size_t(std::max(width, 0)) * std::max(height, 0), kNeverShown);
    }
    m_sent += window_pixels;
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
    for (int y = y0; y < y1; ++y) {
        const uint32_t* src = image + size_t(y) * stride;
        uint32_t* shown = m_shown.data() + size_t(y) * width;
        // Without a branch, so that the compiler counts several pixels a step: the count
        // should cost the measured program little.
        int64_t changed = 0;
        for (int x = x0; x < x1; ++x) {
            // A window surface's unused top byte is not part of the colour.
            const uint32_t pixel = src[x] & 0xFFFFFF;
            changed += shown[x] != pixel;
            shown[x] = pixel;
        }
        m_changed += changed;
    }
}

void PresentStats::EndPresent(int rects, uint32_t now_ms)
{
    if (!On())
        return;
    ++m_presents;
    m_rects += rects;
    if (!m_written || now_ms - m_last_write >= 250) {
        m_last_write = now_ms;
        m_written = true;
        Write();
    }
}

void PresentStats::Write()
{
    if (!On())
        return;
    // Written beside and renamed, so that a reader never sees half a file.
    const std::string part = m_path + ".part";
    FILE* f = std::fopen(part.c_str(), "w");
    if (!f)
        return;
    std::fprintf(f, "presents %lld\nsent %lld\nchanged %lld\nrects %lld\n", static_cast<long long>(m_presents),
                 static_cast<long long>(m_sent), static_cast<long long>(m_changed),
                 static_cast<long long>(m_rects));
    if (std::fclose(f) == 0)
        std::rename(part.c_str(), m_path.c_str());
}
