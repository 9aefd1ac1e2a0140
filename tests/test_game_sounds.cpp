// The game sound chooser with the recording fake audio: which list a ball's sound comes from,
// the one-slot queue and its 600 ms pacing, the rule against repeats, and the comments.
#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OSound.h"
#include "engine/Random.h"
#include "game/grid/CSoundStorage.h"
#include "platform/fake/FakeAudio.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/GameFixtures.h"
#include "tests/support/RealData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace {

const char* const kSoundList = R"(
cball = { a1=[1] a3=[2 3] a4=[4] a5=[5] a7=[8] a8=[9] }
face1 = { a2=[11 12] a5=[14] }
face2 = { a2=[7 7] }
face3 = { a2=[31] a5=[34] }
bonus3 = { a5=[53] }
bonus4 = { a5=[63] }
bonuses = { a5=[73] a8=[7 7] }
)";

class SoundChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedRand(1);
        m_root = MakeTempFolder() + "/";
        std::filesystem::create_directories(m_root + "wav/1");
        std::filesystem::create_directories(m_root + "wav/3");
        ASSERT_TRUE(WriteEncipheredFile((m_root + "wav/sounds.cfg").c_str(), kSoundList, QV_KEY_GAME, 8));
        for (int id : {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 14, 31, 34, 53, 63, 73})
            ASSERT_TRUE(
                WriteFileBytes(m_root + "wav/" + std::to_string(id) + ".wav", MakeToneWav(1, 16, 22050, 100)));
        // Voice folders: found in name order; other files are not voices. No "wav/2/" at all.
        for (const char* name : {"b.wav", "a.wav", "C.WAV", "notes.txt"})
            ASSERT_TRUE(WriteFileBytes(m_root + "wav/1/" + name, MakeToneWav(1, 16, 22050, 100)));
        ASSERT_TRUE(WriteFileBytes(m_root + "wav/3/big.wav", MakeToneWav(1, 16, 22050, 100)));
        ASSERT_TRUE(m_sound.SetMode(nullptr, 1));
        m_chooser = std::make_unique<CSoundStorage>(m_sound, m_root);
        ASSERT_TRUE(m_chooser->IsLoaded());
    }
    void TearDown() override
    {
        m_chooser.reset();
        std::filesystem::remove_all(m_root);
    }

    // Ids heard since the last call, in order.
    std::vector<int> Heard() { return game_test::HeardSince(m_fake, m_sound, &m_seen); }
    // Ticks of 30 ms until something is heard; -1 after 100 ticks.
    int TicksUntilHeard()
    {
        for (int t = 1; t <= 100; ++t) {
            m_chooser->Update(30);
            m_fake.Advance(30);
            if (!Heard().empty())
                return t;
        }
        return -1;
    }

    FakeAudio m_fake;
    OSound m_sound{m_fake};
    std::unique_ptr<CSoundStorage> m_chooser;
    std::string m_root;
    size_t m_seen = 0;
    game_test::GameEnv m_env{false};
};

}  // namespace

// Every ball kind speaks from its group's lists.
TEST_F(SoundChooser, BallsUseTheirGroupsLists)
{
    const struct {
        const char* token;
        const char* group;
        int burst_id;
    } cases[] = {
        {"0", "cball", 5},    {"2a", "face1", 14},  {"5c", "face3", 34},   {"F", "bonus3", 53},
        {"B3", "bonus4", 63}, {"S", "bonuses", 73}, {"J3", "bonuses", 73}, {"X1", "bonuses", 73},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        game_test::BallPtr ball(m_env.MakeBall(c.token));
        EXPECT_STREQ(CSoundStorage::GroupName(CSoundStorage::GroupOf(ball.get())), c.group);
        m_chooser->PlayAction5(ball.get(), true);  // at once: no queue
        EXPECT_EQ(Heard(), std::vector<int>{c.burst_id});
        m_fake.Advance(1000);
    }
    // Empty lists and no ball: nothing, and nothing queued.
    game_test::BallPtr face2(m_env.MakeBall("1b"));
    m_chooser->PlayAction5(face2.get(), false);
    m_chooser->PlayAction1(nullptr);
    m_chooser->PlayAction8(face2.get());
    EXPECT_TRUE(m_chooser->m_queue.empty());
    // Every listed sound was registered once under its id.
    for (int id : {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 14, 31, 34, 53, 63, 73})
        EXPECT_EQ(m_sound.m_sounds.count(id), 1u) << id;
}

// A queued sound plays at the next tick; the next one no sooner than 600 ms after it. The gap
// holds only while a sound waits: after a quiet spell a new sound plays at once.
TEST_F(SoundChooser, QueuedSoundsAreSixHundredMillisecondsApart)
{
    game_test::BallPtr ball(m_env.MakeBall("0"));
    m_chooser->PlayAction1(ball.get());
    EXPECT_TRUE(Heard().empty());  // queued, not played
    EXPECT_EQ(TicksUntilHeard(), 1);
    m_chooser->PlayAction4(ball.get());
    EXPECT_EQ(TicksUntilHeard(), 21);  // 600 ms after the first: the countdown must go below 0
    EXPECT_EQ(g_sound_countdown, 600);
    // Quiet ticks reset the countdown.
    m_chooser->Update(30);
    EXPECT_EQ(g_sound_countdown, 0);
    m_chooser->PlayAction7(ball.get());
    EXPECT_EQ(TicksUntilHeard(), 1);
    EXPECT_TRUE(m_chooser->m_queue.empty());
}

