// Every piece of the data set's playlist is heard: SDL's disk driver records what the mixer
// renders, as fast as it can, and each piece's stretch of the recording must carry sound.
#include "platform/AudioFolder.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/support/AudioFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

const std::string kData = QV_TEST_DATA_DIR;

size_t FileSize(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<size_t>(size);
}

// Root mean square of the 16-bit samples in [from, to) of the recording.
double Rms(const std::string& path, size_t from, size_t to)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(from & ~size_t(3)));
    std::vector<int16_t> samples((to - from) / 2);
    file.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    samples.resize(static_cast<size_t>(file.gcount() / 2));
    double sum = 0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace

TEST(MusicRender, EveryPieceOfThePlaylistIsHeard)
{
    ASSERT_FALSE(DefaultSoundFont().empty()) << "no General MIDI sound font installed";
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    const std::string recording = folder + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);  // no waiting for a clock: render as fast as possible
    SdlAudio audio;
    ASSERT_TRUE(audio.Open(DefaultSoundFont()));
    const size_t kBytesPerSecond = static_cast<size_t>(audio.DeviceRate()) * 4;  // 16-bit stereo
    const std::vector<std::string> pieces = ListAudioFiles(kData + "/music", ".mid");
    ASSERT_GE(pieces.size(), 3u);
    for (const std::string& name : pieces) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(audio.MidiOpen(kData + "/music/" + name));
        const size_t start = FileSize(recording);
        ASSERT_TRUE(audio.MidiPlay());
        // Four seconds of the piece; only a broken build waits a whole minute.
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (FileSize(recording) < start + 4 * kBytesPerSecond && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(audio.MidiStatus(), MidiState::Playing);
        audio.MidiClose();
        const size_t stop = FileSize(recording);
        ASSERT_GE(stop, start + 4 * kBytesPerSecond);
        // Past the first second, in case a piece opens with a rest; well above dither noise.
        EXPECT_GT(Rms(recording, start + kBytesPerSecond, start + 4 * kBytesPerSecond), 200.0);
    }
    // And silence once the track is closed.
    const size_t after = FileSize(recording);
    while (FileSize(recording) < after + 2 * kBytesPerSecond)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LT(Rms(recording, after + kBytesPerSecond, after + 2 * kBytesPerSecond), 1.0);
    audio.Close();
    std::filesystem::remove_all(folder);
}
