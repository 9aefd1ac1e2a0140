/*
 * Scales 24-bit bitmaps with one weight table per axis and a single pass over the pixels.
 * ResizeBitmap chooses the direction, allocates the result and hands the raw blocks to
 * ResampleShrink or ResampleEnlarge. Both walk source and destination together, moving the smaller
 * side's position on when a table entry's second weight is non-zero. A horizontal times a vertical
 * weight carries 24 fraction bits, which the final shift removes.
 */
#include "engine/Resample.h"

#include "engine/OBitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Works in whole units, so no rounding error builds up along the axis; d is how much of the
// current span is used. All steps add up to from * to, a multiple of span, so the last entry ends
// on a boundary with w1 = -1. Shrinking 3 to 2 gives (2730, 0), (1365, 1365), (2730, -1);
// enlarging 2 to 3 gives (4096, 0), (2048, 2048), (4096, -1). An entry can cross only one
// boundary, hence the required order of sizes.
std::vector<ResampleWeight> BuildResampleWeights(int count, int other, bool shrink)
{
    std::vector<ResampleWeight> table(count > 0 ? static_cast<size_t>(count) : 0);
    if (count <= 0 || other <= 0)
        return table;
    // Shrink: `count` source pixels share `other` destination pixels; enlarge the reverse.
    const int64_t from = shrink ? count : other;  // source length
    const int64_t to = shrink ? other : count;    // destination length
    const int64_t span = shrink ? from : to;      // the length the carry runs up to
    const int64_t stepw = shrink ? to : from;     // what each entry adds to the carry
    int64_t d = 0;
    for (ResampleWeight& w : table) {
        const int64_t e = d + stepw;
        if (e > span) {
            w.m_w0 = static_cast<int>((span - d) * 4096 / from);
            w.m_w1 = static_cast<int>((e - span) * 4096 / from);
            d = e - span;
        } else {
            // The step lies inside one pixel: a shrunk source pixel fills to / from of it, while
            // an enlarged destination pixel takes its whole colour from it.
            w.m_w0 = shrink ? static_cast<int>(to * 4096 / from) : 4096;
            if (e == span) {
                w.m_w1 = -1;
                d = 0;
            } else {
                w.m_w1 = 0;
                d = e;
            }
        }
    }
    return table;
}

void ResampleShrink(const uint8_t* source, int source_stride, int source_width, int source_height,
                    uint8_t* destination, int destination_stride, int width, int height)
{
    if (source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0)
        return;
    const std::vector<ResampleWeight> hw = BuildResampleWeights(source_width, width, true);
    const std::vector<ResampleWeight> vw = BuildResampleWeights(source_height, height, true);
    // One spare pixel each so that a straddling last source pixel never writes outside.
    const size_t n = (static_cast<size_t>(width) + 1) * 3;
    // cur gathers the destination row in progress, next the share of a straddling source row that
    // belongs to the row after it.
    std::vector<uint32_t> cur(n, 0), next(n, 0);
    int dy = 0;
    for (int sy = 0; sy < source_height; ++sy) {
        const uint32_t vw0 = static_cast<uint32_t>(vw[sy].m_w0);
        const int vw1 = vw[sy].m_w1;
        const uint8_t* row = source + static_cast<std::ptrdiff_t>(sy) * source_stride;
        size_t dx = 0;
        for (int sx = 0; sx < source_width; ++sx) {
            const uint32_t hw0 = static_cast<uint32_t>(hw[sx].m_w0);
            const int hw1 = hw[sx].m_w1;
            const uint8_t* p = row + sx * 3;
            uint32_t* c0 = &cur[dx * 3];
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = p[c];
                // Weights round down, so those meeting in one destination pixel total at most 4096
                // per axis; the sum stays within 4096 * 4096 * 255 = 4278190080 and fits 32
                // unsigned bits.
                c0[c] += hw0 * vw0 * v;
                if (hw1 > 0)
                    c0[3 + c] += static_cast<uint32_t>(hw1) * vw0 * v;
                // Must be > 0, not != 0: the marker -1 would become a huge unsigned weight.
                if (vw1 > 0) {
                    uint32_t* n0 = &next[dx * 3];
                    n0[c] += hw0 * static_cast<uint32_t>(vw1) * v;
                    if (hw1 > 0)
                        n0[3 + c] += static_cast<uint32_t>(hw1) * static_cast<uint32_t>(vw1) * v;
                }
            }
            if (hw1 != 0 && dx + 1 < static_cast<size_t>(width))
                ++dx;
        }
        // The last source row carries -1, so the final destination row is written as well.
        if (vw1 != 0) {
            if (dy < height) {
                uint8_t* out = destination + static_cast<std::ptrdiff_t>(dy) * destination_stride;
                for (size_t i = 0; i < static_cast<size_t>(width) * 3; ++i)
                    out[i] = static_cast<uint8_t>(cur[i] >> 24);
                ++dy;
            }
            cur.swap(next);
            std::fill(next.begin(), next.end(), 0);
        }
    }
}

