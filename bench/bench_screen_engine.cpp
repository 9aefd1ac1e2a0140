// An 800x600 screen with 200 moving clips: one tick with dirty-rectangle redraw and one
// with a full redraw, both copied to a window image in memory.
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "engine/OWindow.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A window image in memory, so that the copy to the window is part of the measure.
class MemoryVideo : public IVideo
{
public:
    bool OpenWindow(const char*, int width, int height) override
    {
        m_width = width;
        m_height = height;
        m_image.assign(static_cast<size_t>(width) * height * 3, 0);
        return m_open = true;
    }
    void CloseWindow() override { m_open = false; }
    bool HasWindow() const override { return m_open; }
    void ShowWindow() override {}
    void MinimizeWindow() override {}
    void RestoreWindow() override {}
    void SetWindowRect(int, int, int, int) override {}
    bool SetFullScreen(bool) override { return true; }
    bool GetCursorPos(int* x, int* y) override
    {
        *x = *y = 0;
        return true;
    }
    void GetScreenSize(int* width, int* height) override
    {
        *width = 800;
        *height = 600;
    }
    bool HasFocus() override { return true; }
    void Blit(const uint8_t* top_row, int row_step, int width, int height, int x, int y) override
    {
        for (int r = 0; r < height; ++r) {
            if (y + r < 0 || y + r >= m_height || x < 0 || x + width > m_width)
                continue;
            std::memcpy(&m_image[(static_cast<size_t>(y + r) * m_width + x) * 3],
                        top_row + static_cast<std::ptrdiff_t>(r) * row_step, static_cast<size_t>(width) * 3);
        }
    }
    void Present() override {}

    bool m_open = false;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_image;
};

class BenchWindow : public OWindow
{
public:
    bool OnCreate() override { return true; }
};

OClip* SolidClip(int width, int height, int color)
{
    // A keyed border around a solid body, as the game's sprites have.
    OBitmap* b = new OBitmap(width, height);
    b->m_fill_color = 0xFF00FF;
    b->Fill(nullptr);
    b->m_fill_color = color;
    RECT body{3, 3, width - 3, height - 3};
    b->Fill(&body);
    b->SetColorKey(0xFF00FF);
    OClip* clip = new OClip(nullptr);
    clip->AddFrame(b);
    return clip;
}

void Populate(OEngine& screen)
{
    SeedRand(5);
    for (int i = 0; i < 200; ++i) {
        OClip* c = SolidClip(24 + Rand() % 16, 24 + Rand() % 16, Rand() * 0x101 & 0xFFFFFF);
        c->m_pos[0] = Rand() % 760;
        c->m_pos[1] = Rand() % 560;
        c->m_vel[0] = (Rand() % 41 - 20) / 10.0;
        c->m_vel[1] = (Rand() % 41 - 20) / 10.0;
        screen.AddClip(c);
    }
}

// Keeps the clips inside the screen so that the scene stays the same over time.
void Bounce(OEngine& screen)
{
    for (OClip* c : screen.m_clips) {
        if (c->m_pos[0] < 0 || c->m_pos[0] > 760)
            c->m_vel[0] = -c->m_vel[0];
        if (c->m_pos[1] < 0 || c->m_pos[1] > 560)
            c->m_vel[1] = -c->m_vel[1];
    }
}

void RunTicks(benchmark::State& state, int mode)
{
    MemoryVideo video;
    PlatformServices services;
    services.video = &video;
    SetPlatform(services);
    BenchWindow window;
    window.SetFrameInterval(30);
    window.Create("bench", "OBench", 800, 600, 0);
    OEngine screen(&window, 0, 0, 800, 600);
    screen.m_redraw_mode = mode;
    Populate(screen);
    OEngine* slot = nullptr;
    screen.Show(&slot);
    for (auto _ : state) {
        screen.Tick(30);
        Bounce(screen);
    }
    screen.RemoveAll(true);
    ResetPlatform();
}

void BM_TickDirtyRectangles(benchmark::State& state)
{
    RunTicks(state, 3);
}

void BM_TickFullRedraw(benchmark::State& state)
{
    RunTicks(state, 1);
}

} // namespace

BENCHMARK(BM_TickDirtyRectangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickFullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
