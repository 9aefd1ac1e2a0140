// Feeds arbitrary text to the saved-level check: it must never crash, and every refusal names
// its reason.
#include "engine/OConfig.h"
#include "game/SavedLevelCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    SavedLevelShape shape;
    shape.width = 12;
    shape.height = 12;
    shape.colour_count = 6;
    shape.x = 12;
    shape.y = 20;
    shape.cell_size = 46;

    OConfig cfg;
    cfg.LoadFromString(text);
    std::string why;
    if (!CheckSavedLevel(cfg, shape, &why) && why.empty())
        std::abort();
    return 0;
}
