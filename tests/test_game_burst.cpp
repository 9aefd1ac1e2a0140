// Bursts: which cells a landed plain ball bursts (colour group, face group, jokers, stones,
// bonus effects chained), what the burst control scores and does with them, bombs and their
// fuses, the splinters and the comments.
#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/OSound.h"
#include "engine/Random.h"
#include "game/grid/CSimpleBall.h"
#include "game/grid/CSoundStorage.h"
#include "platform/fake/FakeAudio.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/GameFixtures.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using game_test::Canon;
using game_test::CellsText;
using game_test::GameEnv;
using game_test::LevelRig;
using game_test::TestBonus;

namespace {

TestBonus* Bonus(GameEnv& env, int i, int j)
{
    return static_cast<TestBonus*>(env.m_net->GetBall(i, j));
}

}  // namespace

// The burst test of a landed plain ball. The count is the size of the colour group plus the
// face group (each kept only at 3 or more); the list merges both and the effects of the bonus
// balls caught in them, walked to the end as it grows.
TEST(GameBurst, WhatALandedPlainBallBursts)
{
    const struct {
        const char* name;
        std::vector<std::string> grid;
        int i, j;
        const char* cells;
        int count;
    } cases[] = {
        {"colour group of three", {"1 1 1"}, 2, 0, "(2,0) (1,0) (0,0)", 3},
        {"two of a colour burst nothing", {"1 1 2"}, 1, 0, "", 0},
        {"group through an odd row", {"1 2", " 1", "1"}, 0, 2, "(0,2) (0,1) (0,0)", 3},
        {"face group alone, three colours", {"1a 2a 3a"}, 2, 0, "(2,0) (1,0) (0,0)", 3},
        {"colour group and face group", {"1 1 1b 2b 3b"}, 2, 0, "(2,0) (1,0) (0,0) (3,0) (4,0)", 6},
        {"each group under three", {"1a 1 2a"}, 0, 0, "", 0},
        {"no face, no face group", {"1 2a 3a 4a"}, 0, 0, "", 0},
        {"a bonus face never joins a face group", {"2a X3 2a", " 2a"}, 2, 0, "", 0},
        {"faces a and b are no group", {"2a 4b 2a"}, 0, 0, "", 0},
        {"a joker joins any colour", {"1 J4 1"}, 2, 0, "(2,0) (1,0) (0,0)", 3},
        {"a stone never joins", {"1 1 S 1"}, 0, 0, "", 0},
        {"a stone does not join its own colour 9", {"1 1 1 S"}, 2, 0, "(2,0) (1,0) (0,0)", 3},
        {"bonus of the colour joins and adds its row",
         {"1 1 1", " X1 5 5 5"},
         2,
         0,
         "(2,0) (1,0) (0,0) (0,1) (1,1) (2,1) (3,1)",
         4},
        {"a bonus caught by an effect adds its own",
         {"1 1 1 . 0", " X1 5 Y5 5", "4 . 4 . 4", " . . 3"},
         2,
         0,
         "(2,0) (1,0) (0,0) (0,1) (1,1) (2,1) (3,1) (2,2) (2,3)",
         4},
        {"an armed bomb in the group is not set off", {"1 B1! 1", " 5"}, 2, 0, "(2,0) (1,0) (0,0)", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameEnv env;
        env.Load(c.grid);
        std::vector<spoint> cells;
        int count = 0;
        env.m_net->GetBall(c.i, c.j)->FindBurst(c.i, c.j, &count, &cells);
        EXPECT_EQ(CellsText(cells), c.cells);
        EXPECT_EQ(count, c.count);
        for (const auto& column : env.m_net->m_cells)
            for (const CBall* b : column) {
                if (b) {
                    EXPECT_EQ(b->m_is_check, 0);  // marks are cleared afterwards
                }
            }
    }
}

// Balls of another colour that border the group play their animation; a bonus caught in the
// burst is activated once, an armed bomb not at all.
TEST(GameBurst, BorderingBallsAnimateAndBonusesActivate)
{
    GameEnv env;
    env.Load({"X2 1 1 1 B1", " . X3"});
    std::vector<spoint> cells;
    int count = 0;
    env.m_net->GetBall(3, 0)->FindBurst(3, 0, &count, &cells);
    EXPECT_EQ(CellsText(cells), "(3,0) (4,0) (2,0) (1,0)");
    EXPECT_GE(Bonus(env, 0, 0)->m_animations, 1);   // borders (1,0)
    EXPECT_GE(Bonus(env, 1, 1)->m_animations, 1);   // borders (1,0) and (2,0)
    EXPECT_EQ(Bonus(env, 4, 0)->m_activations, 1);  // an unarmed bomb of the colour is activated

    env.Load({"1 1 1 B1!"});
    env.m_net->GetBall(2, 0)->FindBurst(2, 0, &count, &cells);
    EXPECT_EQ(Bonus(env, 3, 0)->m_activations, 0);
}

// Score = burst balls (the list, not the count) x (level + 2) x multiplier. The burst balls leave
// the grid, a bomb stays armed, and loose balls start to fall at once.
TEST(GameBurst, GroupBurstScoresAndClears)
{
    const struct {
        const char* name;
        std::vector<std::string> grid;
        int i, j, level, kscore;
        int score;
        std::vector<std::string> after;
        size_t falling;
    } cases[] = {
        {"three at level 1", {"1 1 1 2"}, 2, 0, 1, 1, 9, {". . . 2"}, 0},
        {"three at level 12", {"1 1 1 2"}, 2, 0, 12, 1, 42, {". . . 2"}, 0},
        {"double score", {"1 1 1 2"}, 2, 0, 1, 2, 18, {". . . 2"}, 0},
        {"five listed, count six", {"1 1 1b 2b 3b"}, 2, 0, 1, 1, 15, {}, 0},
        {"no group", {"1 1 2"}, 1, 0, 3, 4, 0, {"1 1 2"}, 0},
        {"loose balls fall", {"1 1 1 2", " 3 . . 4", "5"}, 1, 0, 1, 1, 9, {". . . 2", " . . . 4"}, 2},
        {"a bomb in the group stays", {"1 1 1 B1"}, 2, 0, 1, 1, 12, {". . . B1!"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelRig rig;
        CSrcStorage& store = rig.m_env.m_store;
        store.m_level = c.level;
        store.m_kscore = c.kscore;
        store.m_score = 0;
        rig.m_env.Load(c.grid);
        rig.m_explode.ExplodeGroup(rig.m_env.m_net->GetBall(c.i, c.j), c.i, c.j);
        EXPECT_EQ(store.m_score, c.score);
        EXPECT_EQ(rig.m_env.Picture(), Canon(c.after));
        EXPECT_EQ(rig.m_fall.m_falling.size(), c.falling);
        const bool burst = c.score > 0;
        EXPECT_EQ(rig.m_explode.m_status, burst ? ExplodeControl::kBursting : ExplodeControl::kIdle);
        EXPECT_EQ(rig.m_field.m_censuses, burst ? 1 : 0);  // the field recounts its colours
        if (burst) {
            EXPECT_EQ(rig.m_explode.m_particles.size(),
                      3 * (c.score / (c.level + 2) / c.kscore) - 3 * rig.m_explode.m_armed_bombs.size());
        }
    }
}

// The burst animation: splinters advance twice their velocity per tick (the screen's move and
// the burst control's), step a frame back every 4 ticks and are gone after explode_time ticks.
TEST(GameBurst, SplintersFlyForExplodeTimeTicks)
{
    LevelRig rig;
    rig.m_env.Load({"1 1 1"});
    SeedRand(5);
    rig.m_explode.ExplodeGroup(rig.m_env.m_net->GetBall(0, 0), 0, 0);
    ASSERT_EQ(rig.m_explode.m_particles.size(), 9u);
    EXPECT_EQ(rig.m_explode.m_particle_colours, std::vector<int>(9, 1));
    OClip* s = rig.m_explode.m_particles[0];
    EXPECT_TRUE(s->m_Stop);
    EXPECT_TRUE(s->m_AutoMove);
    EXPECT_GE(s->m_cFrame, 2);
    EXPECT_LE(s->m_cFrame, 3);  // frames 2 .. count - 2 of six
    const int frame = s->m_cFrame;
    const double x = s->m_pos[0], vx = s->m_vel[0];
    rig.Tick();
    EXPECT_NEAR(s->m_pos[0], x + 2 * vx, 1e-9);
    for (int t = 2; t <= 4; ++t)
        rig.Tick();
    EXPECT_EQ(s->m_cFrame, frame - 1);  // a frame back after 4 ticks
    for (int t = 5; t < 16; ++t) {
        rig.Tick();
        ASSERT_EQ(rig.m_explode.m_status, ExplodeControl::kBursting) << t;
    }
    rig.Tick();  // tick 16 = explode_time
    EXPECT_TRUE(rig.m_explode.m_particles.empty());
    EXPECT_EQ(rig.m_explode.m_status, ExplodeControl::kIdle);
    EXPECT_TRUE(rig.m_env.m_engine->m_clips.empty());
}

// An explode_time below 1 would count past 0 for ever: the burst ends at its first tick.
TEST(GameBurst, ABurstWithNoTimeStillEnds)
{
    for (int time : {0, -3}) {
        LevelRig rig;
        rig.m_env.m_store.explode_time = time;
        rig.m_env.Load({"1 1 1"});
        rig.m_explode.ExplodeGroup(rig.m_env.m_net->GetBall(0, 0), 0, 0);
        rig.Tick();
        EXPECT_EQ(rig.m_explode.m_status, ExplodeControl::kIdle) << time;
        EXPECT_TRUE(rig.m_explode.m_particles.empty());
    }
}

// Without a screen (the demo's simulation) no splinter is made, and without a sound chooser no
// comment is spoken, and no random number is drawn for either; the grid changes as on the screen.
TEST(GameBurst, TheSimulationMakesNoSplinters)
{
    g_chatty_enabled = true;
    LevelRig rig(false);
    rig.m_env.Load({"1 1 1 2"});
    SeedRand(9);
    rig.m_explode.ExplodeGroup(rig.m_env.m_net->GetBall(0, 0), 0, 0);
    EXPECT_TRUE(rig.m_explode.m_particles.empty());
    EXPECT_EQ(rig.m_env.Picture(), Canon({". . . 2"}));
    SeedRand(9);
    const int first = Rand();
    SeedRand(9);
    rig.m_env.Load({"1 1 1 2"});
    rig.m_explode.ExplodeGroup(rig.m_env.m_net->GetBall(0, 0), 0, 0);
    EXPECT_EQ(Rand(), first);
    g_chatty_enabled = false;
}

// A splinter template that does not fit the ball (too few frames, too wide) makes no splinters
// instead of dividing by zero; the ball still bursts.
TEST(GameBurst, UnfitSplinterTemplatesMakeNone)
{
    for (OClip* bad :
         {screen_test::SolidClip(10, 10, {1, 2, 3}), screen_test::SolidClip(46, 10, {1, 2, 3, 4})}) {
        LevelRig rig;
        delete rig.m_env.m_store.m_splinter_clips[1];
        rig.m_env.m_store.m_splinter_clips[1] = bad;
        rig.m_env.Load({"1 1 1 2"});
        rig.m_explode.ExplodeGroup(rig.m_env.m_net->GetBall(0, 0), 0, 0);
        EXPECT_TRUE(rig.m_explode.m_particles.empty());
        EXPECT_EQ(rig.m_env.Picture(), Canon({". . . 2"}));
        EXPECT_TRUE(rig.RunUntilQuiet());
    }
}

// A level saved in the middle of a one-at-a-time burst: each splinter frame change bursts the
// next listed ball (empty cells are skipped); when the time runs out the fall starts.
TEST(GameBurst, OneAtATime)
{
    LevelRig rig;
    rig.m_env.Load({"1 2 3 4", " . . . . 5", ". . . . 5"});
    rig.m_explode.m_status = ExplodeControl::kOneByOne;
    rig.m_explode.m_points = {{5, 5}, {0, 0}, {2, 0}, {4, 1}};
    rig.m_explode.m_explode_time = 3;
    rig.m_explode.m_explode_current_step = 1;
    rig.m_explode.m_explode_step = 4;
    rig.m_explode.Update(30);
    EXPECT_EQ(rig.m_env.Picture(), Canon({". 2 3 4", " . . . . 5", ". . . . 5"}));
    EXPECT_EQ(rig.m_explode.m_explode_time, 16 + 20);
    EXPECT_EQ(rig.m_explode.m_particles.size(), 3u);
    for (int t = 0; t < 4; ++t)
        rig.m_explode.Update(30);
    EXPECT_EQ(rig.m_env.Picture(), Canon({". 2 . 4", " . . . . 5", ". . . . 5"}));
    for (int t = 0; t < 4; ++t)
        rig.m_explode.Update(30);
    // (4,1) gone: (4,2) has lost its hold and falls when the time is out.
    EXPECT_EQ(rig.m_env.Picture(), Canon({". 2 . 4", " . . . . .", ". . . . 5"}));
    EXPECT_TRUE(rig.m_explode.m_points.empty());
    while (rig.m_explode.m_status == ExplodeControl::kOneByOne)
        rig.m_explode.Update(30);
    EXPECT_EQ(rig.m_fall.m_falling.size(), 1u);
    EXPECT_TRUE(rig.m_explode.m_particles.empty());
}

// Fuses burn one tick at a time while a ball waits on the launcher and nothing falls or comes
// in; of two bombs running out together only the first goes off in a tick.
TEST(GameBurst, ArmedBombsGoOffOneATick)
{
    LevelRig rig;
    rig.m_env.m_store.m_fusing_time = 90;  // goes off at the 4th tick
    rig.m_env.Load({"1 1 1 B1 . . B1", " . . . . . 1 1"});
    rig.m_explode.ExplodeGroup(rig.m_env.m_net->GetBall(0, 0), 0, 0);
    rig.m_env.Load({"2 . . B1! . . B1!"});
    // The list still names the old bombs: a reload must not leave it pointing at deleted balls.
    rig.m_explode.Show(true);
    EXPECT_TRUE(rig.m_explode.m_armed_bombs.empty());

    CBall* first = rig.m_env.m_net->GetBall(3, 0);
    CBall* second = rig.m_env.m_net->GetBall(6, 0);
    rig.m_explode.m_armed_bombs = {first, second};
    rig.m_explode.m_status = ExplodeControl::kIdle;
    rig.m_field.m_has_master_ball = false;
    for (int t = 0; t < 10; ++t)
        rig.m_explode.Update(30);
    EXPECT_EQ(Bonus(rig.m_env, 3, 0)->m_fuse_left, 90);  // no launcher ball: no fuse
    rig.m_field.m_has_master_ball = true;
    rig.m_field.m_adding_rows = true;
    rig.m_explode.Update(30);
    EXPECT_EQ(Bonus(rig.m_env, 3, 0)->m_fuse_left, 90);  // rows coming in
    rig.m_field.m_adding_rows = false;
    for (int t = 0; t < 3; ++t)
        rig.m_explode.Update(30);
    EXPECT_EQ(Bonus(rig.m_env, 3, 0)->m_fuse_left, 0);
    rig.m_explode.Update(30);  // the first goes off
    EXPECT_EQ(rig.m_env.Picture(), Canon({"2 . . . . . B1!"}));
    EXPECT_EQ(rig.m_explode.m_armed_bombs, std::vector<CBall*>{second});
    EXPECT_EQ(Bonus(rig.m_env, 6, 0)->m_fuse_left, 0);
    rig.RunUntilQuiet();
    rig.m_explode.Update(30);
    EXPECT_EQ(rig.m_env.Picture(), Canon({"2"}));
}

// An armed bomb that falls out of the grid is deleted when it lands: the burst control's list
// must forget it, so that showing and saving touch no freed ball.
TEST(GameBurst, AFallenArmedBombLeavesTheList)
{
    LevelRig rig;
    // The bomb joins the group and is armed, but hangs only from balls that burst.
    rig.m_env.Load({"1 1 1 3", " . B1 . 3"});
    rig.m_explode.ExplodeGroup(rig.m_env.m_net->GetBall(0, 0), 0, 0);
    ASSERT_EQ(rig.m_explode.m_armed_bombs.size(), 1u);
    ASSERT_EQ(rig.m_fall.m_falling.size(), 1u);
    EXPECT_EQ(rig.m_fall.m_falling[0], rig.m_explode.m_armed_bombs[0]);
    EXPECT_TRUE(rig.RunUntilQuiet());
    EXPECT_TRUE(rig.m_explode.m_armed_bombs.empty());
    OConfig saved;
    rig.m_explode.Show(false);
    rig.m_explode.Save(&saved);
    EXPECT_EQ(rig.m_env.Picture(), Canon({". . . 3", " . . . 3"}));
}

// A ball hit by the fireball: a plain one bursts alone with slow splinters; an armed bomb is left
// alone; an unarmed one is only armed. Each hit is worth one ball.
TEST(GameBurst, ExplodeBallForTheFireball)
{
    LevelRig rig;
    CSrcStorage& store = rig.m_env.m_store;
    store.m_level = 2;
    store.m_score = 0;
    rig.m_env.Load({"3 B1! B2 X4", " 5 5 5 5"});
    rig.m_explode.ExplodeBall(rig.m_env.m_net->GetBall(0, 0), 0, 0);
    EXPECT_EQ(store.m_score, 4);
    ASSERT_EQ(rig.m_explode.m_particles.size(), 3u);
    const double speed = std::hypot(rig.m_explode.m_particles[0]->m_vel[0],
                                    rig.m_explode.m_particles[0]->m_vel[1]);
    EXPECT_GE(speed, 0.3 - 1e-9);
    EXPECT_LE(speed, 1.25 + 1e-9);
    EXPECT_EQ(rig.m_explode.m_status, ExplodeControl::kBursting);

    rig.m_explode.ExplodeBall(rig.m_env.m_net->GetBall(1, 0), 1, 0);
    EXPECT_EQ(store.m_score, 8);
    EXPECT_EQ(rig.m_env.Picture()[0], Canon({". B1! B2 X4"})[0]);
    rig.m_explode.ExplodeBall(rig.m_env.m_net->GetBall(2, 0), 2, 0);
    EXPECT_EQ(store.m_score, 12);
    EXPECT_EQ(rig.m_env.Picture()[0], Canon({". B1! B2! X4"})[0]);
    EXPECT_EQ(rig.m_explode.m_armed_bombs.size(), 1u);
    // Another bonus bursts with its effect, each listed ball worth the same.
    rig.m_explode.ExplodeBall(rig.m_env.m_net->GetBall(3, 0), 3, 0);
    EXPECT_EQ(store.m_score, 12 + 4 + 3 * 4);
    // Its row held both bombs (armed or not, listed balls burst) and the row below falls.
    EXPECT_TRUE(rig.m_env.Picture().empty());
    EXPECT_EQ(rig.m_fall.m_falling.size(), 4u);
}

namespace {

// A chooser on a temporary sound folder with one comment in each voice folder.
class ChattyBurst : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = MakeTempFolder() + "/";
        for (const char* folder : {"wav/1", "wav/2", "wav/3"}) {
            std::filesystem::create_directories(m_root + folder);
            ASSERT_TRUE(WriteFileBytes(m_root + folder + "/v.wav", MakeToneWav(1, 16, 22050, 50)));
        }
        ASSERT_TRUE(WriteEncipheredFile((m_root + "wav/sounds.cfg").c_str(), "cball = { a4=[4] a5=[5] }\n",
                                        QV_KEY_GAME, 8));
        for (int id : {4, 5})
            ASSERT_TRUE(
                WriteFileBytes(m_root + "wav/" + std::to_string(id) + ".wav", MakeToneWav(1, 16, 22050, 50)));
        m_chooser = std::make_unique<CSoundStorage>(m_sound, m_root);
        m_rig.m_env.m_store.m_sound_storage = m_chooser.get();
    }
    void TearDown() override
    {
        m_rig.m_env.m_store.m_sound_storage = nullptr;
        g_chatty_enabled = false;
        std::filesystem::remove_all(m_root);
    }
    // Comment folders heard for one landing in the grid, over seeds 1..n.
    std::map<int, int> Comments(const std::vector<std::string>& grid, int level, int n)
    {
        std::map<int, int> heard;
        for (int seed = 1; seed <= n; ++seed) {
            SeedRand(static_cast<unsigned>(seed));
            m_rig.m_env.m_store.m_level = level;
            m_rig.m_env.Load(grid);
            const size_t before = m_fake.Plays().size();
            m_rig.m_explode.ExplodeGroup(m_rig.m_env.m_net->GetBall(0, 0), 0, 0);
            m_rig.m_explode.Clear();
            const auto plays = m_fake.Plays();
            for (size_t k = before; k < plays.size(); ++k)
                for (int id : {5000, 6000, 7000})
                    if (m_sound.m_sounds.at(id).m_image_voice == plays[k].voice)
                        ++heard[id];
            m_chooser->m_queue.clear();
            m_fake.Advance(1000);
        }
        return heard;
    }

    FakeAudio m_fake;
    OSound m_sound{m_fake};
    std::unique_ptr<CSoundStorage> m_chooser;
    std::string m_root;
    LevelRig m_rig;
};

}  // namespace

// Comments, one landing in four: a missed shot (no group), a score of 40 x the multiplier or
// more, or praise; the ball sounds are queued, the comments play at once.
TEST_F(ChattyBurst, CommentsOneInFour)
{
    g_chatty_enabled = true;
    const auto missed = Comments({"1 2"}, 1, 80);
    EXPECT_EQ(missed.count(5000) + missed.count(7000), 0u);
    EXPECT_GT(missed.at(6000), 5);
    EXPECT_LT(missed.at(6000), 40);
    EXPECT_EQ(m_chooser->m_queue.size(), 0u);

    const auto praise = Comments({"1 1 1"}, 1, 80);  // 3 x 3 = 9 points
    EXPECT_EQ(praise.count(6000) + praise.count(7000), 0u);
    EXPECT_GT(praise.at(5000), 5);
    const auto big = Comments({"1 1 1"}, 12, 80);  // 3 x 14 = 42 points
    EXPECT_EQ(big.count(5000) + big.count(6000), 0u);
    EXPECT_GT(big.at(7000), 5);

    // Chatty off: no comment and no number drawn for one.
    g_chatty_enabled = false;
    EXPECT_TRUE(Comments({"1 1 1"}, 12, 20).empty());
    SeedRand(3);
    const int expected = (Rand(), Rand());  // the no-group sound's draw only
    SeedRand(3);
    m_rig.m_env.Load({"1 2"});
    m_rig.m_explode.ExplodeGroup(m_rig.m_env.m_net->GetBall(0, 0), 0, 0);
    EXPECT_EQ(m_chooser->m_queue, std::vector<int>{4});
    EXPECT_EQ(Rand(), expected);
}

// The burst control's part of a saved level round-trips: timing, splinters and listed cells.
TEST(GameBurst, SaveAndLoadKeepTheBurstInProgress)
{
    LevelRig rig;
    rig.m_env.Load({"1 1 1 2", " 3 3 3 3"});
    rig.m_explode.ExplodeGroup(rig.m_env.m_net->GetBall(0, 0), 0, 0);
    rig.Tick();
    rig.m_explode.m_wave_radius = 2.5;
    OConfig saved;
    rig.m_explode.Save(&saved);
    EXPECT_EQ(saved.GetInt("ExplodeControl.size", 0), 9);
    EXPECT_EQ(saved.GetInt("ExplodeControl.m_points_size", 0), 3);
    EXPECT_EQ(saved.GetInt("ExplodeControl.m_explode_time", 0), 15);

    LevelRig other;
    OConfig text;
    ASSERT_EQ(text.LoadFromString(saved.ToText()), 0);
    other.m_explode.Load(&text);
    EXPECT_EQ(other.m_explode.m_status, ExplodeControl::kBursting);
    EXPECT_EQ(other.m_explode.m_explode_time, 15);
    EXPECT_EQ(other.m_explode.m_wave_radius, 2.5);
    ASSERT_EQ(other.m_explode.m_particles.size(), 9u);
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_NEAR(other.m_explode.m_particles[k]->m_pos[0], rig.m_explode.m_particles[k]->m_pos[0], 1e-5);
        EXPECT_EQ(other.m_explode.m_particles[k]->m_cFrame, rig.m_explode.m_particles[k]->m_cFrame);
    }
    EXPECT_EQ(CellsText(other.m_explode.m_points), "(0,0) (1,0) (2,0)");
    EXPECT_EQ(other.m_env.m_engine->m_clips.size(), 9u);
}
