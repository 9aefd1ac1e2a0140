// A full 800x600 blit to the window on the real SDL layer. With --idle-seconds=N it instead
// runs an idle window ticking every 30 ms for N seconds and reports its processor use
// (bench/idle_cpu.sh).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/OBitmap.h"
#include "engine/OWindow.h"
#include "platform/Platform.h"

namespace {

class BenchWindow : public OWindow {
public:
    bool OnCreate() override { return true; }
    void OnTimer(int) override
    {
        ++m_ticks;
        if (m_stop_after_ms > 0 &&
            std::chrono::steady_clock::now() - m_start >= std::chrono::milliseconds(m_stop_after_ms)) {
            m_close_allowed = true;
            Close();
        }
    }
    long m_ticks = 0;
    long m_stop_after_ms = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

void BM_BlitToWindow800x600(benchmark::State& state)
{
    BenchWindow w;
    if (!w.Create("bench", "bench", 800, 600, 1)) {
        state.SkipWithError("no window");
        return;
    }
    w.Show();
    OBitmap b(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            b.SetPixel(x, y, x * 300 + y);
    for (auto _ : state)
        w.BlitToWindow(&b, 0, 0);
}
BENCHMARK(BM_BlitToWindow800x600)->Unit(benchmark::kMicrosecond);

// The two halves of the above: copying the picture into the window image (what each blit
// inside a frame costs) and showing the image (once per frame).
void BM_WindowImageUpdate800x600(benchmark::State& state)
{
    BenchWindow w;
    if (!w.Create("bench", "bench", 800, 600, 1)) {
        state.SkipWithError("no window");
        return;
    }
    OBitmap b(800, 600);
    IVideo* video = Platform().video;
    for (auto _ : state)
        video->Blit(b.GetRow(0), -b.GetStride(), 800, 600, 0, 0);
}
BENCHMARK(BM_WindowImageUpdate800x600)->Unit(benchmark::kMicrosecond);

void BM_Present800x600(benchmark::State& state)
{
    BenchWindow w;
    if (!w.Create("bench", "bench", 800, 600, 1)) {
        state.SkipWithError("no window");
        return;
    }
    w.Show();
    OBitmap b(800, 600);
    IVideo* video = Platform().video;
    for (auto _ : state) {
        state.PauseTiming();
        video->Blit(b.GetRow(0), -b.GetStride(), 800, 600, 0, 0);
        state.ResumeTiming();
        video->Present();
    }
}
BENCHMARK(BM_Present800x600)->Unit(benchmark::kMicrosecond);

double CpuSeconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int RunIdle(double seconds)
{
    BenchWindow w;
    w.SetFrameInterval(30);
    if (!w.Create("idle", "idle", 800, 600, 1))
        return 2;
    w.Show();
    w.m_stop_after_ms = static_cast<long>(seconds * 1000);
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    w.m_start = t0;
    w.Run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    std::printf("idle window: %.2f s, %ld ticks (%.1f ms apart), %.3f s of processor: %.2f%% of one core\n",
                wall, w.m_ticks, wall * 1000 / (w.m_ticks ? w.m_ticks : 1), cpu, 100 * cpu / wall);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle-seconds=", 15) == 0)
            return RunIdle(std::atof(argv[i] + 15));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
