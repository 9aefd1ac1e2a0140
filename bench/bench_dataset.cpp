// The data set: loading every picture clip, scaling the start-up ball sprites, and the builder
// writing the whole set. Reads the data folder the build wrote (build*/data).
#include "engine/OClip.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kData = QV_BENCH_DATA_DIR;

std::vector<std::string> ClipFiles()
{
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(kData + "/clp", ec))
        if (e.is_regular_file() && e.path().extension() == ".clp")
            files.push_back(e.path().string());
    return files;
}

void BM_LoadEveryClip(benchmark::State& state)
{
    const std::vector<std::string> files = ClipFiles();
    if (files.empty()) {
        state.SkipWithError("no data set");
        return;
    }
    for (auto _ : state) {
        for (const std::string& f : files) {
            OClip clip(nullptr);
            if (!clip.LoadFromFile(f.c_str()))
                state.SkipWithError(("cannot load " + f).c_str());
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_LoadEveryClip)->Unit(benchmark::kMillisecond);

// The thirty ball pictures of the start-up set, loaded and scaled to their five sizes.
void BM_LoadAndScaleStartupBalls(benchmark::State& state)
{
    std::vector<std::string> files;
    for (int c = 0; c < 6; ++c)
        for (int v = 0; v < 5; ++v)
            files.push_back(kData + "/clp/b0/" + std::to_string(v) + std::to_string(c) + ".clp");
    for (auto _ : state) {
        for (const std::string& f : files) {
            OClip pair(nullptr);
            if (!pair.LoadFromFile(f.c_str())) {
                state.SkipWithError(("cannot load " + f).c_str());
                return;
            }
            std::unique_ptr<OClip> set(pair.CreateScaledSequence(14, 46, 8));
            benchmark::DoNotOptimize(set.get());
        }
    }
}
BENCHMARK(BM_LoadAndScaleStartupBalls)->Unit(benchmark::kMillisecond);

// The builder writing the whole data set into a fresh folder; with argument 1 it also writes the
// contact sheet.
void BM_BuildDataSet(benchmark::State& state)
{
    const fs::path builder = fs::path(kData).parent_path() / "qv_databuild";
    if (!fs::exists(builder)) {
        state.SkipWithError("no builder");
        return;
    }
    const fs::path out = fs::temp_directory_path() / ("qv_bench_build_" + std::to_string(::getpid()));
    std::string cmd = builder.string() + " " + out.string();
    if (state.range(0))
        cmd += " --preview " + (out.string() + "_sheet.bmp");
    cmd += " > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("the builder failed");
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
    fs::remove(out.string() + "_sheet.bmp");
}
BENCHMARK(BM_BuildDataSet)->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
