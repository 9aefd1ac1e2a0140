// The game screen on the fake platform with the built data set (build*/data): one tick in
// mid-game with a full grid (update, dirty-rectangle redraw, present to the fake window), and
// the start-up from nothing to the first game frame with every resource the screen loads.
#include "engine/OScreenWindow.h"
#include "engine/Random.h"
#include "game/level/CGame.h"
#include "game/field/CGameField.h"
#include "game/grid/CGameNet.h"
#include "platform/fake/FakePlatform.h"
#include "screens/AGameWnd.h"
#include "screens/AMenuWnd.h"
#include "screens/AppPaths.h"
#include "screens/BattleField.h"
#include "screens/ScreenRegistry.h"
#include "screens/UiResources.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class BenchWindow : public OScreenWindow {
public:
    bool OnCreate() override { return true; }
};

// So many megabytes written outside the timed part before each tick, as the real program's
// sleep of a frame and the other programs leave the caches. None with 0.
class ColdCaches {
public:
    explicit ColdCaches(int64_t megabytes) : m_elsewhere(size_t(megabytes) << 20) {}
    void Before(benchmark::State& state)
    {
        if (m_elsewhere.empty())
            return;
        state.PauseTiming();
        std::memset(m_elsewhere.data(), ++m_round, m_elsewhere.size());
        benchmark::DoNotOptimize(m_elsewhere.data());
        state.ResumeTiming();
    }

private:
    std::vector<uint8_t> m_elsewhere;
    uint8_t m_round = 0;
};

// The fake platform, a window on it, the data set and a save folder of its own. With
// sdl_video the window is SDL's, on its dummy driver: the pixels go through the compare and
// the conversion into the window surface as on X.
struct Scene {
    explicit Scene(bool sdl_video = false)
    {
        if (sdl_video) {
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            SetPlatform({nullptr, &m_platform.events, &m_platform.clock, &m_platform.text,
                         &m_platform.clipboard, &m_platform.message_box, &m_platform.shell});
        }
        g_data_folder = FindDataFolder(ExecutablePath());
        std::string pattern = (std::filesystem::temp_directory_path() / "qv_bench_XXXXXX").string();
        m_home = ::mkdtemp(pattern.data());
        ::setenv("QV_HOME", m_home.c_str(), 1);
        m_window.SetFrameInterval(30);
        m_window.Create("bench", "OMainWindow", 800, 600, 0);
    }
    ~Scene() { std::filesystem::remove_all(m_home); }

    // Shared resources, the game screen built and shown, its first frame drawn.
    bool Start()
    {
        if (!LoadButtonClips() || !LoadDialogFrames() || !LoadBubbleFonts() || !LoadBallSprites())
            return false;
        m_field = std::make_unique<BattleField>(&m_window, 0, 0, 800, 600);
        m_field->Build();
        m_field->m_window_mode = false;
        m_field->m_redraw_mode = OEngine::kRedrawDirty;
        g_battle_field = m_field.get();
        m_field->Show(&g_current_screen);
        m_window.OnTimer(30);
        return m_field->m_game != nullptr;
    }
    void Stop()
    {
        g_current_screen = nullptr;
        m_field.reset();
        g_battle_field = nullptr;
        FreeBubbleFonts();
        FreeButtonClips();
        FreeDialogFrames();
        FreeBallSprites();
    }

    FakePlatform m_platform;
    BenchWindow m_window;
    std::unique_ptr<BattleField> m_field;
    std::string m_home;
};

void BM_StartUpToFirstGameFrame(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        if (!scene.Start()) {
            state.SkipWithError("the data set did not load");
            break;
        }
        state.PauseTiming();
        scene.Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstGameFrame)->Unit(benchmark::kMillisecond);

