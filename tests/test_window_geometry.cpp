// Where the picture lands in a window of another size (full screen), how window points map
// back to the picture, which window pixels a changed picture rectangle covers, and the list
// of changed rectangles a frame sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Random.h"
#include "platform/DirtyList.h"
#include "platform/ScaledView.h"

namespace {

struct FitCase {
    int window_w, window_h;
    PixelRect view;
};

TEST(ScaledView, ThePictureFillsTheWindowAsFarAsItsProportionsAllowCentred)
{
    const FitCase cases[] = {
        {800, 600, {0, 0, 800, 600}},                                          // same size: as it is
        {1024, 768, {0, 0, 1024, 768}},                                        // same proportions
        {1920, 1080, {240, 0, 1440, 1080}},                                    // wide: bars left and right
        {1366, 768, {171, 0, 1024, 768}},   {1280, 1024, {0, 32, 1280, 960}},  // tall: bars above and below
        {400, 400, {0, 50, 400, 300}},                                         // smaller than the picture
    };
    for (const FitCase& c : cases) {
        const ScaledView v(800, 600, c.window_w, c.window_h);
        EXPECT_EQ(v.View(), c.view) << c.window_w << "x" << c.window_h;
        EXPECT_EQ(v.IsIdentity(), c.window_w == 800 && c.window_h == 600);
    }
}

struct PointCase {
    int wx, wy;
    int lx, ly;
};

// The picture pixel under each window pixel's centre: what a click there reports.
TEST(ScaledView, WindowPointsMapToThePicturePixelShownThere)
{
    const ScaledView wide(800, 600, 1920, 1080);  // 1.8 window pixels per picture pixel
    const PointCase wide_points[] = {
        {240, 0, 0, 0},          // the picture's top-left corner
        {241, 1, 0, 0},          // still the first pixel
        {242, 2, 1, 1},          // the second one
        {960, 540, 400, 300},    // the middle
        {1679, 1079, 799, 599},  // the bottom-right corner
        {239, 540, -1, 300},     // the bar on the left lies outside the picture
        {1680, 540, 800, 300},   // and the one on the right
        {0, 0, -134, 0},
    };
    for (const PointCase& p : wide_points) {
        EXPECT_EQ(wide.LogicalX(p.wx), p.lx) << p.wx;
        EXPECT_EQ(wide.LogicalY(p.wy), p.ly) << p.wy;
    }
    const ScaledView same(800, 600, 1024, 768);  // 1.28
    const PointCase same_points[] = {
        {0, 0, 0, 0}, {1, 1, 1, 1}, {128, 96, 100, 75}, {512, 384, 400, 300}, {1023, 767, 799, 599},
    };
    for (const PointCase& p : same_points) {
        EXPECT_EQ(same.LogicalX(p.wx), p.lx) << p.wx;
        EXPECT_EQ(same.LogicalY(p.wy), p.ly) << p.wy;
    }
    const ScaledView identity(800, 600, 800, 600);
    for (int v : {0, 1, 399, 599})
        EXPECT_EQ(identity.LogicalX(v), v);
}

// Redrawing a changed rectangle must give the pixels a whole redraw gives: its window
// rectangle holds every window pixel that shows a pixel of it, and reaches beyond it by at
// most the picture pixels one window pixel spans (one when the picture is enlarged).
TEST(ScaledView, AChangedRectangleCoversEveryWindowPixelShowingIt)
{
    const int lw = 8, lh = 6;
    std::vector<PixelRect> rects;
    for (int x = 0; x < lw; ++x)
        for (int y = 0; y < lh; ++y)
            rects.push_back({x, y, 1, 1});
    rects.push_back({2, 1, 3, 4});
    rects.push_back({0, 0, lw, lh});
    for (int ww = 3; ww <= 27; ww += 2) {
        for (int wh = 2; wh <= 21; wh += 3) {
            const ScaledView v(lw, lh, ww, wh);
            const PixelRect& view = v.View();
            const int slack_x = (lw + view.w - 1) / view.w, slack_y = (lh + view.h - 1) / view.h;
            for (const PixelRect& r : rects) {
                const PixelRect d = v.WindowRectOf(r);
                for (int y = 0; y < wh; ++y) {
                    for (int x = 0; x < ww; ++x) {
                        const bool in_view = x >= view.x && x < view.x + view.w && y >= view.y &&
                                             y < view.y + view.h;
                        const int lx = v.LogicalX(x), ly = v.LogicalY(y);
                        if (in_view) {
                            ASSERT_TRUE(lx >= 0 && lx < lw && ly >= 0 && ly < lh) << x << "," << y;
                        }
                        const bool shows_r = in_view && lx >= r.x && lx < r.x + r.w && ly >= r.y &&
                                             ly < r.y + r.h;
                        const bool in_d = x >= d.x && x < d.x + d.w && y >= d.y && y < d.y + d.h;
                        ASSERT_TRUE(!shows_r || in_d) << ww << "x" << wh << " pixel " << x << "," << y;
                        if (in_d) {
                            ASSERT_TRUE(in_view);
                            ASSERT_TRUE(lx >= r.x - slack_x && lx < r.x + r.w + slack_x &&
                                        ly >= r.y - slack_y && ly < r.y + r.h + slack_y)
                                << ww << "x" << wh << " pixel " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

struct DirtyCase {
    const char* name;
    std::vector<PixelRect> added;
    std::vector<PixelRect> expected;  // top to bottom, then left to right
};

TEST(DirtyList, KeepsChangedPlacesApartUnlessJoiningThemIsCheap)
{
    const DirtyCase cases[] = {
        {"far apart: each its own piece",
         {{10, 10, 20, 20}, {100, 0, 4, 4}},
         {{100, 0, 4, 4}, {10, 10, 20, 20}}},
        {"inside one listed: nothing new", {{10, 10, 20, 20}, {15, 15, 5, 5}}, {{10, 10, 20, 20}}},
        {"covering listed ones: replaces them",
         {{10, 10, 20, 20}, {100, 0, 4, 4}, {5, 5, 40, 40}},
         {{100, 0, 4, 4}, {5, 5, 40, 40}}},
        {"touching: stay apart", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 10, 10}, {10, 0, 10, 10}}},
        {"a sprite moved a little: one union", {{50, 50, 20, 20}, {52, 51, 20, 20}}, {{50, 50, 22, 21}}},
        {"a large overlap whose union adds much: cut around the first",
         {{0, 0, 60, 60}, {30, 30, 60, 60}},
         {{0, 0, 60, 60}, {60, 30, 30, 30}, {30, 60, 60, 30}}},
        {"a cross: the small shared part stays shared rather than cut in four",
         {{0, 40, 100, 20}, {40, 0, 20, 100}},
         {{40, 0, 20, 100}, {0, 40, 100, 20}}},
        {"cut to the picture, empty ones dropped",
         {{-5, -5, 10, 10}, {115, 115, 10, 10}, {30, 30, 0, 9}, {120, 10, 5, 5}},
         {{0, 0, 5, 5}, {115, 115, 5, 5}}},
    };
    for (const DirtyCase& c : cases) {
        DirtyList list;
        list.SetBounds(120, 120);
        for (const PixelRect& r : c.added)
            list.Add(r);
        EXPECT_EQ(list.Rects(), c.expected) << c.name;
    }
    DirtyList list;
    list.SetBounds(100, 100);
    list.Add({1, 1, 5, 5});
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_TRUE(list.Rects().empty());
}

// Every pixel of every rectangle added is covered, nothing lies outside the picture, the
// pieces stay within the limit and cover little more than what was added.
void ExpectCloseCover(const DirtyList& list, const std::vector<PixelRect>& added, int width, int height,
                      double max_ratio, const char* name)
{
    std::vector<uint8_t> in(size_t(width) * height, 0), out(size_t(width) * height, 0);
    int64_t added_area = 0;
    for (const PixelRect& r : added)
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, height); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, width); ++x)
                added_area += in[size_t(y) * width + x] == 0, in[size_t(y) * width + x] = 1;
    const std::vector<PixelRect>& rects = list.Rects();
    EXPECT_LE(rects.size(), size_t(DirtyList::kMaxRects)) << name;
    for (const PixelRect& r : rects) {
        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= width && r.y + r.h <= height)
            << name << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                out[size_t(y) * width + x] = 1;
    }
    for (size_t p = 0; p < in.size(); ++p)
        ASSERT_TRUE(!in[p] || out[p]) << name << ": pixel " << p % width << "," << p / width << " not covered";
    EXPECT_LE(double(list.Area()), max_ratio * double(added_area)) << name;
}

TEST(DirtyList, CoversEveryChangedPixelAndLittleMore)
{
    const int w = 800, h = 600;
    struct Scene {
        const char* name;
        int count;
        int spread;    // 0: anywhere; else the rectangles stay within this square
        int side;      // 0: sides of 4 to 27 pixels
        double ratio;  // what the pieces may cover, as a multiple of what was added
    };
    // Past the limit, the tiles: still nowhere near one box for the whole picture.
    const Scene scenes[] = {{"a few sprites", 12, 0, 0, 1.5},
                            {"fifty rising balls", 100, 0, 0, 1.5},
                            {"a crowd in one corner", 150, 200, 0, 2.0},
                            // Splinters of a burst: each union of two is cheap, but unions of
                            // unions must not grow into a box around the whole cloud.
                            {"a cloud of splinters", 60, 200, 18, 1.5},
                            {"balls falling together", 30, 320, 46, 1.5},
                            {"more pieces than the limit", 600, 0, 0, 4.0}};
    for (const Scene& s : scenes) {
        SeedRand(7);
        DirtyList list;
        list.SetBounds(w, h);
        std::vector<PixelRect> added;
        for (int i = 0; i < s.count; ++i) {
            const int range_x = s.spread ? s.spread : w, range_y = s.spread ? s.spread : h;
            PixelRect r{Rand() % range_x - 10, Rand() % range_y - 10, s.side, s.side};
            if (!s.side) {
                r.w = 4 + Rand() % 24;
                r.h = 4 + Rand() % 24;
            }
            // Each sprite marks where it was and where it is now.
            PixelRect moved{r.x + Rand() % 5 - 2, r.y + Rand() % 5 - 2, r.w, r.h};
            list.Add(r, moved);
            added.push_back(r);
            added.push_back(moved);
        }
        ExpectCloseCover(list, added, w, h, s.ratio, s.name);
    }
}

TEST(DirtyList, ManySmallChangesNeverBecomeOneBoxForTheWholePicture)
{
    DirtyList list;
    list.SetBounds(800, 600);
    std::vector<PixelRect> added;
    // Far more pieces than the limit, in two opposite corners: their bounding box would be
    // the whole picture.
    SeedRand(3);
    for (int i = 0; i < 400; ++i)
        for (int corner = 0; corner < 2; ++corner) {
            added.push_back({corner * 500 + Rand() % 300, corner * 400 + Rand() % 200, 3, 3});
            list.Add(added.back());
        }
    EXPECT_GT(list.TileSize(), 0);
    for (const PixelRect& r : list.Rects())
        EXPECT_FALSE(r.x <= 400 && 400 < r.x + r.w && r.y <= 300 && 300 < r.y + r.h) << "covers the middle";
    EXPECT_LT(list.Area(), 800 * 600 * 4 / 10);
    ExpectCloseCover(list, added, 800, 600, 40.0, "two corners");
}

}  // namespace
