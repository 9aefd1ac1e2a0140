// The WAV loader against any bytes: checking, loading under an id, playing on both voices and
// reading the samples back must never read outside the image.
#include "engine/OSound.h"
#include "engine/OSoundData.h"
#include "engine/WavFile.h"
#include "platform/fake/FakeAudio.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WavFormat format;
    const bool valid = ParseWav(data, size, &format, nullptr);

    static FakeAudio fake;
    OSound sound(fake);
    std::vector<unsigned char> image(data, data + size);
    const bool loaded = sound.LoadFromImage(1, "fuzz", image);
    if (loaded != valid)
        __builtin_trap();
    sound.Play(1, false);
    sound.SetMode(nullptr, 1);
    sound.SetVolume(static_cast<int>(size % 65536));
    sound.Play(1, true);

    OSoundData reader(fake);
    if (reader.MapFile(std::make_shared<const std::vector<unsigned char>>(std::move(image)))) {
        unsigned char buf[333];
        unsigned long long total = 0;
        while (unsigned int n = reader.Read(buf, sizeof(buf)))
            total += n;
        if (total != format.data_size)
            __builtin_trap();
    }
    return 0;
}
