// The music worker on the real audio device (SDL's dummy driver unless another is chosen): how long
// taking a track and shutting down with a track playing take. And what the synthesiser costs for
// each piece of the data set, as the program plays it.
#include "engine/OMusic.h"
#include "platform/AudioFolder.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlAudio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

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

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

size_t FileBytes(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<size_t>(size);
}

// One piece of the playlist from its start, rendered through the program's synthesiser into SDL's
// disk driver as fast as it goes: the processor time the whole process takes per second of music,
// in % of one core (the audio thread; the main thread only sleeps). Run it under
// `valgrind --tool=callgrind` for counts that do not depend on the machine's load.
void BM_MusicRenderPiece(benchmark::State& state)
{
    const std::vector<std::string> pieces = ListAudioFiles(std::string(QV_BENCH_DATA_DIR) + "/music", ".mid");
    const size_t index = static_cast<size_t>(state.range(0));
    if (index >= pieces.size()) {
        state.SkipWithError("no such piece");
        return;
    }
    state.SetLabel(pieces[index]);
    const int seconds = static_cast<int>(state.range(1));
    const std::string file = "/dev/shm/qv_bench_music_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    double cpu = 0, music = 0;
    for (auto _ : state) {
        SdlAudio audio;
        if (!audio.Open(DefaultSoundFont()) ||
            !audio.MidiOpen(std::string(QV_BENCH_DATA_DIR) + "/music/" + pieces[index])) {
            state.SkipWithError("no audio device or sound font");
            break;
        }
        const size_t bytes_per_second = static_cast<size_t>(audio.DeviceRate()) * 4;
        const size_t start = FileBytes(file);
        const double cpu0 = ProcessCpuSeconds();
        audio.MidiPlay();
        while (FileBytes(file) < start + seconds * bytes_per_second && audio.MidiStatus() == MidiState::Playing)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cpu += ProcessCpuSeconds() - cpu0;
        music += static_cast<double>(FileBytes(file) - start) / static_cast<double>(bytes_per_second);
        audio.Close();
    }
    std::filesystem::remove(file);
    state.counters["cpu_pct_of_core"] = music > 0 ? 100 * cpu / music : 0;
    state.counters["music_s"] = music;
}
BENCHMARK(BM_MusicRenderPiece)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {120}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
