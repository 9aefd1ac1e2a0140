// One update of the aiming sight: the whole preview of a shot from the launcher to its landing
// cell, as the field runs it on every mouse move and on every tick.
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/grid/CGameNet.h"
#include "game/field/CSight.h"
#include "game/grid/CSimpleBall.h"
#include "game/store/CSrcStorage.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

OClip* GroupClip(int size, int groups)
{
    OClip* clip = new OClip(nullptr);
    for (int g = 0; g < groups; ++g) {
        OBitmap* b = new OBitmap(size, size);
        b->m_fill_color = 0x102030 * (g + 1);
        b->Fill(nullptr);
        clip->AddGroup()->AddFrame(b);
    }
    clip->SetFrame(0, 0);
    return clip;
}

// The data set's geometry: 12 x 12 cells of 46 pixels, the upper half of the grid filled.
struct Level {
    Level()
    {
        store.x = 12;
        store.y = 22;
        store.width = 12;
        store.height = 12;
        store.cell_size = 46;
        store.cell_size_v = 40;
        store.speed = 22;
        store.k_break = 1.2;
        store.k_catch = 0.8;
        store.sight_dist = 14;
        store.m_engine = &engine;
        store.m_colour_count = 6;
        store.m_ball_clips = new OClip*[6];
        for (int c = 0; c < 6; ++c)
            store.m_ball_clips[c] = GroupClip(46, 5);
        store.m_sight_dot_clip = GroupClip(8, 8);
        net = std::make_unique<CGameNet>(&store);
        SeedRand(1);
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 12; ++i)
                if (Rand() % 5 != 0) {
                    const int colour = Rand() % 6;
                    auto* ball = new CSimpleBall(colour, 0, new OClip(store.m_ball_clips[colour], 0), &store,
                                                 net.get());
                    engine.AddClip(ball->m_clp);
                    net->PutBall(ball, i, j);
                }
        launcher = std::make_unique<CSimpleBall>(2, 0, new OClip(store.m_ball_clips[2], 0), &store, net.get());
        launcher->m_clp->m_pos[0] = 12 + 6 * 46;  // on the launcher
        launcher->m_clp->m_pos[1] = 530;
        sight = std::make_unique<CSight>(store.m_sight_dot_clip, &store, net.get());
    }
    ~Level()
    {
        sight.reset();
        delete launcher->m_clp;
        launcher->m_clp = nullptr;
        net.reset();
        delete store.m_sight_dot_clip;
        store.m_sight_dot_clip = nullptr;
        store.m_engine = nullptr;
    }

    OEngine engine{nullptr, 0, 0, 800, 600};
    CSrcStorage store;
    std::unique_ptr<CGameNet> net;
    std::unique_ptr<CSimpleBall> launcher;
    std::unique_ptr<CSight> sight;
};

// Aims swept across the field, straight shots and shots off a wall.
void BM_SightUpdate(benchmark::State& state)
{
    Level level;
    int k = 0;
    for (auto _ : state) {
        const int x = 20 + (k * 37) % 560;
        const int y = state.range(0) ? 420 : 120;
        level.sight->Update(x, y, level.launcher.get());
        benchmark::DoNotOptimize(level.sight->PlacedDots());
        ++k;
    }
    state.SetLabel(state.range(0) ? "flat aims, most off a wall" : "steep aims");
}
BENCHMARK(BM_SightUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
