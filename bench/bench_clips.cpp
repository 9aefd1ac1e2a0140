// Loading a clip file with an enciphered JPEG picture, and building one scaled ball set.
#include "DataKeys.h"
#include "engine/ClipFile.h"
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OClipWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Returns tightly packed rows, three bytes a pixel: with w = 40, pixel (2, 1) starts at (40 + 2) *
// 3 = 126. The size_t casts make the products be computed in the wider type.
std::vector<uint8_t> Picture(int w, int h)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
            // The waves stay between 28 and 228, so the casts to a byte never wrap. The third
            // channel's x ^ y pattern adds sharp steps beside these smooth ones.
            p[0] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.02));
            p[1] = static_cast<uint8_t>(128 + 100 * std::cos(y * 0.03));
            p[2] = static_cast<uint8_t>((x ^ y) & 255);
        }
    return px;
}

// A clip file holding one 800x600 picture, like a screen background.
std::vector<uint8_t> JpegClipFile()
{
    OClipWriter w;
    // The temporary picture lives until the end of this statement, so its pointer is valid for the
    // whole call but not after it.
    w.AddJpegPixels(800, 600, Picture(800, 600).data(), 85, nullptr);
    std::vector<uint8_t> file;
    w.Build(&file, nullptr);
    return file;
}

void BM_LoadClipWithJpeg(benchmark::State& state)
{
    const std::vector<uint8_t> file = JpegClipFile();
    for (auto _ : state) {
        // A new clip each time, so its construction and destruction are timed along with the load.
        OClip clip;
        benchmark::DoNotOptimize(clip.LoadFromMemory(file.data(), file.size()));
    }
    // Throughput counts the bytes of the built file, not those of the decoded picture.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_LoadClipWithJpeg)->Unit(benchmark::kMillisecond);

// The checking pass alone (deciphering included), without decoding.
void BM_ParseClipWithJpeg(benchmark::State& state)
{
    const std::vector<uint8_t> file = JpegClipFile();
    for (auto _ : state) {
        ClipFileImage image;
        benchmark::DoNotOptimize(ParseClipFile(file.data(), file.size(), QV_KEY_CLIP, &image, nullptr));
    }
}
BENCHMARK(BM_ParseClipWithJpeg)->Unit(benchmark::kMillisecond);

void BM_LoadClipRawFrames(benchmark::State& state)
{
    // A 44-glyph font: raw frames in one atlas.
    OClipWriter w;
    const std::vector<uint8_t> px = Picture(40, 48);
    const int s = w.AddSequence();
    // Each pass adds the same 40 * 48 * 3 = 5760 bytes as a bitmap of its own, and the frame
    // refers to it by the index AddRawBitmap returned.
    for (int i = 0; i < 44; ++i)
        w.AddFrame(s, {0, 0, w.AddRawBitmap(40, 48, px.data(), nullptr), -1, 0, 0, 0});
    std::vector<uint8_t> file;
    w.Build(&file, nullptr);
    for (auto _ : state) {
        OClip clip;
        benchmark::DoNotOptimize(clip.LoadFromMemory(file.data(), file.size()));
    }
}
BENCHMARK(BM_LoadClipRawFrames)->Unit(benchmark::kMicrosecond);

void BM_ScaledBallSet(benchmark::State& state)
{
    OClip pair;
    // The same ball is drawn twice, over 0 for the first frame and over 255 for the second, so the
    // two differ only where the ball does not fully cover.
    for (int over : {0x000000, 0xFFFFFF}) {
        OBitmap* b = new OBitmap(46, 46, nullptr);
        for (int y = 0; y < 46; ++y)
            for (int x = 0; x < 46; ++x) {
                const double d = std::hypot(x - 22.5, y - 22.5);
                // Coverage is full within 20 pixels of the centre, falls evenly to nothing at 23,
                // and is zero beyond. At d = 21.5 it is 0.5, so c is 100 in the first frame and
                // 227 in the second.
                const double a = d < 20 ? 1.0 : d < 23 ? (23 - d) / 3 : 0.0;
                const int c = static_cast<int>(200 * a + (over & 255) * (1 - a));
                b->SetPixel(x, y, c << 16 | (c / 2) << 8 | c / 3);
            }
        pair.AddFrame(b);
    }
    for (auto _ : state) {
        // The caller owns the returned set; freeing it at the end of each pass is part of the
        // measured time, while the source pair is reused.
        std::unique_ptr<OClip> set(pair.CreateScaledSequence(14, 46, 8));
        benchmark::DoNotOptimize(set.get());
    }
}
BENCHMARK(BM_ScaledBallSet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
