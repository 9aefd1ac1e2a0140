// Pixel layout, blits, masks, blending, subpixel drawing, smoothing and data sharing. The
// pixel rules are checked in every instruction set the processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/OBitmap.h"
#include "engine/Random.h"
#include "tests/support/RowCodes.h"

namespace {

// Pixels given as rows of digits: digit d is colour d ('.' is 0); colours 1-9 are small
// numbers so that a wrong source pixel shows as a wrong digit.
void Paint(OBitmap* b, const std::vector<std::string>& rows)
{
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            b->SetPixel(int(x), int(y), rows[y][x] == '.' ? 0 : rows[y][x] - '0');
}

std::vector<std::string> Picture(const OBitmap& b)
{
    std::vector<std::string> rows;
    for (int y = 0; y < b.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < b.GetWidth(); ++x) {
            int c = b.GetPixel(x, y);
            row += c == 0 ? '.' : (c >= 1 && c <= 9 ? char('0' + c) : '?');
        }
        rows.push_back(row);
    }
    return rows;
}

void SetMask(OBitmap* b, int x, int y, int value)
{
    uint8_t* mask = const_cast<uint8_t*>(b->GetAlphaMask());
    mask[(b->GetHeight() - 1 - y) * b->GetWidth() + x] = uint8_t(value);
}

// The mask rule for one pixel with weight w (mask byte plus alpha): the source at 0, the target
// from 255 on, else s + floor(w (t - s) / 256) per channel.
int MaskRule(int source, int target, int w)
{
    if (w <= 0)
        return source;
    if (w >= 255)
        return target;
    int e = 0;
    for (int sh = 0; sh < 24; sh += 8) {
        const int a = (source >> sh) & 255, b = (target >> sh) & 255;
        const int d = w * (b - a);
        e |= (a + (d >= 0 ? d / 256 : -((-d + 255) / 256))) << sh;
    }
    return e;
}

}  // namespace

TEST(BitmapLayout, BottomUpBgrRowsPaddedWithSpareRowAbove)
{
    OBitmap b(3, 2);
    ASSERT_FALSE(b.m_error);
    const DibSection* dib = b.m_data->m_dib;
    EXPECT_EQ(dib->m_stride, 12);  // 9 bytes padded to 4
    EXPECT_EQ(dib->m_width, 3);
    EXPECT_EQ(dib->m_height, 2);
    EXPECT_EQ(b.GetBits(), dib->m_bits);
    EXPECT_EQ(b.GetPixel(1, 1), 0xFFFFFF);  // new pixels are white
    b.SetPixel(0, 0, 0x112233);
    b.SetPixel(2, 1, 0xA1B2C3);
    const uint8_t* bits = dib->m_bits;
    // Top image row is the second memory row; blue first.
    EXPECT_EQ(bits[12], 0x33);
    EXPECT_EQ(bits[13], 0x22);
    EXPECT_EQ(bits[14], 0x11);
    EXPECT_EQ(bits[6], 0xC3);
    EXPECT_EQ(bits[8], 0xA1);
    // The spare row above the image reads black.
    for (int i = 24; i < 36; ++i)
        EXPECT_EQ(bits[i], 0) << i;
}

TEST(BitmapLayout, AtlasPlacesBitmapsSideBySideAndRefusesOverflow)
{
    auto* atlas = new DibSection;
    ASSERT_TRUE(atlas->Create(10, 4));
    auto* a = new OBitmap(3, 2, atlas);
    auto* b = new OBitmap(4, 4, atlas);
    EXPECT_EQ(a->m_data->m_dib_x, 0);
    EXPECT_EQ(b->m_data->m_dib_x, 3);
    EXPECT_EQ(atlas->m_next_x, 7);
    EXPECT_EQ(atlas->m_users, 2);
    // A lower bitmap occupies the bottom rows: its top row is memory row 1.
    a->SetPixel(0, 0, 0x010203);
    EXPECT_EQ(atlas->m_bits[atlas->m_stride], 0x03);
    b->SetPixel(0, 3, 0x040506);
    EXPECT_EQ(atlas->m_bits[9], 0x06);

    OBitmap too_wide(4, 1, atlas);  // 7 + 4 > 10
    EXPECT_TRUE(too_wide.m_error);
    EXPECT_FALSE(too_wide.HasPixels());
    OBitmap too_high(1, 5, atlas);
    EXPECT_TRUE(too_high.m_error);
    EXPECT_EQ(atlas->m_users, 2);

    delete a;
    EXPECT_EQ(b->GetPixel(0, 3), 0x040506);  // the section lives while a user remains
    delete b;                                // the last user frees it (leak check under ASan)
}

TEST(BitmapLayout, RecreatingInItsOwnAtlasKeepsTheAtlasAlive)
{
    // A picture placed in an atlas and then decoded at another size is created again there.
    auto* atlas = new DibSection;
    ASSERT_TRUE(atlas->Create(10, 4));
    auto* a = new OBitmap(3, 2, atlas);  // the atlas's only user
    ASSERT_TRUE(a->Create(4, 3, 0x123456, atlas));
    EXPECT_EQ(a->m_data->m_dib, atlas);
    EXPECT_EQ(a->m_data->m_dib_x, 3);  // columns are never given back
    EXPECT_EQ(atlas->m_users, 1);
    EXPECT_EQ(a->GetPixel(3, 2), 0x123456);
    // No longer fitting: the bitmap fails and the atlas, without users, is the caller's again.
    EXPECT_FALSE(a->Create(5, 1, -1, atlas));
    EXPECT_EQ(atlas->m_users, 0);
    delete a;
    delete atlas;
}

