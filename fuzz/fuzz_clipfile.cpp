// Feeds arbitrary bytes to the clip file loader: it must fail or succeed cleanly, never crash,
// overrun or leak.
#include "engine/OClip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OClip clip;
    if (clip.LoadFromMemory(data, size)) {
        // Exercise what a screen does with a loaded clip.
        for (int i = 0; i < 4; ++i)
            clip.Update(100);
        OClip copy(&clip, 0);
        copy.SetFrame(1, 1);
    }
    return 0;
}
