// Row conversion from 24-bit memory and the search for the pixels of a row that changed,
// against a pixel-by-pixel reading, for every row length around the four-pixel steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/PixelRows.h"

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
    for (int count = 1; count <= 21; ++count) {
        const std::vector<uint8_t> row = MakeRow(count);
        std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEF);
        ConvertBgrRow(row.data(), out.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(out[size_t(i)], Read(row, i)) << "count " << count << ", pixel " << i;
        EXPECT_EQ(out[size_t(count)], 0xDEADBEEF) << "count " << count;
    }
}

TEST(PixelRows, ChangedSpanCoversExactlyTheDifferingPixels)
{
    // Changes as (pixel, channel) pairs; pixel -1 counts from the end.
    struct Change {
        int pixel;
        int channel;
    };
    const std::vector<std::vector<Change>> cases = {
        {},        {{0, 0}},         {{-1, 2}},         {{0, 1}, {-1, 0}},         {{1, 2}},
        {{-2, 1}}, {{3, 0}, {4, 2}}, {{5, 1}, {-6, 0}}, {{7, 2}, {8, 2}, {12, 1}}, {{-3, 0}, {-4, 1}, {-5, 2}},
    };
    for (int count = 1; count <= 40; ++count) {
        for (size_t c = 0; c < cases.size(); ++c) {
            std::vector<uint8_t> row = MakeRow(count);
            std::vector<uint32_t> words(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                words[size_t(i)] = Read(row, i);
            int lo = count, hi = 0;
            for (const Change& ch : cases[c]) {
                const int p = ch.pixel < 0 ? count + ch.pixel : ch.pixel;
                if (p < 0 || p >= count)
                    continue;
                row[size_t(p) * 3 + ch.channel] ^= 0x40;
                lo = std::min(lo, p);
                hi = std::max(hi, p + 1);
            }
            int first = -7, end = -7;
            const bool changed = FindChangedSpan(row.data(), words.data(), count, &first, &end);
            ASSERT_EQ(changed, lo < hi) << "count " << count << ", case " << c;
            if (changed) {
                EXPECT_EQ(first, lo) << "count " << count << ", case " << c;
                EXPECT_EQ(end, hi) << "count " << count << ", case " << c;
            }
        }
    }
}
