// One decision of the demo player: 84 simulated shots on a full 12 x 12 grid, headless.
#include "engine/OClip.h"
#include "engine/Random.h"
#include "game/field/CGameField.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSimpleBall.h"
#include "game/store/CSrcStorage.h"
#include "game/demo/CStepGameDemo.h"
#include "tests/support/SmallParameters.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void BM_DemoDecision(benchmark::State& state)
{
    SeedRand(3);
    CSrcStorage store;
    store.m_params_text = small_params::Text(3000);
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
    // A decision on a grid the player has not simulated shots on yet, as after every real shot:
    // the depth of one ball's clip changes nothing a shot does, but the player sees a new grid.
    OClip* marker = demo.m_net->GetBall(0, 0)->m_clp;
    for (auto _ : state) {
        marker->m_pos[2] = marker->m_pos[2] == 0 ? 1 : 0;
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