TEST(BitmapLayout, UnusableSizesFail)
{
    for (auto size : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {-1, 3}, {70000, 1}}) {
        OBitmap b(size.first, size.second);
        EXPECT_TRUE(b.m_error) << size.first << "x" << size.second;
        EXPECT_EQ(b.GetBits(), nullptr);
        OBitmap target(2, 2);
        target.Draw(&b, 0, 0);  // drawing an empty source does nothing
        EXPECT_EQ(target.GetPixel(0, 0), 0xFFFFFF);
    }
}

TEST(BitmapShare, SharedDataOutlivesEitherOwner)
{
    auto* a = new OBitmap(2, 2, nullptr);
    a->SetPixel(1, 1, 0x123456);
    a->m_color_key = 7;
    a->m_offset_x = 3;
    a->m_alpha = 9;
    a->AllocAlphaMask();
    auto* b = new OBitmap(*a);
    EXPECT_EQ(b->m_data, a->m_data);
    EXPECT_EQ(a->m_data->m_extra_refs, 1);
    EXPECT_EQ(b->m_color_key, 7);
    EXPECT_EQ(b->m_offset_x, 3);
    EXPECT_EQ(b->m_alpha, 9);
    delete a;
    EXPECT_EQ(b->GetPixel(1, 1), 0x123456);
    EXPECT_NE(b->GetAlphaMask(), nullptr);
    EXPECT_TRUE(b->Share(b));  // sharing with itself keeps the data
    EXPECT_EQ(b->GetPixel(1, 1), 0x123456);
    EXPECT_FALSE(b->Share(nullptr));
    delete b;
}

TEST(BitmapFill, FillsTheRectangleCutToTheBitmap)
{
    OBitmap b(4, 3);
    b.m_fill_color = 0;
    b.Fill();
    b.m_fill_color = 5;
    RECT r = {-2, 1, 2, 9};
    b.Fill(&r);
    EXPECT_EQ(Picture(b), (std::vector<std::string>{"....", "55..", "55.."}));
    RECT empty = {3, 0, 3, 3};
    b.m_fill_color = 7;
    b.Fill(&empty);
    EXPECT_EQ(Picture(b)[0], "....");
    // Extreme edges: right and bottom exclusive at the smallest int hold nothing.
    RECT extreme = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    b.Fill(&extreme);
    RECT all_left = {INT_MIN, 0, INT_MIN, 3};
    b.Fill(&all_left);
    EXPECT_EQ(Picture(b), (std::vector<std::string>{"....", "55..", "55.."}));
    OBitmap target(2, 2);
    target.Draw(&b, 0, 0, &extreme);
    EXPECT_EQ(target.GetPixel(0, 0), 0xFFFFFF);
}

struct PlacementCase {
    int x, y;
    bool has_rect;
    RECT rect;
    std::vector<std::string> expected;
};

TEST(BitmapDraw, PlacementAndClipping)
{
    const std::vector<PlacementCase> cases = {
        {0, 0, false, {}, {"123..", "456..", ".....", "....."}},
        {3, 2, false, {}, {".....", ".....", "...12", "...45"}},
        {-1, -1, false, {}, {"56...", ".....", ".....", "....."}},
        {-5, 0, false, {}, {".....", ".....", ".....", "....."}},  // x = -5: columns from 5 on
        {-2, 0, false, {}, {"3....", "6....", ".....", "....."}},
        {5, 0, false, {}, {".....", ".....", ".....", "....."}},  // x = target width
        {0, 4, false, {}, {".....", ".....", ".....", "....."}},
        // The part keeps its source coordinates: source (1, 0) lands at (x + 1, y).
        {1, 1, true, {1, 0, 3, 1}, {".....", "..23.", ".....", "....."}},
        {0, 0, true, {-5, -5, 1, 10}, {"1....", "4....", ".....", "....."}},
        {0, 0, true, {2, 0, 2, 2}, {".....", ".....", ".....", "....."}},
        {1, 1, true, {1, 1, 9, 9}, {".....", ".....", "..56.", "....."}},
    };
    OBitmap source(3, 2);
    Paint(&source, {"123", "456"});
    for (size_t i = 0; i < cases.size(); ++i) {
        const PlacementCase& c = cases[i];
        OBitmap target(5, 4);
        target.m_fill_color = 0;
        target.Fill();
        target.Draw(&source, c.x, c.y, c.has_rect ? &c.rect : nullptr);
        EXPECT_EQ(Picture(target), c.expected) << "case " << i;
    }
}

TEST(BitmapDraw, ColourKey)
{
    OBitmap source(3, 1);
    Paint(&source, {"121"});
    OBitmap target(3, 1);
    target.m_fill_color = 0;

    target.Fill();
    source.m_color_key = -1;  // none: everything is copied
    target.Draw(&source, 0, 0);
    EXPECT_EQ(Picture(target)[0], "121");

    target.Fill();
    source.SetColorKey(-1);  // takes the top-left colour
    EXPECT_EQ(source.m_color_key, 1);
    target.Draw(&source, 0, 0);
    EXPECT_EQ(Picture(target)[0], ".2.");

    target.Fill();
    source.SetColorKey(2);
    target.Draw(&source, 0, 0);
    EXPECT_EQ(Picture(target)[0], "1.1");
}

struct RuleCase {
    const char* name;
    int mask;  // -1: no mask
    int alpha;
    int key;
    int source;
    int target;
    int target_fill;
    int expected;
};

