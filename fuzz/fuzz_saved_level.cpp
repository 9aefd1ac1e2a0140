// Feeds arbitrary text to a level's loader: a text is either refused whole, leaving the fresh
// level, or restored and then played for a few ticks and saved again -- never a crash, a hang or
// a leak.
#include "engine/OConfig.h"
#include "engine/Random.h"
#include "game/CSrcStorage.h"
#include "game/CStepGame.h"
#include "game/SavedLevelCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Params()
{
    std::string t =
        "x=12\ny=20\nwidth=12\nheight=12\nspeed=22\ncell_size=46\nk_break=1.2\nk_catch=0.8\n"
        "cell_size_v=40\nm_k_speed_min=0.6\nm_k_speed_max=1.6\nsight_dist=14\nm_fall_speed_min=5\n"
        "m_fall_speed_max=11\nm_fall_dist_min=40\nm_fall_dist_max=140\nexplode_time=16\n"
        "gravity_vector=0.35\nadding_speed=5\nskip_before_adding_n=2\nexplode_min=1\nexplode_max=4\n"
        "m_timer_before_animation=3000\nm_probability_animation=50\nm_fusing_time=300\n"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string params = Params();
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
