// Resampling weights and pixels, and scaled clip sets built from over-black / over-white pairs.
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/Resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::vector<std::pair<int, int>> Pairs(const std::vector<ResampleWeight>& t)
{
    std::vector<std::pair<int, int>> out;
    for (const ResampleWeight& w : t)
        out.emplace_back(w.m_w0, w.m_w1);
    return out;
}

int Channel(const OBitmap* b, int x, int y, int shift)
{
    return (b->GetPixel(x, y) >> shift) & 255;
}

}  // namespace

TEST(Resample, WeightTables)
{
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Pairs(BuildResampleWeights(3, 2, true)), (P{{2730, 0}, {1365, 1365}, {2730, -1}}));
    EXPECT_EQ(Pairs(BuildResampleWeights(3, 2, false)), (P{{4096, 0}, {2048, 2048}, {4096, -1}}));
    EXPECT_EQ(Pairs(BuildResampleWeights(4, 4, true)), (P(4, {4096, -1})));
    EXPECT_EQ(Pairs(BuildResampleWeights(4, 4, false)), (P(4, {4096, -1})));
    // 4 onto 3: each source pixel adds 3/4 of a destination pixel.
    EXPECT_EQ(Pairs(BuildResampleWeights(4, 3, true)), (P{{3072, 0}, {1024, 2048}, {2048, 1024}, {3072, -1}}));
}

TEST(Resample, ShrinkAndEnlargeOneRow)
{
    OBitmap src(3, 1, nullptr);
    src.SetPixel(0, 0, 0x000000);
    src.SetPixel(1, 0, 0x5A5A5A);  // 90
    src.SetPixel(2, 0, 0xB4B4B4);  // 180
    std::unique_ptr<OBitmap> small(ResizeBitmap(&src, 2, 1, nullptr));
    ASSERT_TRUE(small);
    // floor((2730 * p0 + 1365 * p1) / 4096) and floor((1365 * p1 + 2730 * p2) / 4096).
    EXPECT_EQ(Channel(small.get(), 0, 0, 0), 29);
    EXPECT_EQ(Channel(small.get(), 1, 0, 0), 149);

    OBitmap two(2, 1, nullptr);
    two.SetPixel(0, 0, 0x000000);
    two.SetPixel(1, 0, 0xC80064);  // red 200, blue 100
    std::unique_ptr<OBitmap> big(ResizeBitmap(&two, 3, 1, nullptr));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->GetPixel(0, 0), 0x000000);
    EXPECT_EQ(big->GetPixel(1, 0), 0x640032);
    EXPECT_EQ(big->GetPixel(2, 0), 0xC80064);

    EXPECT_EQ(ResizeBitmap(&src, 0, 5, nullptr), nullptr);
    EXPECT_EQ(ResizeBitmap(&src, 5, 0, nullptr), nullptr);
    OBitmap empty;
    EXPECT_EQ(ResizeBitmap(&empty, 5, 5, nullptr), nullptr);
}

TEST(Resample, SameSizeCopiesEvenFromAnAtlas)
{
    // The source sits right of a wider bitmap in a shared section: its rows are one section
    // stride apart and begin at its own column.
    DibSection* atlas = new DibSection();
    ASSERT_TRUE(atlas->Create(17, 6));
    OBitmap* filler = new OBitmap(11, 6, atlas);
    OBitmap* src = new OBitmap(6, 5, atlas);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            src->SetPixel(x, y, (x * 40) << 16 | (y * 50) << 8 | (x * 7 + y * 3));
    std::unique_ptr<OBitmap> copy(ResizeBitmap(src, 6, 5, nullptr));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->m_data->m_dib, atlas);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(copy->GetPixel(x, y), src->GetPixel(x, y)) << x << "," << y;
    // Shrinking from the atlas averages the bitmap's own pixels, not its neighbour's.
    filler->m_fill_color = 0xFFFFFF;
    filler->Fill(nullptr);
    src->m_fill_color = 0x204060;
    src->Fill(nullptr);
    std::unique_ptr<OBitmap> half(ResizeBitmap(src, 3, 2, nullptr));
    ASSERT_TRUE(half);
    // Weights are rounded down, so a flat area may lose one step, never gain.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_NEAR(Channel(half.get(), x, y, 16), 0x20, 1);
            EXPECT_NEAR(Channel(half.get(), x, y, 8), 0x40, 1);
            EXPECT_NEAR(Channel(half.get(), x, y, 0), 0x60, 1);
        }
    delete src;
    delete filler;
}

TEST(Resample, OneAxisGrowsTheOtherShrinks)
{
    OBitmap src(8, 2, nullptr);
    src.m_fill_color = 0xC87832;
    src.Fill(nullptr);
    for (auto size : {std::pair<int, int>{2, 8}, {16, 1}, {3, 5}}) {
        std::unique_ptr<OBitmap> out(ResizeBitmap(&src, size.first, size.second, nullptr));
        ASSERT_TRUE(out);
        ASSERT_EQ(out->GetWidth(), size.first);
        for (int y = 0; y < size.second; ++y)
            for (int x = 0; x < size.first; ++x)
                EXPECT_EQ(out->GetPixel(x, y), 0xC87832) << size.first << "x" << size.second;
    }
}

