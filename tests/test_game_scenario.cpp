// One scripted game on a seeded generator: the same shots give the same grid, score and sounds
// on every run, so the order of the random draws is pinned. A change in that order (a new draw,
// a draw moved) shows up here first.
#include "engine/OSound.h"
#include "engine/Random.h"
#include "tests/support/GameFixtures.h"

#include <gtest/gtest.h>

using game_test::Canon;
using game_test::LevelRig;
using game_test::TempSounds;

namespace {

struct Outcome {
    std::vector<std::string> picture;
    int score = 0;
    std::vector<int> sounds;
    int next_random = 0;
};

Outcome Play()
{
    TempSounds sounds("cball = { a4=[4 14] a5=[5 15 25] a7=[8 18] }\n"
                      "face1 = { a4=[41] a5=[51 52] a7=[81] }\n"
                      "bonuses = { a5=[75] a7=[78] }\n",
                      {4, 14, 5, 15, 25, 8, 18, 41, 51, 52, 81, 75, 78},
                      {"wav/1/a.wav", "wav/1/b.wav", "wav/2/a.wav", "wav/3/a.wav"});
    sounds.m_sound.Load(kWallSoundId, sounds.m_root + "wav/4.wav");
    g_chatty_enabled = true;
    SeedRand(2024);
    Outcome out;
    {
        LevelRig rig;
        CSrcStorage& store = rig.m_env.m_store;
        store.m_sound_storage = sounds.m_chooser.get();
        store.m_level = 2;
        store.m_score = 0;
        rig.m_env.Load(
            {"1 1 2 2 3 3 4 4", " 2 2 3 3a 4 4 5 5", "3 . 4 . 5a . 0 0", " . . . . 5a . S", ". . . . . . X0"});
        // Aimed at cell centres; some shots reach them, some are caught on the way or bounce.
        const struct {
            const char* token;
            int i, j;
        } shots[] = {
            {"2", 1, 2}, {"3", 3, 2},  {"5a", 5, 2}, {"4", 0, 5},  {"0", 7, 3},
            {"1", 2, 4}, {"2c", 4, 5}, {"1", 6, 5},  {"1a", 1, 6}, {"3", 3, 6},
        };
        for (const auto& shot : shots) {
            const dpoint aim = rig.m_env.m_net->CellCentre(shot.i, shot.j);
            rig.Shoot(shot.token, aim.x, aim.y);
            EXPECT_TRUE(rig.RunUntilQuiet());
            sounds.m_fake.Advance(30 * 200);
        }
        for (int t = 0; t < 60; ++t)
            rig.Tick();
        out.picture = rig.m_env.Picture();
        out.score = store.m_score;
        store.m_sound_storage = nullptr;
    }
    out.sounds = sounds.Heard();
    out.next_random = Rand();
    g_chatty_enabled = false;
    return out;
}

}  // namespace

TEST(GameScenario, SeededShotsGiveTheSameGameEveryTime)
{
    const Outcome first = Play();
    const Outcome second = Play();
    EXPECT_EQ(second.picture, first.picture);
    EXPECT_EQ(second.score, first.score);
    EXPECT_EQ(second.sounds, first.sounds);
    EXPECT_EQ(second.next_random, first.next_random);

    // Pinned: bursts, falls, a bounce, comments and landings, in this order.
    EXPECT_EQ(first.picture, Canon({". . 4 . . . 4 4", " . 1a 3 . 4 4 5 5", ". . . . . 2c . 1"}));
    EXPECT_EQ(first.score, 96);
    EXPECT_EQ(first.sounds,
              (std::vector<int>{25, 8, 15, 8, 5001, 51, 1006, 6000, 4, 5, 78, 78, 15, 6000, 14, 1006, 41, 14}));
    EXPECT_EQ(first.next_random, 31525);
}