TEST(BitmapDraw, MaskEraseAndBlendRulesAndRounding)
{
    ForEachRowCode([&] {
        // s + floor(N (t - s) / 256) per channel; floor rounds towards minus infinity.
        const std::vector<RuleCase> cases = {
            {"mask 0 copies", 0, 0, -1, 0x10C850, 0x80FF00, 0, 0x10C850},
            {"mask blends", 100, 0, -1, 0xC8C8C8, 0x000000, 0, 0x797979},              // 200 - 79
            {"mask plus alpha blends", 100, 28, -1, 0x000000, 0xFFFFFF, 0, 0x7F7F7F},  // 128*255/256
            {"mask plus alpha 255 leaves", 200, 55, -1, 0x123456, 0xABCDEF, 0, 0xABCDEF},
            {"mask ignores the key", 0, 0, 0x123456, 0x123456, 0xABCDEF, 0, 0x123456},
            {"mask comes before erase", 0, 256, -1, 0x123456, 0xABCDEF, 0x00FF00, 0xABCDEF},
            {"floor upwards", 1, 0, -1, 0x646464, 0x656565, 0, 0x646464},       // 100 + 0
            {"floor downwards", 255, -1, -1, 0x656565, 0x646464, 0, 0x646464},  // 101 - 1 (N 254)
            {"alpha 0 copies", -1, 0, -1, 0x123456, 0xABCDEF, 0, 0x123456},
            {"alpha blends", -1, 128, -1, 0xFF0000, 0x0000FF, 0, 0x7F007F},  // 255 - 128, 0 + 127
            {"alpha blend skips key", -1, 128, 0xFF0000, 0xFF0000, 0x0000FF, 0, 0x0000FF},
            {"erase paints target fill", -1, 256, -1, 0x123456, 0xABCDEF, 0x00FF00, 0x00FF00},
            {"erase skips key", -1, 300, 0x123456, 0x123456, 0xABCDEF, 0x00FF00, 0xABCDEF},
        };
        for (const RuleCase& c : cases) {
            OBitmap source(1, 1);
            source.SetPixel(0, 0, c.source);
            if (c.mask >= 0) {
                ASSERT_NE(source.AllocAlphaMask(), nullptr);
                SetMask(&source, 0, 0, c.mask);
            }
            source.m_alpha = c.alpha;
            source.m_color_key = c.key;
            OBitmap target(1, 1);
            target.SetPixel(0, 0, c.target);
            target.m_fill_color = c.target_fill;
            target.Draw(&source, 0, 0);
            EXPECT_EQ(target.GetPixel(0, 0), c.expected) << c.name;
        }
    });
}

// Rows long enough for the sixteen-pixel key search and the run copies, with colours
// that differ from the key in a single byte, keyed pixels at every place of a block and
// the last pixels of a row: every pixel must follow the same rule as a single pixel does.
TEST(BitmapDraw, LongRowsFollowThePixelRules)
{
    ForEachRowCode([&] {
        struct Rule {
            const char* name;
            bool mask;
            int alpha;
            // 1: every mask byte 0; 2: so but for the last pixel of the last row.
            int opaque = 0;
        };
        const Rule rules[] = {{"key copy", false, 0},
                              {"key blend", false, 77},
                              {"key erase", false, 256},
                              {"mask", true, 0},
                              {"mask plus alpha", true, 40},
                              {"mask plus nearly full alpha", true, 254},
                              {"mask plus full alpha", true, 255},
                              {"opaque mask", true, 0, 1},
                              {"opaque mask plus alpha", true, 90, 1},
                              {"opaque mask but one pixel", true, 0, 2}};
        const int key = 0x80FF01;
        const int palette[] = {key, key ^ 0x000001, key ^ 0x000100, key ^ 0x010000, 0xFF0180, 0x0180FF};
        const int target_fill = 0x224466;
        SeedRand(7);
        for (const Rule& rule : rules) {
            for (int width : {3, 15, 16, 17, 18, 31, 32, 33, 47, 50, 66}) {
                for (bool in_atlas : {false, true}) {
                    // In the atlas the source shares the target's section.
                    DibSection* atlas = nullptr;
                    if (in_atlas) {
                        atlas = new DibSection;
                        ASSERT_TRUE(atlas->Create(width + 64, 3));
                    }
                    OBitmap target(64, 3, atlas);
                    OBitmap source(width, 3, atlas);
                    for (int y = 0; y < 3; ++y)
                        for (int x = 0; x < 64; ++x)
                            target.SetPixel(x, y, (x * 0x030507 + y * 0x112233) & 0xFFFFFF);
                    for (int y = 0; y < 3; ++y)
                        for (int x = 0; x < width; ++x) {
                            // Row 0 has no key at all, row 1 keys at random, row 2 only at its ends.
                            int c = palette[1 + Rand() % 5];
                            if ((y == 1 && Rand() % 3 == 0) || (y == 2 && (x < 2 || x >= width - 2)))
                                c = key;
                            source.SetPixel(x, y, c);
                        }
                    if (rule.mask) {
                        ASSERT_NE(source.AllocAlphaMask(), nullptr);
                        const int values[] = {0, 0, 0, 255, 255, 1, 128, 254};
                        // Row 1 has whole blocks of opaque and of transparent pixels.
                        for (int y = 0; y < 3; ++y)
                            for (int x = 0; x < width; ++x)
                                SetMask(&source, x, y,
                                        rule.opaque == 2 && y == 2 && x == width - 1 ? 128
                                        : rule.opaque != 0                           ? 0
                                        : y == 1 && x < 20                           ? 0
                                        : y == 1 && x < 38                           ? 255
                                                                                     : values[Rand() % 8]);
                    }
                    source.m_alpha = rule.alpha;
                    source.m_color_key = key;
                    target.m_fill_color = target_fill;
                    // Placed 2 pixels left of the target so that the first columns are cut off.
                    std::vector<int> expected(64 * 3);
                    for (int y = 0; y < 3; ++y)
                        for (int x = 0; x < 64; ++x) {
                            const int t = target.GetPixel(x, y);
                            const int sx = x + 2;
                            int e = t;
                            if (sx < width) {
                                const int sc = source.GetPixel(sx, y);
                                int n = rule.alpha;
                                bool skip = false;
                                if (rule.mask)
                                    n += source.GetAlphaMask()[(2 - y) * width + sx];
                                else
                                    skip = sc == key;
                                if (!skip && rule.alpha >= 256 && !rule.mask)
                                    e = target_fill;
                                else if (!skip && n == 0)
                                    e = sc;
                                else if (!skip && n < 255) {
                                    e = 0;
                                    for (int sh = 0; sh < 24; sh += 8) {
                                        const int a = (sc >> sh) & 255, b = (t >> sh) & 255;
                                        const int d = n * (b - a);
                                        const int v = a + (d >= 0 ? d / 256 : -((-d + 255) / 256));
                                        e |= v << sh;
                                    }
                                }
                            }
                            expected[y * 64 + x] = e;
                        }
                    target.Draw(&source, -2, 0);
                    for (int y = 0; y < 3; ++y)
                        for (int x = 0; x < 64; ++x)
                            ASSERT_EQ(target.GetPixel(x, y), expected[y * 64 + x])
                                << rule.name << ", width " << width << (in_atlas ? ", atlas" : "") << ", pixel "
                                << x << "," << y;
                }
            }
        }
    });
}

