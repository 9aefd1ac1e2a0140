#include "platform/PresentStats.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// No picture pixel has these bits set: everything counts as changed after a resize.
constexpr uint32_t kNeverShown = 0xFF000000u;

// The copy of the picture lies in huge pages where the system hands them out on request: each
// row sent is on a page of its own otherwise, and the page walks were most of what counting
// cost the measured program.
constexpr size_t kHugePage = size_t(2) << 20;

uint32_t* NewShownPicture(size_t pixels)
{
    const size_t bytes = std::max<size_t>((pixels * 4 + kHugePage - 1) / kHugePage * kHugePage, kHugePage);
    void* p = std::aligned_alloc(kHugePage, bytes);
    if (!p)
        return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<uint32_t*>(p);
}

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
    if (width != m_width || height != m_height || !m_shown) {
        const size_t pixels = size_t(std::max(width, 0)) * std::max(height, 0);
        m_shown.reset(NewShownPicture(pixels));
        if (!m_shown)
            return;
        std::fill_n(m_shown.get(), pixels, kNeverShown);
        m_width = width;
        m_height = height;
    }
    m_sent += window_pixels;
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
    for (int y = y0; y < y1; ++y) {
        const uint32_t* src = image + size_t(y) * stride;
        uint32_t* shown = m_shown.get() + size_t(y) * width;
        // The next rows of the picture and of the copy are asked for while this one is compared.
        if (y + 1 < y1)
            for (int x = x0; x < x1; x += 16) {
                __builtin_prefetch(src + stride + x);
                __builtin_prefetch(shown + width + x, 1);
            }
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
    char text[160];
    const int n = std::snprintf(text, sizeof text, "presents %lld\nsent %lld\nchanged %lld\nrects %lld\n",
                                static_cast<long long>(m_presents), static_cast<long long>(m_sent),
                                static_cast<long long>(m_changed), static_cast<long long>(m_rects));
    if (n <= 0 || size_t(n) >= sizeof text)
        return;
    // Written beside and renamed, so that a reader never sees half a file; without the
    // buffered stream's allocation and status call, four times a second.
    const std::string part = m_path + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const bool whole = ::write(fd, text, size_t(n)) == n;
    if (::close(fd) == 0 && whole)
        std::rename(part.c_str(), m_path.c_str());
}