// Blends up to four source pixels per destination pixel, so no row buffers are needed. Along one
// axis, pixels 10 and 20 enlarged to three give 10, (2048 * 10 + 2048 * 20) / 4096 = 15, and 20.
void ResampleEnlarge(const uint8_t* source, int source_stride, int source_width, int source_height,
                     uint8_t* destination, int destination_stride, int width, int height)
{
    if (source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0)
        return;
    const std::vector<ResampleWeight> hw = BuildResampleWeights(width, source_width, false);
    const std::vector<ResampleWeight> vw = BuildResampleWeights(height, source_height, false);
    int r = 0;
    for (int dy = 0; dy < height; ++dy) {
        const uint32_t vw0 = static_cast<uint32_t>(vw[dy].m_w0);
        const int vw1 = vw[dy].m_w1;
        const bool below = vw1 > 0 && r + 1 < source_height;
        const uint8_t* row = source + static_cast<std::ptrdiff_t>(r) * source_stride;
        const uint8_t* row2 = below ? row + source_stride : row;
        uint8_t* out = destination + static_cast<std::ptrdiff_t>(dy) * destination_stride;
        int col = 0;
        for (int dx = 0; dx < width; ++dx) {
            const uint32_t hw0 = static_cast<uint32_t>(hw[dx].m_w0);
            const int hw1 = hw[dx].m_w1;
            const bool right = hw1 > 0 && col + 1 < source_width;
            const uint8_t* a = row + col * 3;
            const uint8_t* c2 = row2 + col * 3;
            for (int c = 0; c < 3; ++c) {
                uint32_t v = hw0 * vw0 * a[c];
                if (right)
                    v += static_cast<uint32_t>(hw1) * vw0 * a[3 + c];
                if (below) {
                    v += hw0 * static_cast<uint32_t>(vw1) * c2[c];
                    if (right)
                        v += static_cast<uint32_t>(hw1) * static_cast<uint32_t>(vw1) * c2[3 + c];
                }
                out[dx * 3 + c] = static_cast<uint8_t>(v >> 24);
            }
            if (hw1 != 0 && col + 1 < source_width)
                ++col;
        }
        if (vw1 != 0 && r + 1 < source_height)
            ++r;
    }
}

OBitmap* ResizeBitmap(const OBitmap* source, int width, int height, DibSection*)
{
    if (!source || !source->HasPixels() || width < 1 || width > 65535 || height < 1 || height > 65535)
        return nullptr;
    const int sw = source->GetWidth();
    const int sh = source->GetHeight();
    // Going from 100x50 to 200x20 passes through 100x20. Neither half is mixed, so the recursion
    // stops after one level.
    if ((width > sw && height < sh) || (width < sw && height > sh)) {
        // The enlarging tables go wrong on an axis that shrinks: shrink first, then enlarge.
        OBitmap* step = ResizeBitmap(source, width < sw ? width : sw, height < sh ? height : sh, nullptr);
        OBitmap* out = step ? ResizeBitmap(step, width, height, nullptr) : nullptr;
        delete step;
        return out;
    }
    OBitmap* out = new OBitmap(width, height, nullptr);
    if (out->m_error || !out->HasPixels()) {
        delete out;
        return nullptr;
    }
    // Equal sizes land here too: every weight is then 4096, which copies the pixels exactly.
    if (sw >= width && sh >= height)
        ResampleShrink(source->GetBits(), source->GetStride(), sw, sh, out->GetBits(), out->GetStride(), width,
                       height);
    else
        ResampleEnlarge(source->GetBits(), source->GetStride(), sw, sh, out->GetBits(), out->GetStride(), width,
                        height);
    return out;
}