TEST(BitmapSubpixel, NeedsAMask)
{
    OBitmap source(2, 2);
    source.m_fill_color = 0x112233;
    source.Fill();
    OBitmap target(4, 4);
    target.DrawSubpixel(&source, 0.5, 0.5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.GetPixel(x, y), 0xFFFFFF);
}

TEST(BitmapSubpixel, IntegerPositionTakesThePixelToTheRight)
{
    OBitmap source(3, 2);
    Paint(&source, {"123", "456"});
    source.AllocAlphaMask();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            SetMask(&source, x, y, 0);
    OBitmap target(4, 3);
    target.m_fill_color = 9;
    target.Fill();
    target.DrawSubpixel(&source, 1.0, 1.0);
    // Target (tx, ty) takes source (tx - x + 1, ty - y). Right of the last column lies the
    // next mask row: the spare mask row (transparent) for the top row, and the row above
    // (opaque) with the black row padding for the bottom row.
    EXPECT_EQ(Picture(target), (std::vector<std::string>{"9999", "9239", "956."}));
}

TEST(BitmapSubpixel, WeightsFollowTheFractions)
{
    // At (0.25, 0.75): wA 16, wB 48, wC 48, wD 144, A being the sample under the pixel,
    // B the one to its right, C above A and D above B.
    OBitmap source(2, 2);
    source.SetPixel(0, 0, 0x101010);
    source.SetPixel(1, 0, 0x202020);
    source.SetPixel(0, 1, 0x404040);
    source.SetPixel(1, 1, 0x808080);
    source.AllocAlphaMask();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            SetMask(&source, x, y, 0);
    OBitmap target(2, 2);
    target.m_fill_color = 0;
    target.Fill();
    target.DrawSubpixel(&source, 0.25, 0.75);
    // (64 * 16 + 128 * 48 + 16 * 48 + 32 * 144) >> 8 = 49, all four samples opaque.
    EXPECT_EQ(target.GetPixel(0, 1), 0x313131);
    // Top row: C and D lie on the transparent spare row, M = 255 * 192 >> 8 = 191;
    // c = (16 * 16 + 32 * 48) >> 8 = 7, blended over black: 7 + floor(191 * -7 / 256) = 1.
    EXPECT_EQ(target.GetPixel(0, 0), 0x010101);
}

TEST(BitmapSubpixel, SamplesBeyondTheLastPixelReadBlack)
{
    // Width 4: rows have no padding, so the top-right sample lies past the section's rows.
    OBitmap source(4, 1);
    source.m_fill_color = 0xC8C8C8;
    source.Fill();
    source.AllocAlphaMask();
    for (int x = 0; x < 4; ++x)
        SetMask(&source, x, 0, 0);
    OBitmap target(5, 2);
    target.m_fill_color = 0;
    target.Fill();
    target.DrawSubpixel(&source, 0.5, 0.5);
    // All four weights 64: left pixel mixes two opaque samples with two from the black,
    // transparent spare row; the right one has three outside samples.
    EXPECT_EQ(target.GetPixel(0, 0), 0x323232);
    EXPECT_EQ(target.GetPixel(3, 0), 0x0C0C0C);
    EXPECT_EQ(target.GetPixel(4, 0), 0);
    EXPECT_EQ(target.GetPixel(0, 1), 0);
}

TEST(BitmapSubpixel, NothingAtOrBeyondTheTargetEdge)
{
    OBitmap source(2, 2);
    source.AllocAlphaMask();
    OBitmap target(3, 3);
    target.m_fill_color = 0;
    target.Fill();
    SetMask(&source, 0, 0, 0);
    SetMask(&source, 1, 0, 0);
    target.DrawSubpixel(&source, 3.0, 0.0);
    target.DrawSubpixel(&source, 0.0, 3.0);
    target.DrawSubpixel(&source, -1e12, 0.0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.GetPixel(x, y), 0);
}

