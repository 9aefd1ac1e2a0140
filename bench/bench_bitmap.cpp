// The common bitmap operations at the sizes the screens use.
#include <benchmark/benchmark.h>

#include "engine/OBitmap.h"
#include "engine/TextStyle.h"

namespace {

// Gives each pixel a value from its position, so neighbours differ: (2, 1) gets 2 * 7 + 13 = 27.
// At 800x600 the largest sum is 13380, so the mask cuts nothing off.
void Pattern(OBitmap* b)
{
    for (int y = 0; y < b->GetHeight(); ++y)
        for (int x = 0; x < b->GetWidth(); ++x)
            b->SetPixel(x, y, (x * 7 + y * 13) & 0xFFFFFF);
}

// The caller owns the returned bitmap and must delete it.
OBitmap* Sprite(int size, bool mask)
{
    auto* s = new OBitmap(size, size);
    Pattern(s);
    if (mask) {
        uint8_t* m = s->AllocAlphaMask();
        // 37 shares no factor with 256, so the values run through all 256 mask levels before
        // repeating (i = 7 gives 259 & 255 = 3), mixing both ends of the range with everything
        // between.
        for (int i = 0; i < size * size; ++i)
            m[i] = uint8_t((i * 37) & 0xFF);
    }
    return s;
}

void BM_Fill800x600(benchmark::State& state)
{
    OBitmap b(800, 600);
    for (auto _ : state) {
        // Flips the lowest bit of each colour byte, so no fill writes the colour already there.
        b.m_fill_color ^= 0x010101;
        b.Fill();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Fill800x600);

void BM_DrawOpaque800x600(benchmark::State& state)
{
    OBitmap target(800, 600), source(800, 600);
    Pattern(&source);
    for (auto _ : state) {
        target.Draw(&source, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawOpaque800x600);

void BM_DrawColourKey(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    OBitmap target(800, 600);
    OBitmap* s = Sprite(size, false);
    s->SetColorKey(-1);
    for (auto _ : state) {
        // At size 600 the sprite reaches row 700 of a 600-row target, so its last 100 rows fall
        // outside; the 46 one fits whole.
        target.Draw(s, 100, 100);
        benchmark::ClobberMemory();
    }
    delete s;
}
BENCHMARK(BM_DrawColourKey)->Arg(46)->Arg(600);

void BM_DrawBlend(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    OBitmap target(800, 600);
    OBitmap* s = Sprite(size, false);
    s->m_alpha = 128;
    for (auto _ : state) {
        // Drawn from row 0, so that even the 600 sprite lies wholly inside the target (columns 100
        // to 699).
        target.Draw(s, 100, 0);
        benchmark::ClobberMemory();
    }
    delete s;
}
BENCHMARK(BM_DrawBlend)->Arg(46)->Arg(600);

void BM_DrawMask(benchmark::State& state)
{
    OBitmap target(800, 600);
    OBitmap* s = Sprite(46, true);
    for (auto _ : state) {
        target.Draw(s, 100, 100);
        benchmark::ClobberMemory();
    }
    delete s;
}
BENCHMARK(BM_DrawMask);

void BM_DrawSubpixel(benchmark::State& state)
{
    OBitmap target(800, 600);
    OBitmap* s = Sprite(46, true);
    for (auto _ : state) {
        // Both coordinates have a fraction, so neither axis falls on whole pixels.
        target.DrawSubpixel(s, 100.37, 100.81);
        benchmark::ClobberMemory();
    }
    delete s;
}
BENCHMARK(BM_DrawSubpixel);

void BM_BuildAlphaMask(benchmark::State& state)
{
    OBitmap white(46, 46);
    OBitmap black(46, 46);
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled outside the timed part, so each call starts from the same pixels whatever the
        // previous one left in them.
        Pattern(&black);
        state.ResumeTiming();
        black.BuildAlphaMask(&white);
    }
}
BENCHMARK(BM_BuildAlphaMask);

void BM_Smooth(benchmark::State& state)
{
    OBitmap source(47, 47);
    Pattern(&source);
    // Kept across iterations: only the first call meets a newly constructed target.
    OBitmap target;
    for (auto _ : state)
        target.Smooth(&source);
}
BENCHMARK(BM_Smooth);

void BM_TextOut(benchmark::State& state)
{
    OBitmap b(400, 40);
    // The style is a global shared by the text calls; resetting it keeps the result independent of
    // what ran before.
    g_text_style = TextStyle();
    for (auto _ : state)
        b.TextOut("Hello, World", 2, 2);
}
BENCHMARK(BM_TextOut);

void BM_GetTextExtent(benchmark::State& state)
{
    OBitmap b(4, 4);
    g_text_style = TextStyle();
    int w, h;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.GetTextExtent("Hello, World", &w, &h));
}
BENCHMARK(BM_GetTextExtent);

}  // namespace

BENCHMARK_MAIN();