void BM_GameScreenTickFullGrid(benchmark::State& state)
{
    Scene scene;
    if (!scene.Start()) {
        state.SkipWithError("the data set did not load");
        return;
    }
    BattleField& field = *scene.m_field;
    // Past the level start, to the first ball on the launcher.
    for (int t = 0; t < 2000 && field.m_game->m_new_game; ++t)
        scene.m_window.OnTimer(30);
    SeedRand(7);
    CGameNet* net = field.m_game->m_net;
    const int width = field.m_params.width, height = field.m_params.height;
    // A full field: every cell down to three rows above the bottom.
    for (int j = 0; j < height - 3; ++j)
        for (int i = 0; i < width; ++i)
            if (!net->GetBall(i, j))
                net->PutBall(field.m_game->m_field->CreateBallByCode(Rand() % 6, true), i, j);
    int balls = 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            balls += net->GetBall(i, j) != nullptr;
    state.counters["balls"] = balls;
    for (int t = 0; t < 10; ++t)
        scene.m_window.OnTimer(30);
    for (auto _ : state)
        scene.m_window.OnTimer(30);
    scene.Stop();
}
BENCHMARK(BM_GameScreenTickFullGrid)->Unit(benchmark::kMicrosecond);

// The game screen at rest after the level start: the panel's and the field's own small
// animations only, as a player leaves it. The argument's megabytes are written elsewhere
// before each tick (0: none), as the real program's sleep of a frame leaves the caches.
void BM_GameScreenTickAtRest(benchmark::State& state)
{
    Scene scene;
    // The same level each run: the level's own seed, and the winks' draws after it.
    auto* const level_seed = g_level_seed;
    g_level_seed = [] { return 17u; };
    const bool started = scene.Start();
    g_level_seed = level_seed;
    if (!started) {
        state.SkipWithError("the data set did not load");
        return;
    }
    BattleField& field = *scene.m_field;
    for (int t = 0; t < 2000 && field.m_game->m_new_game; ++t)
        scene.m_window.OnTimer(30);
    for (int t = 0; t < 100; ++t)
        scene.m_window.OnTimer(30);
    state.counters["clips"] = static_cast<double>(field.m_clips.size());
    ColdCaches cold(state.range(0));
    for (auto _ : state) {
        cold.Before(state);
        scene.m_window.OnTimer(30);
    }
    scene.Stop();
}
// Fixed counts, for instruction counts under a profiler: the difference of the two is 300 ticks.
BENCHMARK(BM_GameScreenTickAtRest)->Arg(0)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameScreenTickAtRest)->Arg(0)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameScreenTickAtRest)->Arg(96)->Iterations(400)->Unit(benchmark::kMicrosecond);

// The demo at play: shots choosing, flying, bursting and falling, the sight and the panel.
void BM_GameScreenTickDemo(benchmark::State& state)
{
    Scene scene;
    if (!scene.Start()) {
        state.SkipWithError("the data set did not load");
        return;
    }
    // Every level seeded alike, so that runs play the same shots and their counts compare.
    unsigned int (*const clock_seed)() = g_level_seed;
    g_level_seed = [] { return 11u; };
    SeedRand(11);
    scene.m_field->StartDemo(true);
    // Straight to the screen, so that a profile of OnTimer holds only the measured ticks.
    for (int t = 0; t < 300; ++t)
        scene.m_field->Tick(30);
    for (auto _ : state)
        scene.m_window.OnTimer(30);
    scene.Stop();
    g_level_seed = clock_seed;
}
BENCHMARK(BM_GameScreenTickDemo)->Unit(benchmark::kMicrosecond);
// A fixed count, for instruction counts under a profiler: about six shots with their choosing.
BENCHMARK(BM_GameScreenTickDemo)->Iterations(600)->Unit(benchmark::kMicrosecond);

unsigned int ShootingSeed()
{
    return 21;
}