// Rows long enough for the sixteen-pixel blocks and their leftover pixels, at many fractions,
// cut by every edge of the target, with whole blocks of opaque and of transparent mask: every
// pixel must follow the one-pixel rule. The source rectangle leaves out the last column and
// the top row, so that every sample lies inside the picture.
// Rows shorter than a block of sixteen, cut from anywhere in a masked source (alone in its
// section or beside other pictures in an atlas) and drawn anywhere in the target: every
// pixel follows the single-pixel rule and nothing outside the drawn rectangle changes, in
// the target or in the atlas.
TEST(BitmapDraw, ShortRowsFollowThePixelRuleWhereverTheyLie)
{
    ForEachRowCode([&] {
        const int kSourceWidth = 24, kTargetWidth = 40, kHeight = 3;
        SeedRand(5);
        for (int place : {0, 1, 2}) {  // the source alone, first in an atlas, between two others
            std::unique_ptr<OBitmap> before, after;
            DibSection* atlas = nullptr;
            if (place > 0) {
                atlas = new DibSection;
                ASSERT_TRUE(atlas->Create(kSourceWidth + 10, kHeight));
                if (place == 2)
                    before = std::make_unique<OBitmap>(5, kHeight, atlas);
            }
            OBitmap source(kSourceWidth, kHeight, atlas);
            if (place > 0)
                after = std::make_unique<OBitmap>(atlas->m_width - atlas->m_next_x, kHeight, atlas);
            ASSERT_NE(source.AllocAlphaMask(), nullptr);
            const int mask_values[] = {0, 0, 1, 100, 254, 255, 255};
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kSourceWidth; ++x) {
                    source.SetPixel(x, y, int(Rand() & 0xFFFFFF));
                    SetMask(&source, x, y, mask_values[Rand() % 7]);
                }
            std::vector<int> neighbours;
            for (OBitmap* b : {before.get(), after.get()})
                for (int y = 0; b && y < kHeight; ++y)
                    for (int x = 0; x < b->GetWidth(); ++x) {
                        b->SetPixel(x, y, int(Rand() & 0xFFFFFF));
                        neighbours.push_back(b->GetPixel(x, y));
                    }
            for (int alpha : {0, 60, 254}) {
                source.m_alpha = alpha;
                for (int n = 1; n < 16; ++n) {
                    for (int sx : {0, 4, kSourceWidth - n}) {
                        for (int tx : {0, 7, kTargetWidth - n}) {
                            OBitmap target(kTargetWidth, kHeight);
                            for (int y = 0; y < kHeight; ++y)
                                for (int x = 0; x < kTargetWidth; ++x)
                                    target.SetPixel(x, y, (x * 0x050301 + y * 0x332211) & 0xFFFFFF);
                            std::vector<int> expected(size_t(kTargetWidth) * kHeight);
                            for (int y = 0; y < kHeight; ++y)
                                for (int x = 0; x < kTargetWidth; ++x) {
                                    const int t = target.GetPixel(x, y);
                                    int e = t;
                                    if (x >= tx && x < tx + n) {
                                        const int px = sx + x - tx;
                                        const int w =
                                            alpha +
                                            source.GetAlphaMask()[(kHeight - 1 - y) * kSourceWidth + px];
                                        e = MaskRule(source.GetPixel(px, y), t, w);
                                    }
                                    expected[size_t(y) * kTargetWidth + x] = e;
                                }
                            const RECT part{sx, 0, sx + n, kHeight};
                            target.Draw(&source, tx - sx, 0, &part);
                            for (int y = 0; y < kHeight; ++y)
                                for (int x = 0; x < kTargetWidth; ++x)
                                    ASSERT_EQ(target.GetPixel(x, y), expected[size_t(y) * kTargetWidth + x])
                                        << "place " << place << ", alpha " << alpha << ", " << n
                                        << " pixels from " << sx << " to " << tx << ", pixel " << x << "," << y;
                        }
                    }
                }
            }
            size_t k = 0;
            for (OBitmap* b : {before.get(), after.get()})
                for (int y = 0; b && y < kHeight; ++y)
                    for (int x = 0; x < b->GetWidth(); ++x)
                        EXPECT_EQ(b->GetPixel(x, y), neighbours[k++]) << "place " << place;
        }
    });
}

// Short rows are drawn in blocks of sixteen pixels that reach beside the row where the memory
// of the target, the source and the mask has room, else through copies. Small bitmaps at
// every place, wholly or partly inside the target, meet each way; pixels outside the drawn
// part stay as they were.
TEST(BitmapDraw, ShortRowsOfSmallBitmapsFollowThePixelRule)
{
    struct Size {
        int w, h;
    };
    const Size targets[] = {{1, 1}, {3, 1}, {6, 3}, {9, 2}, {17, 2}};
    const Size sources[] = {{1, 1}, {2, 3}, {5, 1}, {7, 3}, {15, 2}};
    const int mask_values[] = {0, 1, 100, 254, 255};
    ForEachRowCode([&] {
        SeedRand(9);
        for (const Size& ts : targets)
            for (const Size& ss : sources) {
                OBitmap source(ss.w, ss.h);
                ASSERT_NE(source.AllocAlphaMask(), nullptr);
                for (int y = 0; y < ss.h; ++y)
                    for (int x = 0; x < ss.w; ++x) {
                        source.SetPixel(x, y, int(Rand() & 0xFFFFFF));
                        SetMask(&source, x, y, mask_values[Rand() % 5]);
                    }
                for (int alpha : {0, 77}) {
                    source.m_alpha = alpha;
                    for (int ty = -ss.h + 1; ty < ts.h; ++ty)
                        for (int tx = -ss.w + 1; tx < ts.w; ++tx) {
                            OBitmap target(ts.w, ts.h);
                            std::vector<int> expected(size_t(ts.w) * ts.h);
                            for (int y = 0; y < ts.h; ++y)
                                for (int x = 0; x < ts.w; ++x) {
                                    const int t = (x * 0x030507 + y * 0x402010 + tx) & 0xFFFFFF;
                                    target.SetPixel(x, y, t);
                                    const int sx = x - tx, sy = y - ty;
                                    const bool inside = sx >= 0 && sx < ss.w && sy >= 0 && sy < ss.h;
                                    expected[size_t(y) * ts.w + x] =
                                        inside
                                            ? MaskRule(source.GetPixel(sx, sy), t,
                                                       alpha +
                                                           source.GetAlphaMask()[(ss.h - 1 - sy) * ss.w + sx])
                                            : t;
                                }
                            target.Draw(&source, tx, ty);
                            for (int y = 0; y < ts.h; ++y)
                                for (int x = 0; x < ts.w; ++x)
                                    ASSERT_EQ(target.GetPixel(x, y), expected[size_t(y) * ts.w + x])
                                        << ss.w << "x" << ss.h << " on " << ts.w << "x" << ts.h << " at " << tx
                                        << "," << ty << ", alpha " << alpha << ", pixel " << x << "," << y;
                        }
                }
            }
    });
}

