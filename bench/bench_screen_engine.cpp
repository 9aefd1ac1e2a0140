// An 800x600 screen with moving clips (200, or 50 as on the menu): one tick with
// dirty-rectangle redraw and one with a full redraw, both copied to a window image in memory.
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "engine/OWindow.h"
#include "platform/fake/FakePlatform.h"

#include <benchmark/benchmark.h>

namespace {

// Ticks its screen from inside the window's dispatch, as the frame loop does, so that the
// window image is presented once per tick and not after every copied rectangle.
class BenchWindow : public OWindow {
public:
    bool OnCreate() override { return true; }
    void OnPaint() override
    {
        if (m_screen)
            m_screen->Tick(30);
    }
    void Frame()
    {
        PlatformEvent e;
        e.type = PlatformEventType::kPaint;
        HandleEvent(e);
    }
    OEngine* m_screen = nullptr;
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

void Populate(OEngine& screen, int count)
{
    SeedRand(5);
    for (int i = 0; i < count; ++i) {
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
    FakePlatform platform;  // the window image is memory; copying to it is part of the measure
    BenchWindow window;
    window.SetFrameInterval(30);
    window.Create("bench", "OBench", 800, 600, 0);
    OEngine screen(&window, 0, 0, 800, 600);
    screen.m_redraw_mode = mode;
    Populate(screen, static_cast<int>(state.range(0)));
    OEngine* slot = nullptr;
    screen.Show(&slot);
    window.m_screen = &screen;
    for (auto _ : state) {
        window.Frame();
        Bounce(screen);
    }
}

void BM_TickDirtyRectangles(benchmark::State& state)
{
    RunTicks(state, OEngine::kRedrawDirty);
}

void BM_TickFullRedraw(benchmark::State& state)
{
    RunTicks(state, OEngine::kRedrawAll);
}

}  // namespace

BENCHMARK(BM_TickDirtyRectangles)->Arg(200)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickFullRedraw)->Arg(200)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