// A game in play as the processor benchmark shoots it: the mouse moves to the next of five
// points and clicks every 30 ticks (0.9 s), so the ticks hold flights, landings, bursts,
// falls, the score counter and the aim line. With cold_mb, that many megabytes are written
// elsewhere before each tick, as the real program's sleep of a frame leaves the caches.
void RunShooting(benchmark::State& state, int cold_mb)
{
    Scene scene;
    auto* old_seed = g_level_seed;
    g_level_seed = ShootingSeed;
    if (!scene.Start()) {
        g_level_seed = old_seed;
        state.SkipWithError("the data set did not load");
        return;
    }
    BattleField& field = *scene.m_field;
    for (int t = 0; t < 2000 && field.m_game->m_new_game; ++t)
        scene.m_window.OnTimer(30);
    SeedRand(21);
    static constexpr int kAimX[] = {150, 300, 450, 220, 380};
    ColdCaches cold(cold_mb);
    int64_t tick = 0;
    for (auto _ : state) {
        cold.Before(state);
        if (tick % 30 == 0) {
            const int x = kAimX[(tick / 30) % 5];
            scene.m_platform.video.m_cursor_x = x;
            scene.m_platform.video.m_cursor_y = 250;
            scene.m_window.OnMouseMove(x, 250);
            scene.m_window.OnLButtonDown(x, 250);
            scene.m_window.OnLButtonUp(x, 250);
        }
        scene.m_window.OnTimer(30);
        ++tick;
    }
    state.counters["score"] = g_counter_score;
    scene.Stop();
    g_level_seed = old_seed;
}

void BM_GameScreenShooting(benchmark::State& state)
{
    RunShooting(state, 0);
}
// Fixed counts, for instruction counts under a profiler: the difference is 600 ticks, 20 shots.
BENCHMARK(BM_GameScreenShooting)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameScreenShooting)->Iterations(900)->Unit(benchmark::kMicrosecond);

void BM_GameScreenShootingCold(benchmark::State& state)
{
    RunShooting(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GameScreenShootingCold)->Arg(96)->Iterations(900)->Unit(benchmark::kMicrosecond);

// The menu over the game screen with its rising balls, once they fill the screen: seeded, and
// ticked straight on the screen, so that a profile of OnTimer holds only the measured ticks.
struct MenuScene : Scene {
    explicit MenuScene(bool sdl_video = false) : Scene(sdl_video) {}
    bool StartMenu()
    {
        if (!Start())
            return false;
        SeedRand(13);
        m_menu = std::make_unique<AMenuWnd>(&m_window, 0, 0, 800, 600);
        m_menu->m_redraw_mode = OEngine::kRedrawDirty;
        m_menu->Build();
        m_menu->Show(&g_current_screen);
        for (int t = 0; t < 300; ++t)
            m_menu->Tick(30);
        return true;
    }
    void StopMenu()
    {
        m_menu->Close(0);
        Stop();
        m_menu.reset();
    }

    std::unique_ptr<AMenuWnd> m_menu;
};

// The argument is 1 for SDL's window surface, 0 for the fake window.
void BM_MenuTickRisingBalls(benchmark::State& state)
{
    MenuScene scene(state.range(0) != 0);
    if (!scene.StartMenu()) {
        state.SkipWithError("the data set did not load");
        return;
    }
    state.counters["balls"] = static_cast<double>(scene.m_menu->m_balls.size());
    for (auto _ : state)
        scene.m_window.OnTimer(30);
    scene.StopMenu();
}
BENCHMARK(BM_MenuTickRisingBalls)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Fixed counts, for instruction counts under a profiler: the difference of the two is 200 ticks.
BENCHMARK(BM_MenuTickRisingBalls)->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuTickRisingBalls)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The same with the processor's caches emptied between ticks by writing the second
// argument's megabytes elsewhere, as the real program's sleep of a frame and the other
// programs leave them: the pixels of a piece are fetched from far away, and the order of the
// work counts.
void BM_MenuTickRisingBallsCold(benchmark::State& state)
{
    MenuScene scene(state.range(0) != 0);
    if (!scene.StartMenu()) {
        state.SkipWithError("the data set did not load");
        return;
    }
    ColdCaches cold(state.range(1));
    for (auto _ : state) {
        cold.Before(state);
        scene.m_window.OnTimer(30);
    }
    scene.StopMenu();
}
BENCHMARK(BM_MenuTickRisingBallsCold)
    ->Args({0, 4})
    ->Args({0, 96})
    ->Args({1, 4})
    ->Args({1, 96})
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
