// One decision of the demo player: 84 simulated shots on a full 12 x 12 grid, headless.
#include "engine/OClip.h"
#include "engine/Random.h"
#include "game/CGameField.h"
#include "game/CGameNet.h"
#include "game/CSimpleBall.h"
#include "game/CSrcStorage.h"
#include "game/CStepGameDemo.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::string Params()
{
    std::string t =
        "x=12\ny=20\nwidth=12\nheight=12\nspeed=22\ncell_size=46\nk_break=1.2\nk_catch=0.8\n"
        "cell_size_v=40\nm_k_speed_min=0.6\nm_k_speed_max=1.6\nsight_dist=14\nm_fall_speed_min=5\n"
        "m_fall_speed_max=11\nm_fall_dist_min=40\nm_fall_dist_max=140\nexplode_time=16\n"
        "gravity_vector=0.35\nadding_speed=5\nskip_before_adding_n=2\nexplode_min=1\nexplode_max=4\n"
        "m_timer_before_animation=3000\nm_probability_animation=50\nm_fusing_time=3000\n"
        "m_horisont_vel=1.6\nm_vertical_vel=6.5\nm_gravity=0.5\nrand=0\n";
    t += "easy = {\n bonus=[6 7 8 9 10 12]\n field_bonus=[5 5 5 6 6 6]\n";
    for (int k = 1; k <= 14; ++k) {
        const std::string w = (k == 9 || k == 11 || k == 12 || k == 14) ? "[0 0 0 0 0 0]" : "[5 5 5 5 5 5]";
        t += " bonus" + std::to_string(k) + "=" + w + "\n";
        t += " field_bonus" + std::to_string(k) + "=" + w + "\n";
    }
    t += " AddRows=[1 1 1 1 1 1]\n waves=[5 5 5 5 5 5]\n m_faces_step=[10 8 6 4]\n face_prob=15\n"
         " bonus1_steps=8\n bonus7_steps=5\n bonus8_steps=3\n m_pause_before_move=5415\n"
         " m_water_count_step=2\n m_time_on_step=9000\n}\n";
    return t;
}

void BM_DemoDecision(benchmark::State& state)
{
    SeedRand(3);
    CSrcStorage store;
    store.m_params_text = Params();
    store.m_colour_count = 6;
    CStepGameDemo demo(nullptr, &store, "easy", false);
    // Past the level start, to the first ball on the launcher.
    for (int t = 0; t < 2000 && !demo.m_thinking; ++t)
        demo.Update(30);
    // Fill the grid down to row 9 (a full field, three rows above the bottom).
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 12; ++i)
            if (!demo.m_net->GetBall(i, j)) {
                const int colour = Rand() % 6;
                demo.m_net->PutBall(new CSimpleBall(colour, 0, new OClip(), &store, demo.m_net), i, j);
            }
    for (auto _ : state) {
        demo.m_scan_x = CStepGameDemo::kFirstX;
        demo.m_candidates.clear();
        while (demo.m_scan_x < CStepGameDemo::kEndX) {
            demo.m_candidates.emplace_back(demo.m_scan_x, demo.Simulate(demo.m_scan_x));
            demo.m_scan_x += CStepGameDemo::kStepX;
        }
        benchmark::DoNotOptimize(demo.m_candidates.data());
    }
}
BENCHMARK(BM_DemoDecision)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