TEST(BitmapSubpixel, LongRowsFollowThePixelRule)
{
    ForEachRowCode([&] {
        const int kTargetWidth = 72, kTargetHeight = 9, kHeight = 6;
        struct Place {
            const char* name;
            double x, y;  // whole part; the fraction is added
        };
        const Place places[] = {{"inside", 3, 1},
                                {"cut left", -5, 2},
                                {"cut right", kTargetWidth - 14, 1},
                                {"cut top", 2, -3},
                                {"cut bottom", 4, kTargetHeight - 3}};
        const double fractions[][2] = {{0, 0},         {0.25, 0.75}, {0.5, 0.5},
                                       {0.999, 0.001}, {0.37, 0.0},  {0.0, 0.62}};
        const int target_fill = 0x336699;
        SeedRand(11);
        for (int width : {2, 3, 16, 17, 18, 19, 33, 34, 48, 49, 50, 65}) {
            OBitmap source(width, kHeight);
            ASSERT_NE(source.AllocAlphaMask(), nullptr);
            const int values[] = {0, 0, 1, 127, 128, 200, 254, 255, 255};
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < width; ++x) {
                    source.SetPixel(x, y, int(Rand() & 0xFFFFFF));
                    // Row 2 is opaque on its left, transparent on its right.
                    SetMask(&source, x, y, y == 2 ? (x < width / 2 ? 0 : 255) : values[Rand() % 9]);
                }
            const RECT inner{0, 1, width - 1, kHeight};
            for (int alpha : {0, 40, 254, 255}) {
                source.m_alpha = alpha;
                for (const Place& place : places)
                    for (const auto& f : fractions) {
                        OBitmap target(kTargetWidth, kTargetHeight);
                        target.m_fill_color = target_fill;
                        target.Fill();
                        for (int y = 0; y < kTargetHeight; y += 2)
                            for (int x = 0; x < kTargetWidth; ++x)
                                target.SetPixel(x, y, (x * 0x050301 + y * 0x102030) & 0xFFFFFF);
                        const double px = place.x + f[0], py = place.y + f[1];
                        const int ix = int(std::floor(px)), iy = int(std::floor(py));
                        const double fx = px - ix, fy = py - iy;
                        const int wa = int(256 * (fx * (1 - fy))), wb = int(256 * ((1 - fx) * (1 - fy)));
                        const int wc = int(256 * (fx * fy)), wd = int(256 * ((1 - fx) * fy));
                        auto mask_at = [&](int x, int y) {
                            return int(source.GetAlphaMask()[(kHeight - 1 - y) * width + x]);
                        };
                        std::vector<int> expected(kTargetWidth * kTargetHeight);
                        for (int y = 0; y < kTargetHeight; ++y)
                            for (int x = 0; x < kTargetWidth; ++x) {
                                const int t = target.GetPixel(x, y);
                                int e = t;
                                const int sx = x - ix, sy = y - iy;
                                if (sx >= inner.left && sx < inner.right && sy >= inner.top &&
                                    sy < inner.bottom) {
                                    int m = (mask_at(sx, sy) * wa + mask_at(sx + 1, sy) * wb +
                                             mask_at(sx, sy - 1) * wc + mask_at(sx + 1, sy - 1) * wd) >>
                                            8;
                                    m += alpha;
                                    if (m < 255) {
                                        e = 0;
                                        for (int sh = 0; sh < 24; sh += 8) {
                                            auto ch = [&](int cx, int cy) {
                                                return (source.GetPixel(cx, cy) >> sh) & 255;
                                            };
                                            const int v = (ch(sx, sy) * wa + ch(sx + 1, sy) * wb +
                                                           ch(sx, sy - 1) * wc + ch(sx + 1, sy - 1) * wd) >>
                                                          8;
                                            const int d = m * (((t >> sh) & 255) - v);
                                            e |= (v + (d >= 0 ? d / 256 : -((-d + 255) / 256))) << sh;
                                        }
                                    }
                                }
                                expected[y * kTargetWidth + x] = e;
                            }
                        target.DrawSubpixel(&source, px, py, &inner);
                        for (int y = 0; y < kTargetHeight; ++y)
                            for (int x = 0; x < kTargetWidth; ++x)
                                ASSERT_EQ(target.GetPixel(x, y), expected[y * kTargetWidth + x])
                                    << "width " << width << ", alpha " << alpha << ", " << place.name << " at "
                                    << px << "," << py << ", pixel " << x << "," << y;
                    }
            }
        }
    });
}

