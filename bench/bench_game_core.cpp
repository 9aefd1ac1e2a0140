// One game tick, headless: a level-sized grid (12 x 12, three quarters full) with a shot in
// flight and a burst animating, stepped in the level's order (flight, burst, fall) and moved
// by a windowless screen. The budget is far below the 30 ms frame: well under 0.2 ms.
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSimpleBall.h"
#include "game/store/CSrcStorage.h"
#include "game/shot/ExplodeControl.h"
#include "game/shot/FallControl.h"
#include "game/shot/FlyControl.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const char* const kParams = R"(
x = 12
y = 22
width = 12
height = 12
speed = 22
cell_size = 46
k_break = 1.2
k_catch = 0.8
cell_size_v = 40
explode_time = 16
gravity_vector = 0.35
explode_min = 1
explode_max = 4
m_fall_speed_min = 5
m_fall_speed_max = 11
m_fall_dist_min = 40
m_fall_dist_max = 140
)";

OClip* Solid(int size, int frames, int groups)
{
    OClip* clip = new OClip(nullptr);
    for (int g = 0; g < groups; ++g) {
        OClip* target = groups > 1 ? clip->AddGroup() : clip;
        for (int f = 0; f < frames; ++f) {
            OBitmap* b = new OBitmap(size, size);
            b->m_fill_color = 0x203040 * (f + 1);
            b->Fill(nullptr);
            target->AddFrame(b);
        }
    }
    clip->SetFrame(0, 0);
    return clip;
}

struct Level {
    Level()
    {
        store.m_params_text = kParams;
        store.ReadParameters("easy", &screen);
        store.m_colour_count = kBallColours;
        store.m_ball_clips = new OClip*[kBallColours];
        for (int c = 0; c < kBallColours; ++c) {
            store.m_ball_clips[c] = Solid(46, 1, 5);
            store.m_splinter_clips[c] = Solid(10, 6, 1);
        }
        net = std::make_unique<CGameNet>(&store);
        fall = std::make_unique<FallControl>(&store, net.get());
        explode = std::make_unique<ExplodeControl>(&store, net.get(), fall.get());
        fly = std::make_unique<FlyControl>(&store, net.get(), explode.get());
        // Nine rows of mixed colours, no three of a colour together.
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < store.width; ++i)
                Put((i + 2 * j) % 3 + 3 * ((j / 2) % 2), i, j);
    }
    ~Level()
    {
        fly.reset();
        explode.reset();
        fall.reset();
        net.reset();
        for (OClip*& s : store.m_splinter_clips) {
            delete s;
            s = nullptr;
        }
        screen.RemoveAll(true);
    }
    CBall* Make(int colour)
    {
        CBall* ball = new CSimpleBall(colour, 0, new OClip(store.m_ball_clips[colour], 0), &store, net.get());
        screen.AddClip(ball->m_clp);
        return ball;
    }
    void Put(int colour, int i, int j)
    {
        if (net->IsEmpty(i, j))
            net->PutBall(Make(colour), i, j);
    }
    // A group of three at the right of row 9 bursts while the shot flies up the middle.
    void StartBurst()
    {
        for (int i = 9; i < 12; ++i)
            Put(2, i, 9);
        explode->ExplodeGroup(net->GetBall(11, 9), 11, 9);
    }
    void Launch()
    {
        CBall* ball = Make(5);
        ball->m_clp->m_pos[0] = 12 + 6 * 46;
        ball->m_clp->m_pos[1] = 530;
        ball->m_clp->m_vel[0] = -3;
        ball->m_clp->m_vel[1] = -21.8;
        fly->Launch(ball);
    }
    void Tick()
    {
        fly->Update(30);
        explode->Update(30);
        fall->Update(30);
        screen.Tick(30);
    }

    OEngine screen{nullptr, 0, 0, 800, 600};
    CSrcStorage store;
    std::unique_ptr<CGameNet> net;
    std::unique_ptr<FallControl> fall;
    std::unique_ptr<ExplodeControl> explode;
    std::unique_ptr<FlyControl> fly;
};

void BM_GameTickFlightAndBurst(benchmark::State& state)
{
    SeedRand(1);
    Level level;
    for (auto _ : state) {
        state.PauseTiming();
        if (level.fly->m_status != FlyControl::kFlying) {
            // Keep the grid level-sized: take the landed shot out again.
            for (int i = 0; i < level.store.width; ++i)
                for (int j = 9; j < level.store.height; ++j)
                    if (CBall* b = level.net->GetBall(i, j)) {
                        level.net->RemoveBall(i, j);
                        CBall::DeleteWithClip(b);
                    }
            level.Launch();
        }
        if (level.explode->m_status != ExplodeControl::kBursting)
            level.StartBurst();
        state.ResumeTiming();
        level.Tick();
    }
}
BENCHMARK(BM_GameTickFlightAndBurst)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
