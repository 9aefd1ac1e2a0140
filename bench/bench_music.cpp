// The music worker on the real audio device (SDL's dummy driver unless another is chosen): how long
// taking a track and shutting down with a track playing take.
#include "engine/OMusic.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

const std::string kTrack = std::string(QV_BENCH_DATA_DIR) + "/music/lagoon.mid";

bool OpenDevice(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!PlatformAudio().Open(DefaultSoundFont())) {
        state.SkipWithError("no audio device");
        return false;
    }
    return true;
}

// False when the track does not start (no sound font, say).
bool WaitUntilPlaying()
{
    for (int waited = 0; waited < 5000; ++waited) {
        if (PlatformAudio().MidiStatus() == MidiState::Playing)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void BM_MusicAddTrack(benchmark::State& state)
{
    if (!OpenDevice(state))
        return;
    {
        OMusic music(PlatformAudio());
        int key = 0;
        for (auto _ : state)
            if (!music.AddTrack(key++, kTrack))
                state.SkipWithError("AddTrack failed");
    }
    PlatformAudio().Close();
}
BENCHMARK(BM_MusicAddTrack)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MusicShutDownWhilePlaying(benchmark::State& state)
{
    if (!OpenDevice(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        OMusic music(PlatformAudio());
        if (!music.AddTrack(0, kTrack)) {
            state.SkipWithError("AddTrack failed");
            break;
        }
        music.Play(0);
        if (!WaitUntilPlaying()) {
            state.SkipWithError("the track does not play");
            break;
        }
        state.ResumeTiming();
        music.ShutDown();
    }
    PlatformAudio().Close();
}
BENCHMARK(BM_MusicShutDownWhilePlaying)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
