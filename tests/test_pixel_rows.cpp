// Row conversion from 24-bit memory and the copy of the pixels of a row that changed, against
// a pixel-by-pixel reading, for every row length around the four- and eight-pixel steps, in
// every instruction set the processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/PixelRows.h"
#include "tests/support/RowCodes.h"

namespace {

uint32_t Read(const std::vector<uint8_t>& row, int i)
{
    return row[size_t(i) * 3] | (row[size_t(i) * 3 + 1] << 8) | (row[size_t(i) * 3 + 2] << 16);
}

// A row of count pixels, allocated to its exact size so that a read past it is caught by the
// sanitizers.
std::vector<uint8_t> MakeRow(int count)
{
    std::vector<uint8_t> row(size_t(count) * 3);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(i * 37 + 11);
    return row;
}

}  // namespace

TEST(PixelRows, ConvertReadsBlueGreenRed)
{
    ForEachRowCode([] {
        for (int count = 1; count <= 40; ++count) {
            const std::vector<uint8_t> row = MakeRow(count);
            std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEF);
            ConvertBgrRow(row.data(), out.data(), count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(out[size_t(i)], Read(row, i)) << "count " << count << ", pixel " << i;
            EXPECT_EQ(out[size_t(count)], 0xDEADBEEF) << "count " << count;
        }
    });
}

TEST(PixelRows, ChangedSpanCoversExactlyTheDifferingPixelsAndTheWordsFollow)
{
    // Changes as (pixel, channel) pairs; pixel -1 counts from the end.
    struct Change {
        int pixel;
        int channel;
    };
    const std::vector<std::vector<Change>> cases = {
        {},
        {{0, 0}},
        {{-1, 2}},
        {{0, 1}, {-1, 0}},
        {{1, 2}},
        {{-2, 1}},
        {{3, 0}, {4, 2}},
        {{5, 1}, {-6, 0}},
        {{7, 2}, {8, 2}, {12, 1}},
        {{-3, 0}, {-4, 1}, {-5, 2}},
        {{-7, 1}, {-8, 0}, {-9, 2}},
        {{15, 0}, {16, 1}, {23, 2}, {24, 0}},
    };
    constexpr uint32_t kOutside = 0xDEADBEEF;
    ForEachRowCode([&] {
        for (int count = 1; count <= 40; ++count) {
            for (size_t c = 0; c < cases.size(); ++c) {
                std::vector<uint8_t> row = MakeRow(count);
                // The row's words between two that lie outside it.
                std::vector<uint32_t> words(size_t(count) + 2, kOutside);
                for (int i = 0; i < count; ++i)
                    words[size_t(i) + 1] = Read(row, i);
                int lo = count, hi = 0;
                for (const Change& ch : cases[c]) {
                    const int p = ch.pixel < 0 ? count + ch.pixel : ch.pixel;
                    if (p < 0 || p >= count)
                        continue;
                    row[size_t(p) * 3 + ch.channel] ^= 0x40;
                    lo = std::min(lo, p);
                    hi = std::max(hi, p + 1);
                }
                PixelRect span{-7, -7, -7, -7};
                const bool changed = CopyChangedRows(row.data(), count * 3, words.data() + 1, count + 2, count,
                                                     1, &span);
                ASSERT_EQ(changed, lo < hi) << "count " << count << ", case " << c;
                if (changed) {
                    EXPECT_EQ(span, (PixelRect{lo, 0, hi - lo, 1})) << "count " << count << ", case " << c;
                }
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(words[size_t(i) + 1], Read(row, i))
                        << "count " << count << ", case " << c << ", pixel " << i;
                EXPECT_EQ(words.front(), kOutside) << "count " << count << ", case " << c;
                EXPECT_EQ(words.back(), kOutside) << "count " << count << ", case " << c;
            }
        }
    });
}

// A block inside a larger picture, its source rows apart by more than their pixels: the
// rectangle holds the changes of every row, and nothing outside the block is read or written.
TEST(PixelRows, ChangedRectangleOfABlockHoldsTheChangesOfEveryRow)
{
    constexpr int kPictureWidth = 48, kPictureHeight = 8, kBlockX = 3, kBlockY = 2, kRows = 5, kPad = 5;
    constexpr uint32_t kOutside = 0xDEADBEEF;
    struct Pixel {
        int row, x;  // x -1 counts from the end of the row
    };
    const std::vector<std::vector<Pixel>> cases = {
        {},
        {{2, 0}},
        {{0, -1}},
        {{4, 5}, {1, 9}},
        {{0, 0}, {4, -1}},
        {{1, 3}, {1, -2}, {3, 7}},
        {{2, 8}, {2, 16}, {3, 1}},
    };
    ForEachRowCode([&] {
        for (int width = 1; width <= kPictureWidth - kBlockX; ++width) {
            for (size_t c = 0; c < cases.size(); ++c) {
                const int src_step = width * 3 + kPad;
                std::vector<uint8_t> src(size_t(src_step) * (kRows - 1) + size_t(width) * 3);
                for (size_t i = 0; i < src.size(); ++i)
                    src[i] = uint8_t(i * 29 + 3);
                auto src_pixel = [&](int row, int x) {
                    const uint8_t* p = src.data() + size_t(row) * src_step + size_t(x) * 3;
                    return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16));
                };
                std::vector<uint32_t> picture(size_t(kPictureWidth) * kPictureHeight, kOutside);
                for (int r = 0; r < kRows; ++r)
                    for (int x = 0; x < width; ++x)
                        picture[size_t(kBlockY + r) * kPictureWidth + kBlockX + x] = src_pixel(r, x);
                int x0 = width, x1 = 0, y0 = kRows, y1 = 0;
                for (const Pixel& p : cases[c]) {
                    const int x = p.x < 0 ? width + p.x : p.x;
                    // Cases may name one pixel twice in a short row: it is changed once.
                    if (x < 0 || x >= width ||
                        src_pixel(p.row, x) != picture[size_t(kBlockY + p.row) * kPictureWidth + kBlockX + x])
                        continue;
                    src[size_t(p.row) * src_step + size_t(x) * 3 + 1] ^= 0x21;
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, p.row);
                    y1 = std::max(y1, p.row + 1);
                }
                PixelRect rect;
                const bool changed = CopyChangedRows(src.data(), src_step,
                                                     picture.data() + kBlockY * kPictureWidth + kBlockX,
                                                     kPictureWidth, width, kRows, &rect);
                ASSERT_EQ(changed, x0 < x1) << "width " << width << ", case " << c;
                if (changed) {
                    EXPECT_EQ(rect, (PixelRect{x0, y0, x1 - x0, y1 - y0}))
                        << "width " << width << ", case " << c;
                }
                for (int y = 0; y < kPictureHeight; ++y)
                    for (int x = 0; x < kPictureWidth; ++x) {
                        const bool inside = y >= kBlockY && y < kBlockY + kRows && x >= kBlockX &&
                                            x < kBlockX + width;
                        ASSERT_EQ(picture[size_t(y) * kPictureWidth + x],
                                  inside ? src_pixel(y - kBlockY, x - kBlockX) : kOutside)
                            << "width " << width << ", case " << c << ", pixel " << x << "," << y;
                    }
            }
        }
    });
}
