// The game store: the parameter reads under a difficulty, the simulation copy, and the checks
// that refuse a parameter file the game could not run on.
#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "game/store/CSrcStorage.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/GameFixtures.h"
#include "tests/support/RealData.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using game_test::ParamText;

// One store is read three times in a row, under "medium", "hard" and "easy", without being
// rebuilt, so each read has to replace what the one before it left. The first read is checked
// field by field; the later two check only what should differ.
TEST(GameStore, ReadsEveryParameterUnderTheDifficulty)
{
    OEngine screen(nullptr, 0, 0, 800, 600);
    CSrcStorage store;
    // Keys with a difficulty prefix apply to that difficulty alone, so this 7000 shows up under
    // "medium" while "hard" reads 9000 from the same text further down. Keys without a prefix,
    // such as "rand", are shared by all three.
    store.m_params_text = ParamText({{"medium.m_time_on_step", "7000"}, {"rand", "1"}});
    // These start away from the values expected after the read, otherwise the checks for a reset
    // multiplier and cleared bonus counters would pass even if the read never touched them.
    store.m_kscore = 4;
    store.m_bonus1_steps_left = store.m_bonus7_steps_left = store.m_bonus8_steps_left = 3;
    store.m_level = 5;
    store.m_score = 1234;
    EXPECT_EQ(store.ReadParameters("medium", &screen), 1);  // the "rand" flag

    EXPECT_EQ(store.m_engine, &screen);
    EXPECT_EQ(store.x, 12);
    EXPECT_EQ(store.y, 22);
    EXPECT_EQ(store.width, 8);
    EXPECT_EQ(store.height, 10);
    EXPECT_DOUBLE_EQ(store.speed, 22);
    EXPECT_DOUBLE_EQ(store.cell_size, 46);
    EXPECT_DOUBLE_EQ(store.k_break, 1.2);
    EXPECT_DOUBLE_EQ(store.k_catch, 0.8);
    EXPECT_DOUBLE_EQ(store.cell_size_v, 40);
    EXPECT_DOUBLE_EQ(store.m_k_speed_min, 0.6);
    EXPECT_DOUBLE_EQ(store.m_k_speed_max, 1.6);
    EXPECT_EQ(store.bonus, (std::vector<int>{6, 7, 8, 9, 10, 12}));
    EXPECT_EQ(store.field_bonus, (std::vector<int>{5, 5, 5, 6, 6, 6}));
    // The keys count from 1 and the array from 0: index 12 holds "bonus13", just as index 8 below
    // stands for "bonus9".
    EXPECT_EQ(store.m_bonus_weights[12], (std::vector<int>{1, 2, 3, 4, 5, 13}));
    EXPECT_TRUE(store.m_bonus_weights[8].empty());  // "bonus9" is missing: weight 0
    // A missing weight list stays empty, so ByColours has to answer 0 for it instead of indexing
    // into it.
    EXPECT_EQ(CSrcStorage::ByColours(store.m_bonus_weights[8], 3), 0);
    EXPECT_EQ(CSrcStorage::ByColours(store.m_bonus_weights[0], 6), 1);
    EXPECT_EQ(store.m_field_bonus_weights[0], (std::vector<int>(6, 2)));
    EXPECT_TRUE(store.m_field_bonus_weights[2].empty());
    EXPECT_EQ(store.AddRows, (std::vector<int>{1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(store.waves, (std::vector<int>(6, 4)));  // medium's
    // This list has four entries, unlike the six of the lists around it, and CheckParameterText
    // insists on exactly that length.
    EXPECT_EQ(store.m_faces_step, (std::vector<int>{10, 8, 6, 4}));
    EXPECT_EQ(store.face_prob, 30);
    EXPECT_DOUBLE_EQ(store.sight_dist, 14);
    EXPECT_DOUBLE_EQ(store.m_fall_speed_min, 5);
    EXPECT_DOUBLE_EQ(store.m_fall_speed_max, 11);
    EXPECT_DOUBLE_EQ(store.m_fall_dist_min, 40);
    EXPECT_DOUBLE_EQ(store.m_fall_dist_max, 140);
    EXPECT_EQ(store.explode_time, 16);
    EXPECT_DOUBLE_EQ(store.gravity_vector, 0.35);
    EXPECT_EQ(store.bonus1_steps, 8);
    EXPECT_EQ(store.bonus7_steps, 5);
    EXPECT_EQ(store.bonus8_steps, 3);
    EXPECT_DOUBLE_EQ(store.adding_speed, 5);
    EXPECT_EQ(store.skip_before_adding_n, 2);
    EXPECT_DOUBLE_EQ(store.explode_min, 1);
    EXPECT_DOUBLE_EQ(store.explode_max, 4);
    EXPECT_EQ(store.m_timer_before_animation, 3000);
    EXPECT_EQ(store.m_probability_animation, 50);
    EXPECT_EQ(store.m_fusing_time, 90);
    EXPECT_EQ(store.m_pause_before_move, 5415);
    EXPECT_DOUBLE_EQ(store.m_horisont_vel, 1.6);
    EXPECT_DOUBLE_EQ(store.m_vertical_vel, 6.5);
    EXPECT_DOUBLE_EQ(store.m_gravity, 0.5);
    EXPECT_EQ(store.m_water_count_step, 2);
    EXPECT_EQ(store.m_time_on_step, 7000);

    // A level's multiplier and timed bonuses start afresh; level and score carry over.
    EXPECT_EQ(store.m_kscore, 1);
    EXPECT_EQ(store.m_bonus1_steps_left + store.m_bonus7_steps_left + store.m_bonus8_steps_left, 0);
    EXPECT_EQ(store.m_level, 5);
    EXPECT_EQ(store.m_score, 1234);

    // The next level controller reads the text afresh: another difficulty, other lists.
    EXPECT_EQ(store.ReadParameters("hard", &screen), 1);
    // Whole vectors are compared, so a read that appended to the old list would fail here: six 4s
    // followed by six 3s is twelve entries, not six.
    EXPECT_EQ(store.waves, (std::vector<int>(6, 3)));
    EXPECT_EQ(store.m_time_on_step, 9000);
    // A missing scalar reads 0.
    store.m_params_text = ParamText({{"speed", ""}, {"easy.face_prob", ""}});
    // The result is 0 this time because the new text is built without the "rand" override that the
    // first one had.
    EXPECT_EQ(store.ReadParameters("easy", &screen), 0);
    EXPECT_EQ(store.speed, 0);
    EXPECT_EQ(store.face_prob, 0);

    store.FreeParameterLists();
    EXPECT_TRUE(store.bonus.empty() && store.waves.empty() && store.AddRows.empty() &&
                store.m_faces_step.empty() && store.m_bonus_weights[0].empty());
}

// The demo's simulation copy: parameters and score, speed factor 1.0, no screen, no clips, no
// face cycle; it owns nothing, so deleting it (before or after its source) frees nothing twice.
TEST(GameStore, SimulationCopyHasParametersButNoScreenAndOwnsNothing)
{
    game_test::GameEnv env;
    CSrcStorage& src = env.m_store;
    // The values set here differ from those of a fresh store, so a copied field can be told from
    // one left alone: 1.4 against 1.0 for the speed factor, 9 against 1 for the level.
    src.m_k_speed = 1.4;
    src.m_score = 77;
    src.m_kscore = 2;
    src.m_level = 9;
    src.m_colors[3] = 1;
    src.m_bonus7_steps_left = 2;
    src.m_time_on_step = 5000;
    // The source must really have a clip, or finding none in the copy would prove nothing.
    ASSERT_NE(src.m_sight_dot_clip, nullptr);
    {
        // The inner scope destroys the copy while its source is still alive, so the checks after
        // it see whether the copy's destructor touched the source's clips.
        CSrcStorage copy;
        copy.CopyParameters(&src);
        EXPECT_EQ(copy.m_colour_count, 6);
        EXPECT_EQ(copy.m_score, 77);
        EXPECT_EQ(copy.m_kscore, 2);
        EXPECT_EQ(copy.m_bonus7_steps_left, 2);
        EXPECT_EQ(copy.width, 8);
        EXPECT_DOUBLE_EQ(copy.k_catch, 0.8);
        EXPECT_EQ(copy.bonus, src.bonus);
        EXPECT_EQ(copy.m_bonus_weights[4], src.m_bonus_weights[4]);
        EXPECT_EQ(copy.m_fusing_time, 90);
        // Not copied or set to none.
        EXPECT_DOUBLE_EQ(copy.m_k_speed, 1.0);
        EXPECT_EQ(copy.m_level, 1);
        EXPECT_EQ(copy.m_colors[3], 0);
        EXPECT_TRUE(copy.AddRows.empty());
        EXPECT_TRUE(copy.waves.empty());
        EXPECT_TRUE(copy.m_faces_step.empty());
        EXPECT_EQ(copy.m_time_on_step, 0);
        EXPECT_EQ(copy.m_engine, nullptr);
        EXPECT_EQ(copy.m_ball_clips, nullptr);
        EXPECT_EQ(copy.m_splinter_clips[0], nullptr);
        EXPECT_EQ(copy.m_face_clips[0], nullptr);
        EXPECT_EQ(copy.m_sight_dot_clip, nullptr);
        EXPECT_EQ(copy.m_sound_storage, nullptr);
        EXPECT_TRUE(copy.m_params_text.empty());
    }
    // The source still owns its templates (the sanitizer build would catch a double free).
    ASSERT_NE(src.m_ball_clips, nullptr);
    // Reads through a template and not just its pointer, since a pointer to a clip the copy had
    // deleted would still be non-null.
    EXPECT_EQ(src.m_ball_clips[5]->m_group_count, 5);
}

// A parameter file the game could not run on is refused at start-up, naming the key.
TEST(GameStore, BrokenParameterTextsAreRefusedNamingTheKey)
{
    // Each row breaks the standard text in one respect and gives a part of the expected message.
    // The limits are tried closely: 5 x 11 is 55 cells, short of 60, where the standard 8 x 10
    // gives 80; and a "k_break" of exactly 0.5 is refused because it must be above that.
    const struct {
        std::map<std::string, std::string> change;
        const char* named;
    } cases[] = {
        {{{"medium.waves", ""}}, "\"medium.waves\" must be a list of 6"},
        {{{"hard.bonus", "[1 2 3 4 5]"}}, "\"hard.bonus\" must be a list of 6"},
        {{{"easy.field_bonus", "[]"}}, "\"easy.field_bonus\" must be a list of 6"},
        {{{"medium.AddRows", "[1 1 1 1 1 1 1]"}}, "\"medium.AddRows\" must be a list of 6"},
        {{{"hard.m_faces_step", "[1 2 3 4 5 6]"}}, "\"hard.m_faces_step\" must be a list of 4"},
        {{{"easy.m_faces_step", "[3 0 2 2]"}}, "\"easy.m_faces_step\" entries must be at least 1"},
        {{{"hard.AddRows", "[1 1 0 1 1 1]"}}, "\"hard.AddRows\" entries must be at least 1"},
        {{{"medium.bonus4", "[1 2]"}}, "\"medium.bonus4\" must be a list of 6"},
        {{{"easy.field_bonus7", "[1 1 1 -5 1 1]"}}, "\"easy.field_bonus7\" entries must not be negative"},
        {{{"width", "5"}, {"height", "11"}}, "\"width\" x \"height\" must be at least 60"},
        {{{"height", ""}}, "\"width\" x \"height\" must be at least 60"},
        {{{"speed", "0"}}, "\"speed\" must be above 0"},
        {{{"cell_size", "-46"}}, "\"cell_size\" must be above 0"},
        {{{"cell_size_v", ""}}, "\"cell_size_v\" must be above 0"},
        {{{"adding_speed", "0"}}, "\"adding_speed\" must be above 0"},
        {{{"k_break", "0.5"}}, "\"k_break\" must be above 0.5"},
        {{{"explode_time", "0"}}, "\"explode_time\" must be at least 1"},
    };
    std::string message;
    // The unchanged text has to pass first, so that every refusal below can be put down to the
    // row's change.
    ASSERT_TRUE(CSrcStorage::CheckParameterText(ParamText(), &message)) << message;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // Cleared so that a message left from the previous row cannot satisfy the search.
        message.clear();
        EXPECT_FALSE(CSrcStorage::CheckParameterText(ParamText(c.change), &message));
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
        // rfind with position 0 can only match at the very start, which makes this a prefix test.
        EXPECT_EQ(message.rfind("Error: file qorvanet.cfg is damaged: ", 0), 0u) << message;
    }

    // A bonus chance with every weight 0 would have nothing to draw from.
    std::map<std::string, std::string> no_weights;
    // Removes all fourteen weight lists but leaves "hard.field_bonus", the chance itself, in
    // place.
    for (int k = 1; k <= 14; ++k)
        no_weights["hard.field_bonus" + std::to_string(k)] = "";
    EXPECT_FALSE(CSrcStorage::CheckParameterText(ParamText(no_weights), &message));
    EXPECT_NE(message.find("\"hard.field_bonus\" gives a chance"), std::string::npos) << message;
    // With the chance at 0 for all six entries nothing is ever drawn, so the same missing weights
    // are now accepted.
    no_weights["hard.field_bonus"] = "[0 0 0 0 0 0]";
    EXPECT_TRUE(CSrcStorage::CheckParameterText(ParamText(no_weights), &message)) << message;

    EXPECT_FALSE(CSrcStorage::CheckParameterText(ParamText() + "a b c\n", &message));
    EXPECT_NE(message.find("not a readable parameter text"), std::string::npos);
}

TEST(GameStore, LoadsTheEncipheredFileOrSaysWhatIsWrong)
{
    const std::string folder = MakeTempFolder();
    CSrcStorage store;
    std::string message;
    EXPECT_FALSE(store.LoadParameterFile(folder + "/qorvanet.cfg", &message));
    EXPECT_EQ(message, "Error: file " + folder + "/qorvanet.cfg not found!");
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the load below opens it.
    std::ofstream(folder + "/cut.cfg", std::ios::binary) << "not enciphered";
    EXPECT_FALSE(store.LoadParameterFile(folder + "/cut.cfg", &message));
    EXPECT_EQ(message, "Error: file " + folder + "/cut.cfg is damaged!");

    // This file deciphers correctly and fails only at the parameter check, so the message names
    // the key where the previous file was just reported as damaged.
    ASSERT_TRUE(
        WriteEncipheredFile((folder + "/bad.cfg").c_str(), ParamText({{"easy.waves", ""}}), QV_KEY_GAME, 8));
    EXPECT_FALSE(store.LoadParameterFile(folder + "/bad.cfg", &message));
    EXPECT_NE(message.find("\"easy.waves\""), std::string::npos);
    // A refused file must not leave its text in the store, where a later ReadParameters would use
    // it.
    EXPECT_TRUE(store.m_params_text.empty());

    // The data set's own file passes.
    ASSERT_TRUE(store.LoadParameterFile(real_data::DataPath("qorvanet.cfg"), &message)) << message;
    EXPECT_FALSE(store.m_params_text.empty());
    std::filesystem::remove_all(folder);
}

// Splinters are placed at random inside the ball and show a random frame from the third on:
// a template needs 4 frames and must be smaller than the ball.
TEST(GameStore, SplinterTemplatesAreChecked)
{
    game_test::GameEnv env;
    std::string message;
    EXPECT_TRUE(env.m_store.CheckSplinterClips(&message)) << message;

    // The original is kept aside because the slot holds the only pointer to it, and it has to go
    // back before the fixture is torn down.
    OClip* good = env.m_store.m_splinter_clips[2];
    // Three frames, one short of the four needed; at 10 x 10 the size is fine, so only the frame
    // count can cause the refusal.
    env.m_store.m_splinter_clips[2] = screen_test::SolidClip(10, 10, {1, 2, 3});
    EXPECT_FALSE(env.m_store.CheckSplinterClips(&message));
    EXPECT_NE(message.find("Error: file clp/b0/2e.clp is damaged"), std::string::npos) << message;
    delete env.m_store.m_splinter_clips[2];
    // Now the frame count is enough and the width is at fault: 46 equals the standard "cell_size",
    // and a template must be smaller, not equal. One side too large is enough, as the height is
    // still 10.
    env.m_store.m_splinter_clips[2] = screen_test::SolidClip(46, 10, {1, 2, 3, 4});
    EXPECT_FALSE(env.m_store.CheckSplinterClips(&message));
    EXPECT_NE(message.find("smaller than a ball"), std::string::npos) << message;
    delete env.m_store.m_splinter_clips[2];
    env.m_store.m_splinter_clips[2] = good;
}