namespace {

// A 40x40 sprite: a fully opaque square in the middle, a half-transparent ring around it, and
// nothing outside; drawn over black and over white.
OClip* SpritePair(int color)
{
    OClip* c = new OClip();
    OBitmap* black = new OBitmap(40, 40, nullptr);
    OBitmap* white = new OBitmap(40, 40, nullptr);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const int d = std::max(std::abs(2 * x - 39), std::abs(2 * y - 39));
            int b = 0, w = 0xFFFFFF;
            if (d < 20) {
                b = w = color;
            } else if (d < 30) {  // half covered: colour / 2 over black, + 127 over white
                const int r = (color >> 16 & 255) / 2, g = (color >> 8 & 255) / 2, bl = (color & 255) / 2;
                b = r << 16 | g << 8 | bl;
                w = (r + 127) << 16 | (g + 127) << 8 | (bl + 127);
            }
            black->SetPixel(x, y, b);
            white->SetPixel(x, y, w);
        }
    c->AddFrame(black);
    c->AddFrame(white);
    return c;
}

}  // namespace

TEST(ScaledSet, SizesAndOffsets)
{
    std::unique_ptr<OClip> src(SpritePair(0x3060C0));
    std::unique_ptr<OClip> set(src->CreateScaledSequence(14, 46, 8));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->m_frame_count, 5);
    const int sides[] = {14, 22, 30, 38, 46};
    const int offsets[] = {16, 12, 8, 4, 0};
    for (int i = 0; i < 5; ++i) {
        const OBitmap* f = set->m_frames[static_cast<size_t>(i)];
        EXPECT_EQ(f->GetWidth(), sides[i]);
        EXPECT_EQ(f->GetHeight(), sides[i]);
        EXPECT_EQ(f->m_offset_x, offsets[i]);
        EXPECT_EQ(f->m_offset_y, offsets[i]);
        EXPECT_NE(f->GetAlphaMask(), nullptr);
        EXPECT_EQ(f->m_action, 0);
    }
    EXPECT_EQ(set->m_frame_delay, 100);
    EXPECT_EQ(src->m_frames[0]->m_fill_color, 0);
    EXPECT_EQ(src->m_frames[1]->m_fill_color, 0xFFFFFF);

    std::unique_ptr<OClip> odd(src->CreateScaledSequence(5, 9, 2));
    ASSERT_TRUE(odd);
    ASSERT_EQ(odd->m_frame_count, 3);
    EXPECT_EQ(odd->m_frames[0]->GetWidth(), 8);
    EXPECT_EQ(odd->m_frames[1]->GetWidth(), 8);
    EXPECT_EQ(odd->m_frames[2]->GetWidth(), 12);
    for (const OBitmap* f : odd->m_frames)
        EXPECT_EQ(f->m_offset_x, 0);

    OClip single;
    single.AddFrame(new OBitmap(4, 4, nullptr));
    EXPECT_EQ(single.CreateScaledSequence(14, 46, 8), nullptr);
}

TEST(ScaledSet, AlphaComesFromTheOverBlackOverWhitePair)
{
    const int color = 0x3060C0;
    std::unique_ptr<OClip> src(SpritePair(color));
    std::unique_ptr<OClip> set(src->CreateScaledSequence(22, 46, 8));
    ASSERT_TRUE(set);
    for (const OBitmap* f : set->m_frames) {
        const int n = f->GetWidth();
        const uint8_t* mask = f->GetAlphaMask();
        ASSERT_NE(mask, nullptr);
        auto m = [&](int x, int y) { return mask[(n - 1 - y) * n + x]; };
        // Centre: opaque and in the sprite's own colour.
        // (Shrinking rounds down, so a channel may come out one step low.)
        EXPECT_EQ(m(n / 2, n / 2), 0) << n;
        EXPECT_NEAR(Channel(f, n / 2, n / 2, 16), 0x30, 1) << n;
        EXPECT_NEAR(Channel(f, n / 2, n / 2, 8), 0x60, 1) << n;
        EXPECT_NEAR(Channel(f, n / 2, n / 2, 0), 0xC0, 1) << n;
        // Corner: transparent (254 where white shrank to 254).
        EXPECT_GE(m(0, 0), 254) << n;
        // The ring: about half transparent, its colour un-blended back to the sprite's.
        const int r = n * 7 / 40;  // inside the 5..9 band of the 40-pixel original
        EXPECT_NEAR(m(r, n / 2), 128, 8) << n;
        EXPECT_NEAR(Channel(f, r, n / 2, 16), 0x30, 4) << n;
        EXPECT_NEAR(Channel(f, r, n / 2, 8), 0x60, 4) << n;
        EXPECT_NEAR(Channel(f, r, n / 2, 0), 0xC0, 4) << n;
    }
}

TEST(ScaledSet, OddSizesKeepTransparentEdgesTransparent)
{
    // Nothing but background: black over black, white over white.
    OClip pair;
    OBitmap* black = new OBitmap(9, 9, nullptr);
    black->m_fill_color = 0;
    black->Fill(nullptr);
    pair.AddFrame(black);
    pair.AddFrame(new OBitmap(9, 9, nullptr));
    std::unique_ptr<OClip> set(pair.CreateScaledSequence(9, 9, 1));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->m_frame_count, 1);
    const OBitmap* f = set->m_frames[0];
    ASSERT_EQ(f->GetWidth(), 12);
    for (int i = 0; i < 12 * 12; ++i)
        EXPECT_EQ(f->GetAlphaMask()[i], 255) << i % 12 << "," << i / 12;
}