// Two ball events in one tick: one of them is heard, chosen at random.
TEST_F(SoundChooser, TheQueueHoldsOneSound)
{
    game_test::BallPtr ball(m_env.MakeBall("0"));
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SeedRand(seed);
        m_chooser->PlayAction1(ball.get());
        m_chooser->PlayAction4(ball.get());
        ASSERT_EQ(m_chooser->m_queue.size(), 1u);
        m_chooser->Update(30);
        EXPECT_EQ(Heard().size(), 1u);
        m_fake.Advance(1000);
        for (int t = 0; t < 30; ++t)
            m_chooser->Update(30);
        EXPECT_TRUE(Heard().empty());
    }
    // Which one was kept: draw again, reading the queue before the pump.
    std::set<int> ids;
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SeedRand(seed);
        m_chooser->PlayAction1(ball.get());
        m_chooser->PlayAction4(ball.get());
        ids.insert(m_chooser->m_queue.front());
        m_chooser->m_queue.clear();
    }
    EXPECT_EQ(ids, (std::set<int>{1, 4}));
}

// No immediate repeat: a list of two alternates; a list repeating one id ("[7 7]") repeats it
// instead of drawing for ever.
TEST_F(SoundChooser, NoRepeatAlternatesAndNeverHangs)
{
    game_test::BallPtr face1(m_env.MakeBall("0a"));
    game_test::BallPtr face2(m_env.MakeBall("0b"));
    game_test::BallPtr stone(m_env.MakeBall("S"));
    std::vector<int> moves;
    for (int k = 0; k < 8; ++k) {
        m_chooser->PlayAction2(face1.get());
        moves.push_back(m_chooser->m_queue.back());
        m_chooser->m_queue.clear();
    }
    for (size_t k = 1; k < moves.size(); ++k)
        EXPECT_NE(moves[k], moves[k - 1]) << k;
    EXPECT_EQ(g_last_move_sound, moves.back());

    m_chooser->PlayAction2(face2.get());
    EXPECT_EQ(m_chooser->m_queue, std::vector<int>{7});
    m_chooser->PlayAction2(face2.get());
    EXPECT_EQ(m_chooser->m_queue, std::vector<int>{7});
    m_chooser->m_queue.clear();
    m_chooser->PlayAction8NoRepeat(stone.get());
    m_chooser->PlayAction8NoRepeat(stone.get());
    EXPECT_EQ(m_chooser->m_queue, std::vector<int>{7});
    EXPECT_TRUE(g_last_hover_sound_set);
}

// A burst sound without a ball comes from a random group; groups without burst sounds stay
// silent instead of failing.
TEST_F(SoundChooser, BurstSoundWithoutABall)
{
    std::set<int> heard;
    int silent = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SeedRand(seed);
        m_chooser->PlayAction5(nullptr, true);
        const auto ids = Heard();
        if (ids.empty())
            ++silent;
        heard.insert(ids.begin(), ids.end());
        m_fake.Advance(1000);
    }
    EXPECT_GT(silent, 0);  // "face2" and "face4" have no burst sound
    EXPECT_EQ(heard, (std::set<int>{5, 14, 34, 53, 63, 73}));
    EXPECT_TRUE(m_chooser->m_queue.empty());
}

// Comments play at once, beside a queued ball sound; voices are numbered in name order from
// 5000, 6000 and 7000, and a missing folder stays silent.
TEST_F(SoundChooser, CommentsPlayAtOnce)
{
    EXPECT_EQ(m_chooser->m_voice1, (std::vector<int>{5000, 5001, 5002}));
    EXPECT_EQ(m_sound.m_sounds.at(5000).m_file_name, m_root + "wav/1/C.WAV");
    EXPECT_EQ(m_sound.m_sounds.at(5002).m_file_name, m_root + "wav/1/b.wav");
    EXPECT_TRUE(m_chooser->m_voice2.empty());
    EXPECT_EQ(m_chooser->m_voice3, std::vector<int>{7000});

    game_test::BallPtr ball(m_env.MakeBall("0"));
    m_chooser->PlayAction3(ball.get());
    m_chooser->PlayVoice3(ball.get());
    EXPECT_EQ(Heard(), std::vector<int>{7000});
    m_chooser->PlayVoice2(ball.get());
    EXPECT_TRUE(Heard().empty());
    m_chooser->Update(30);
    const auto ids = Heard();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(ids[0] == 2 || ids[0] == 3);
    m_chooser->PlayVoice1(ball.get());
    const auto voice = Heard();
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_GE(voice[0], 5000);
    EXPECT_LE(voice[0], 5002);
}

TEST(SoundChooserFiles, MissingListAndTheRealDataSet)
{
    FakeAudio fake;
    OSound sound(fake);
    const std::string empty = MakeTempFolder() + "/";
    CSoundStorage missing(sound, empty);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_TRUE(sound.m_sounds.empty());
    std::filesystem::remove_all(empty);

    CSoundStorage real(sound, real_data::DataPath(""));
    ASSERT_TRUE(real.IsLoaded());
    size_t listed = 0;
    for (int g = 0; g < kSoundGroups; ++g)
        for (int a = 0; a < kSoundActions; ++a)
            for (int id : real.m_group_sounds[g][a]) {
                ++listed;
                EXPECT_EQ(sound.m_sounds.count(id), 1u) << id;
            }
    EXPECT_GT(listed, 40u);
    EXPECT_FALSE(real.m_voice1.empty());
    EXPECT_FALSE(real.m_voice2.empty());
    EXPECT_FALSE(real.m_voice3.empty());
    EXPECT_EQ(real.m_voice2.front(), kVoice2Base);
}
