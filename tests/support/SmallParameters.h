// A complete game-parameter text for one difficulty ("easy") on a 12 x 12 grid, with every bonus
// kind that has a ball. Header-only, so benchmarks and fuzz targets can use it without the test
// support library.
#pragma once

#include <string>

namespace small_params {

// fuse_ms: how long an armed bomb burns ("m_fusing_time").
inline std::string Text(int fuse_ms)
{
    std::string t =
        "x=12\ny=20\nwidth=12\nheight=12\nspeed=22\ncell_size=46\nk_break=1.2\nk_catch=0.8\n"
        "cell_size_v=40\nm_k_speed_min=0.6\nm_k_speed_max=1.6\nsight_dist=14\nm_fall_speed_min=5\n"
        "m_fall_speed_max=11\nm_fall_dist_min=40\nm_fall_dist_max=140\nexplode_time=16\n"
        "gravity_vector=0.35\nadding_speed=5\nskip_before_adding_n=2\nexplode_min=1\nexplode_max=4\n"
        "m_timer_before_animation=3000\nm_probability_animation=50\nm_fusing_time=" +
        std::to_string(fuse_ms) +
        "\n"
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

}  // namespace small_params