TEST(BitmapAlphaMask, BuildsMaskAndUnblendsColours)
{
    OBitmap black(4, 1);
    OBitmap white(4, 1);
    // transparent, opaque, half, and a noisy pair whose unblended red would pass 255
    const int over_black[4] = {0x000000, 0x336699, 0x3C3C3C, 0xFF0000};
    const int over_white[4] = {0xFFFFFF, 0x336699, 0xBCBCBC, 0xC86464};
    for (int x = 0; x < 4; ++x) {
        black.SetPixel(x, 0, over_black[x]);
        white.SetPixel(x, 0, over_white[x]);
    }
    ASSERT_TRUE(black.BuildAlphaMask(&white));
    const uint8_t* mask = black.GetAlphaMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask[0], 255);
    EXPECT_EQ(mask[1], 0);
    EXPECT_EQ(mask[2], 128);
    EXPECT_EQ(mask[3], 55);
    // The row above and the byte beyond read transparent.
    for (int i = 4; i < 9; ++i)
        EXPECT_EQ(mask[i], 255);
    EXPECT_EQ(black.GetPixel(0, 0), 0x000000);
    EXPECT_EQ(black.GetPixel(1, 0), 0x336699);
    EXPECT_EQ(black.GetPixel(2, 0), 0x787878);  // 60 * 255 / 127
    EXPECT_EQ(black.GetPixel(3, 0), 0xFF0000);  // 325 kept at 255, not wrapped
    EXPECT_EQ(white.GetPixel(2, 0), 0xBCBCBC);  // the argument is not changed

    // Building again replaces the mask (the old one is freed: leak check under ASan).
    ASSERT_TRUE(black.BuildAlphaMask(&white));
}

TEST(BitmapAlphaMask, SizeMismatchFailsAndLeavesTheArgumentAlone)
{
    OBitmap black(2, 2);
    black.AllocAlphaMask();
    const uint8_t* old_mask = black.GetAlphaMask();
    auto* white = new OBitmap(3, 2);
    white->SetPixel(2, 1, 0x010203);
    EXPECT_FALSE(black.BuildAlphaMask(white));
    EXPECT_EQ(white->GetPixel(2, 1), 0x010203);  // still ours, still alive
    EXPECT_EQ(black.GetAlphaMask(), old_mask);
    EXPECT_FALSE(black.BuildAlphaMask(nullptr));
    delete white;
}

TEST(BitmapSmooth, TwoByTwoAveragesInsideAFillColourBorder)
{
    OBitmap source(3, 3);
    source.m_fill_color = 0x0A0A0A;
    const int values[3][3] = {{0x000000, 0x040404, 0x080808},
                              {0x0C0C0C, 0x101010, 0x141414},
                              {0xFF0000, 0x00FF00, 0x0000FF}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            source.SetPixel(x, y, values[y][x]);
    OBitmap smooth;
    smooth.Smooth(&source);
    ASSERT_EQ(smooth.GetWidth(), 4);
    ASSERT_EQ(smooth.GetHeight(), 4);
    EXPECT_EQ(smooth.m_data->m_dib->m_width, 4);  // a section of its own
    EXPECT_EQ(smooth.m_fill_color, 0x0A0A0A);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(smooth.GetPixel(i, 0), 0x0A0A0A);
        EXPECT_EQ(smooth.GetPixel(i, 3), 0x0A0A0A);
        EXPECT_EQ(smooth.GetPixel(0, i), 0x0A0A0A);
        EXPECT_EQ(smooth.GetPixel(3, i), 0x0A0A0A);
    }
    EXPECT_EQ(smooth.GetPixel(1, 1), 0x080808);  // (0 + 4 + 12 + 16) >> 2
    EXPECT_EQ(smooth.GetPixel(2, 2), 0x094848);  // red 0x24 >> 2, green and blue 0x123 >> 2
    // Smoothing a bitmap into itself works from a copy.
    source.Smooth(&source);
    EXPECT_EQ(source.GetWidth(), 4);
    EXPECT_EQ(source.GetPixel(1, 1), 0x080808);
}

