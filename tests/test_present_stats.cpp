// The counts benchmarks read from a window: pixels sent, pixels that changed on the display,
// presents and rectangles, from pictures whose rows lie further apart than their width (a
// window surface), and the file they are written to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/PresentStats.h"

namespace fs = std::filesystem;

namespace {

// A picture of width x height with rows `stride` words apart; the words past the width hold
// a marker that must never be counted.
struct Picture {
    Picture(int w, int h, int s) : width(w), height(h), stride(s), words(size_t(s) * h, 0xDEAD00u)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                At(x, y) = uint32_t(x * 3 + y * 1000);
    }
    uint32_t& At(int x, int y) { return words[size_t(y) * stride + x]; }
    int width, height, stride;
    std::vector<uint32_t> words;
};

std::map<std::string, long long> ReadStats(const fs::path& path)
{
    std::map<std::string, long long> values;
    std::ifstream in(path);
    std::string key;
    long long value = 0;
    while (in >> key >> value)
        values[key] = value;
    return values;
}

}  // namespace

TEST(PresentStats, CountsSentAndChangedPixelsOfStridedPictures)
{
    const fs::path folder = fs::temp_directory_path() / ("qv_present_stats_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "stats";
    PresentStats stats;
    EXPECT_FALSE(stats.On());
    stats.Open(file.string().c_str());
    ASSERT_TRUE(stats.On());

    Picture p(37, 9, 40);
    struct Step {
        const char* what;
        std::vector<PixelRect> rects;
        int64_t window_pixels;  // per rectangle
        int64_t sent, changed;  // totals after the step
    };
    // Every pixel counts as changed the first time it is sent; sending it again unchanged
    // does not; a rectangle reaching outside the picture counts only its inside as changed.
    const std::vector<Step> steps = {
        {"first, whole", {{0, 0, 37, 9}}, 333, 333, 333},
        {"again, unchanged", {{0, 0, 37, 9}}, 333, 666, 333},
        {"two changed pixels sent in two parts", {{0, 0, 10, 2}, {30, 7, 7, 2}}, 20, 706, 335},
        {"partly outside, with the changed pixel inside", {{35, -3, 10, 5}}, 50, 756, 336},
        {"scaled: window pixels counted, picture pixels compared", {{0, 4, 37, 1}}, 80, 836, 337},
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step& s = steps[k];
        if (k == 2) {
            p.At(3, 1) = 0x112233;
            p.At(36, 8) = 0x445566;
        } else if (k == 3) {
            p.At(36, 0) ^= 0x10;
        } else if (k == 4) {
            p.At(0, 4) ^= 0x100;
            p.At(1, 4) |= 0xFF000000u;  // a surface's unused top byte is not a change
        }
        for (const PixelRect& r : s.rects)
            stats.CountSent(p.words.data(), p.stride, p.width, p.height, r, s.window_pixels);
        stats.EndPresent(static_cast<int>(s.rects.size()), uint32_t(k * 100));
        EXPECT_EQ(stats.Sent(), s.sent) << s.what;
        EXPECT_EQ(stats.Changed(), s.changed) << s.what;
    }
    EXPECT_EQ(stats.Presents(), 5);
    EXPECT_EQ(stats.Rects(), 6);
    // A new picture size starts afresh: all of it changed.
    Picture q(5, 4, 5);
    stats.CountSent(q.words.data(), q.stride, q.width, q.height, {0, 0, 5, 4}, 20);
    EXPECT_EQ(stats.Changed(), 337 + 20);

    stats.Write();
    const std::map<std::string, long long> written = ReadStats(file);
    EXPECT_EQ(
        written,
        (std::map<std::string, long long>{{"presents", 5}, {"sent", 856}, {"changed", 357}, {"rects", 6}}));
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    fs::remove_all(folder);
}

TEST(PresentStats, OffWithoutAFileCountsNothing)
{
    PresentStats stats;
    stats.Open("");
    Picture p(4, 4, 4);
    stats.CountSent(p.words.data(), p.stride, p.width, p.height, {0, 0, 4, 4}, 16);
    stats.EndPresent(1, 0);
    EXPECT_FALSE(stats.On());
    EXPECT_EQ(stats.Sent(), 0);
    EXPECT_EQ(stats.Changed(), 0);
    EXPECT_EQ(stats.Presents(), 0);
}
