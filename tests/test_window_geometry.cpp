// Where the picture lands in a window of another size (full screen), how window points map
// back to the picture, which window pixels a changed picture rectangle covers, and the list
// of changed rectangles a frame sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

TEST(DirtyList, KeepsEachChangedPlaceOnceAndStaysShort)
{
    DirtyList list;
    list.Add({10, 10, 20, 20});
    list.Add({15, 15, 5, 5});  // inside: nothing new
    list.Add({0, 0, 0, 5});    // empty
    list.Add({100, 0, 4, 4});  // elsewhere: its own piece
    EXPECT_EQ(list.Rects(), (std::vector<PixelRect>{{10, 10, 20, 20}, {100, 0, 4, 4}}));
    list.Add({5, 5, 40, 40});  // covers the first
    EXPECT_EQ(list.Rects(), (std::vector<PixelRect>{{100, 0, 4, 4}, {5, 5, 40, 40}}));
    list.Clear();
    EXPECT_TRUE(list.Empty());

    // Past the limit the pieces become their bounding box.
    for (int i = 0; i <= DirtyList::kMaxRects; ++i)
        list.Add({i * 10, 50 + i, 2, 2});
    EXPECT_EQ(list.Rects(),
              (std::vector<PixelRect>{{0, 50, DirtyList::kMaxRects * 10 + 2, DirtyList::kMaxRects + 2}}));
}

}  // namespace