// Drawing a masked bitmap whole and drawing only its visible bounds leave the same target;
// the bounds are the smallest such rectangle (every edge row and column has a pixel that
// shows), and a bitmap of which nothing shows changes nothing at all.
TEST(BitmapVisibleBounds, CutToThePixelsThatShowAtEachAlpha)
{
    // Mask rows: '.' 255, '0' 0, 'a' 60, 'b' 128, 'c' 200, 'd' 254; none: no mask at all.
    const std::vector<std::vector<std::string>> masks = {
        {},
        {"....", "....", "...."},
        {".....", ".....", "....0"},
        {"0....", ".....", "....."},
        {"..dcd..", ".cbab..", "dba0abd", ".cbab..", "..dcd..", "......."},
        {"c......", ".......", "......a"},
        {"b"},
    };
    auto weight = [](char c) {
        switch (c) {
        case '0': return 0;
        case 'a': return 60;
        case 'b': return 128;
        case 'c': return 200;
        case 'd': return 254;
        default: return 255;
        }
    };
    for (size_t m = 0; m < masks.size(); ++m) {
        const bool has_mask = !masks[m].empty();
        const int h = has_mask ? int(masks[m].size()) : 3;
        const int w = has_mask ? int(masks[m][0].size()) : 5;
        OBitmap source(w, h);
        SeedRand(unsigned(m) + 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                source.SetPixel(x, y, static_cast<int>(unsigned(Rand()) * 0x10203u & 0xFFFFFFu));
        if (has_mask) {
            ASSERT_NE(source.AllocAlphaMask(), nullptr);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    SetMask(&source, x, y, weight(masks[m][size_t(y)][size_t(x)]));
        }
        for (const int alpha : {0, 1, 54, 55, 127, 180, 194, 195, 253, 254, 255, 300, -5}) {
            SCOPED_TRACE(::testing::Message() << "mask " << m << " alpha " << alpha);
            source.m_alpha = alpha;
            // The oracle: the pixels the mask rule draws.
            int x0 = w, y0 = h, x1 = 0, y1 = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (!has_mask || weight(masks[m][size_t(y)][size_t(x)]) + alpha < 255) {
                        x0 = std::min(x0, x);
                        y0 = std::min(y0, y);
                        x1 = std::max(x1, x + 1);
                        y1 = std::max(y1, y + 1);
                    }
            const bool any = x0 < x1;
            RECT bounds{-1, -1, -1, -1};
            ASSERT_EQ(source.VisibleBounds(alpha, &bounds), any);
            if (any) {
                EXPECT_EQ(bounds.left, x0);
                EXPECT_EQ(bounds.top, y0);
                EXPECT_EQ(bounds.right, x1);
                EXPECT_EQ(bounds.bottom, y1);
            }
            // Asked again, as the screen engine does every frame: the same answer.
            RECT again{-1, -1, -1, -1};
            ASSERT_EQ(source.VisibleBounds(alpha, &again), any);
            if (any) {
                EXPECT_EQ((std::vector<int>{again.left, again.top, again.right, again.bottom}),
                          (std::vector<int>{x0, y0, x1, y1}));
            }
            OBitmap whole(w + 4, h + 4), cut(w + 4, h + 4), untouched(w + 4, h + 4);
            for (OBitmap* t : {&whole, &cut, &untouched})
                for (int y = 0; y < h + 4; ++y)
                    for (int x = 0; x < w + 4; ++x)
                        t->SetPixel(x, y, (x * 40 + y * 7000) & 0xFFFFFF);
            whole.Draw(&source, 2, 2);
            if (any)
                cut.Draw(&source, 2, 2, &bounds);
            for (int y = 0; y < h + 4; ++y)
                for (int x = 0; x < w + 4; ++x) {
                    ASSERT_EQ(whole.GetPixel(x, y), cut.GetPixel(x, y)) << x << "," << y;
                    if (!any) {
                        ASSERT_EQ(whole.GetPixel(x, y), untouched.GetPixel(x, y)) << x << "," << y;
                    }
                }
        }
    }
}

// The bounds follow a mask made anew, for every bitmap that shares the pixels.
TEST(BitmapVisibleBounds, FollowANewMask)
{
    OBitmap a(6, 4);
    OBitmap shared(a);
    ASSERT_NE(a.AllocAlphaMask(), nullptr);
    SetMask(&a, 1, 1, 0);
    RECT r{};
    ASSERT_TRUE(shared.VisibleBounds(0, &r));
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{1, 1, 2, 2}));
    ASSERT_NE(a.AllocAlphaMask(), nullptr);
    SetMask(&a, 5, 3, 10);
    SetMask(&a, 4, 0, 10);
    ASSERT_TRUE(shared.VisibleBounds(0, &r));
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{4, 0, 6, 4}));
    EXPECT_FALSE(shared.VisibleBounds(245, &r));
    a.FreeAlphaMask();
    ASSERT_TRUE(shared.VisibleBounds(245, &r));
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 0, 6, 4}));
}

// A rectangle said to be opaque has a mask of 0 all over it and lies inside the bitmap; one
// that is well inside an opaque area is said to be so.
TEST(BitmapMaskOpaque, SaysOpaqueOnlyWhereEveryMaskByteIsZero)
{
    OBitmap plain(30, 20);
    EXPECT_TRUE(plain.MaskOpaqueOver(RECT{0, 0, 30, 20}));
    EXPECT_FALSE(plain.MaskOpaqueOver(RECT{-1, 0, 30, 20}));
    EXPECT_FALSE(plain.MaskOpaqueOver(RECT{0, 0, 31, 20}));
    EXPECT_FALSE(plain.MaskOpaqueOver(RECT{5, 5, 5, 9}));

    const int w = 45, h = 37;
    OBitmap b(w, h);
    OBitmap shared(b);
    ASSERT_NE(b.AllocAlphaMask(), nullptr);
    SeedRand(9);
    std::vector<int> mask(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A clear rim, a few stray soft pixels, opaque elsewhere and in a middle block.
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            const bool block = x >= 16 && x < 32 && y >= 8 && y < 24;
            const int v = edge < 2 ? 255 : !block && Rand() % 60 == 0 ? 1 + Rand() % 254 : 0;
            mask[size_t(y) * w + x] = v;
            SetMask(&b, x, y, v);
        }
    int said = 0;
    for (int k = 0; k < 3000; ++k) {
        const int x0 = Rand() % (w + 4) - 2, y0 = Rand() % (h + 4) - 2;
        const RECT r{x0, y0, x0 + 1 + Rand() % 12, y0 + 1 + Rand() % 12};
        if (!shared.MaskOpaqueOver(r))
            continue;
        ++said;
        ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ASSERT_EQ(mask[size_t(y) * w + x], 0) << x << "," << y;
    }
    EXPECT_GT(said, 0);
    EXPECT_TRUE(shared.MaskOpaqueOver(RECT{16, 8, 32, 24}));
    EXPECT_TRUE(shared.MaskOpaqueOver(RECT{19, 9, 25, 20}));

    // A mask made anew is looked at afresh.
    ASSERT_NE(b.AllocAlphaMask(), nullptr);
    EXPECT_FALSE(shared.MaskOpaqueOver(RECT{16, 8, 32, 24}));
    ASSERT_NE(b.AllocAlphaMask(), nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetMask(&b, x, y, 0);
    EXPECT_TRUE(shared.MaskOpaqueOver(RECT{0, 0, w, h}));
    b.FreeAlphaMask();
    EXPECT_TRUE(shared.MaskOpaqueOver(RECT{0, 0, w, h}));
}
