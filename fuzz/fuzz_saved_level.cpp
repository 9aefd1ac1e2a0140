// Feeds arbitrary text to a level's loader: a text is either refused whole, leaving the fresh
// level, or restored and then played for a few ticks and saved again -- never a crash, a hang or
// a leak.
#include "engine/OConfig.h"
#include "engine/Random.h"
#include "game/store/CSrcStorage.h"
#include "game/level/CStepGame.h"
#include "game/store/SavedLevelCheck.h"
#include "tests/support/SmallParameters.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string params = small_params::Text(300);
    SeedRand(1);
    CSrcStorage store;
    store.m_params_text = params;
    store.m_colour_count = 6;
    CStepGame game(nullptr, &store, "easy", false);

    OConfig saved;
    saved.LoadFromString(std::string(reinterpret_cast<const char*>(data), size));
    std::string why;
    if (!game.Load(&saved, &why)) {
        if (why.empty())
            std::abort();
        return 0;
    }
    for (int t = 0; t < 60 && !game.m_is_over; ++t) {
        game.Update(30);
        if (t % 20 == 0)
            game.OnClick(100 + t * 7, 200);
    }
    OConfig again;
    game.Save(&again);
    return 0;
}
