#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/DirtyList.h"

// For benchmarks: counts what a window sends to the display and how much of it really
// changed (pixels whose value differs from what the display showed before). Off unless
// opened with a file name; the running totals are written there as "name value" lines at
// most four times a second and when the window closes.
class PresentStats {
public:
    // An empty or missing path leaves the counter off.
    void Open(const char* path);
    bool On() const { return !m_path.empty(); }
    // A rectangle r of the picture (width x height, 0x00RRGGBB, rows `stride` words apart) is
    // being sent as window_pixels pixels of the window: counts them and its changed pixels.
    void CountSent(const uint32_t* image, int stride, int width, int height, const PixelRect& r,
                   int64_t window_pixels);
    // A present that sent something, as `rects` rectangles, has ended; writes the totals
    // when due.
    void EndPresent(int rects, uint32_t now_ms);
    void Write();

    int64_t Presents() const { return m_presents; }
    int64_t Sent() const { return m_sent; }
    int64_t Changed() const { return m_changed; }
    int64_t Rects() const { return m_rects; }

private:
    struct Free {
        void operator()(uint32_t* p) const { std::free(p); }
    };

    std::string m_path;
    std::unique_ptr<uint32_t[], Free> m_shown;  // the picture as the display has it
    int m_width = 0, m_height = 0;
    int64_t m_presents = 0, m_sent = 0, m_changed = 0, m_rects = 0;
    uint32_t m_last_write = 0;
    bool m_written = false;
};
