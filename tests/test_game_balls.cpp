// A ball on its own: its saved keys, its face animation, and its clip's life on the screen.
#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/bonus/CBonusAnimation.h"
#include "game/grid/CSimpleBall.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/GameFixtures.h"
#include "tests/support/RealData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using game_test::BallPtr;
using game_test::GameEnv;

// The ball's keys under its prefix, written and read back; the stopped flag is written only.
TEST(GameBall, SaveAndLoadTheBallKeys)
{
    GameEnv env;
    BallPtr ball(env.MakeBall("3c"));
    OClip* clip = ball->m_clp;
    clip->m_pos[0] = 101.5;
    clip->m_pos[1] = 202.25;
    clip->m_pos[2] = 3;
    clip->m_vel[0] = -4.5;
    clip->m_vel[1] = 7;
    clip->m_Visible = false;
    clip->m_AutoMove = true;
    clip->m_Stop = true;
    clip->SetFrame(0, 4);
    ball->m_end_pos_i = 5;
    ball->m_end_pos_j = 6;
    ball->m_is_check = 1;
    OConfig saved;
    ball->Save(&saved, "ball27.");
    const struct {
        const char* key;
        const char* raw;
    } keys[] = {
        {"ball27.m_character", "3"},    {"ball27.m_color", "3"},    {"ball27.m_end_pos_i", "5"},
        {"ball27.m_end_pos_j", "6"},    {"ball27.m_is_check", "1"}, {"ball27.m_clp_Visible", "0"},
        {"ball27.m_clp_AutoMove", "1"}, {"ball27.m_clp_Stop", "1"}, {"ball27.m_clp_cGroup", "4"},
        {"ball27.m_clp_cFrame", "0"},
    };
    for (const auto& k : keys)
        EXPECT_EQ(saved.m_values[k.key], k.raw) << k.key;
    int n = 0;
    double* pos = saved.GetFloatArray("ball27.m_clp_pos", &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(pos[1], 202.25);
    delete[] pos;

    OConfig text;
    ASSERT_EQ(text.LoadFromString(saved.ToText()), 0);
    BallPtr loaded(env.MakeBall("0"));
    loaded->Load(&text, "ball27.");
    EXPECT_EQ(loaded->m_color, 3);
    EXPECT_EQ(loaded->m_character, 3);
    EXPECT_EQ(loaded->m_end_pos_i, 5);
    EXPECT_EQ(loaded->m_end_pos_j, 6);
    EXPECT_EQ(loaded->m_is_check, 1);
    EXPECT_DOUBLE_EQ(loaded->m_clp->m_pos[0], 101.5);
    EXPECT_DOUBLE_EQ(loaded->m_clp->m_vel[0], -4.5);
    EXPECT_FALSE(loaded->m_clp->m_Visible);
    EXPECT_TRUE(loaded->m_clp->m_AutoMove);
    EXPECT_FALSE(loaded->m_clp->m_Stop);  // not read back
    EXPECT_EQ(loaded->m_clp->m_cGroup, 4);

    // A flag reads true only when it is 1.
    text.SetInt("ball27.m_is_check", 2);
    loaded->Load(&text, "ball27.");
    EXPECT_EQ(loaded->m_is_check, 0);
}

// A face ball whose look has played out winks with one of its face's two animations (in the
// ball's colour); a running animation is not restarted; a ball without a face never winks.
TEST(GameBall, FaceAnimation)
{
    GameEnv env;
    BallPtr plain(env.MakeBall("2"));
    plain->m_clp->m_Stop = true;
    OClip* before = plain->m_clp;
    plain->Animate(true);
    EXPECT_EQ(plain->m_clp, before);

    std::set<int> variants;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SeedRand(seed);
        BallPtr face(env.MakeBall("4b"));
        face->m_clp->m_pos[0] = 77;
        OClip* still = face->m_clp;
        face->Animate(true);
        EXPECT_EQ(face->m_clp, still) << "still animating its look";
        face->m_clp->m_Stop = true;
        face->Animate(false);
        EXPECT_EQ(face->m_clp, still);
        face->Animate(true);
        ASSERT_NE(face->m_clp, still);
        EXPECT_EQ(face->m_clp->m_pos[0], 77);
        EXPECT_EQ(face->m_clp->m_cGroup, 4);  // the ball's colour
        EXPECT_FALSE(face->m_clp->m_AutoMove);
        EXPECT_FALSE(face->m_clp->m_Stop);
        // A copy of one of face 2's two animations (templates 2 and 3).
        variants.insert(face->m_clp->m_width - game_test::kCell);
        // The new clip is on the screen, the old one is gone.
        const auto& clips = env.m_engine->m_clips;
        EXPECT_NE(std::find(clips.begin(), clips.end(), face->m_clp), clips.end());
        EXPECT_EQ(std::find(clips.begin(), clips.end(), still), clips.end());
    }
    EXPECT_EQ(variants, (std::set<int>{2, 3}));
}

namespace {

// Every frame of every group, pixels and mask, as text to compare.
std::string FramesOf(const OClip* clip)
{
    std::string out;
    std::vector<const OClip*> holders;
    if (clip->m_groups.empty())
        holders.push_back(clip);
    for (const OClip* g : clip->m_groups)
        holders.push_back(g);
    for (const OClip* h : holders) {
        for (const OBitmap* f : h->m_frames) {
            out += std::to_string(f->GetWidth()) + "x" + std::to_string(f->GetHeight()) + ":";
            for (int y = 0; y < f->GetHeight(); ++y)
                for (int x = 0; x < f->GetWidth(); ++x)
                    out += std::to_string(f->GetPixel(x, y)) + ",";
            if (const uint8_t* m = f->GetAlphaMask())
                out.append(reinterpret_cast<const char*>(m), size_t(f->GetWidth()) * (f->GetHeight() + 1) + 1);
            out += "|";
        }
        out += "#";
    }
    return out;
}

}  // namespace

// A face's animations are read from their files when a ball first winks with them, and then
// kept: the ball winks with exactly the frames a load at start-up gave. A file gone or damaged
// since start-up is named once on stderr and the ball stays still; the game goes on.
TEST(GameBall, FaceAnimationsReadWhenFirstShown)
{
    namespace fs = std::filesystem;
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    GameEnv env;
    const std::vector<unsigned char> good = ReadFileBytes(real_data::DataPath("clp/b0/21a.clp"));
    ASSERT_GT(good.size(), 1000u);
    std::vector<unsigned char> damaged = good;
    damaged.resize(damaged.size() / 2);
    const struct {
        int index;
        const char* file;  // in the folder; none written for a missing one
        const std::vector<unsigned char>* bytes;
    } files[] = {
        {2, "21a.clp", &good},
        {3, "22a.clp", &good},     // face 2: both variants read well
        {4, "gone.clp", nullptr},  // face 3: one file missing, one damaged
        {5, "half.clp", &damaged},
    };
    for (const auto& f : files) {
        delete env.m_store.m_face_clips[f.index];
        env.m_store.m_face_clips[f.index] = nullptr;
        env.m_store.m_face_files[f.index] = folder + "/" + f.file;
        if (f.bytes) {
            ASSERT_TRUE(WriteFileBytes(env.m_store.m_face_files[f.index], *f.bytes));
        }
    }
    OClip eager;
    ASSERT_TRUE(eager.LoadFromFile(real_data::DataPath("clp/b0/21a.clp").c_str()));
    const std::string expected = FramesOf(&eager);
    EXPECT_EQ(env.m_store.m_face_clips[2], nullptr) << "nothing read before a ball shows it";

    for (unsigned seed = 1; seed <= 8; ++seed) {
        SeedRand(seed);
        BallPtr ball(env.MakeBall("2b"));
        ball->m_clp->m_Stop = true;
        ball->Animate(true);
        ASSERT_NE(ball->m_clp->m_groups.size(), 0u);
        EXPECT_EQ(FramesOf(ball->m_clp), expected) << "seed " << seed;
        EXPECT_EQ(ball->m_clp->m_cGroup, 2);
    }
    ASSERT_NE(env.m_store.m_face_clips[2], nullptr);
    ASSERT_NE(env.m_store.m_face_clips[3], nullptr);
    // Kept: the file going away later changes nothing.
    const OClip* kept = env.m_store.m_face_clips[2];
    fs::remove(env.m_store.m_face_files[2]);
    EXPECT_EQ(env.m_store.FaceClip(2), kept);

    // A game out of sight lets go of the animations it read, not of the stand-ins it was given;
    // a clip copied before keeps its frames, and the next wink reads the file again.
    const OClip* given = env.m_store.m_face_clips[0];
    OClip copied(env.m_store.FaceClip(3), 0);
    env.m_store.ForgetReadTemplates();
    EXPECT_EQ(env.m_store.m_face_clips[2], nullptr);
    EXPECT_EQ(env.m_store.m_face_clips[3], nullptr);
    EXPECT_EQ(env.m_store.m_face_clips[0], given);
    EXPECT_EQ(FramesOf(&copied), expected);
    ASSERT_NE(env.m_store.FaceClip(3), nullptr);
    EXPECT_EQ(FramesOf(env.m_store.FaceClip(3)), expected);

    testing::internal::CaptureStderr();
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SeedRand(seed);
        BallPtr ball(env.MakeBall("3c"));
        OClip* still = ball->m_clp;
        still->m_Stop = true;
        ball->Animate(true);
        EXPECT_EQ(ball->m_clp, still) << "seed " << seed;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    for (const char* name : {"gone.clp", "half.clp"}) {
        const std::string path = folder + "/" + name;
        const size_t at = said.find(path);
        ASSERT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(path, at + 1), std::string::npos) << "said once: " << said;
    }
    EXPECT_NE(said.find("not found"), std::string::npos) << said;
    EXPECT_NE(said.find("damaged"), std::string::npos) << said;
    EXPECT_EQ(env.m_store.m_face_clips[4], nullptr);
    EXPECT_EQ(env.m_store.m_face_clips[5], nullptr);
    fs::remove_all(folder);
}

// A bonus kind's animation is read when a bonus first plays it, then kept, and plays the frames a
// load at start-up gave; one gone or damaged since start-up is named once and the ball keeps
// its look.
TEST(GameBall, BonusAnimationsReadWhenFirstPlayed)
{
    namespace fs = std::filesystem;
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    GameEnv env;
    const std::vector<unsigned char> good = ReadFileBytes(real_data::DataPath("clp/b1/5a.clp"));
    ASSERT_GT(good.size(), 1000u);
    const std::vector<unsigned char> damaged(good.begin(), good.begin() + static_cast<long>(good.size() / 3));
    const struct {
        int kind;
        const char* file;
        const std::vector<unsigned char>* bytes;  // none: no file
    } files[] = {{5, "5a.clp", &good}, {7, "gone.clp", nullptr}, {8, "third.clp", &damaged}};
    for (const auto& f : files) {
        delete env.m_store.m_bonus_active_clips[f.kind - 1];
        env.m_store.m_bonus_active_clips[f.kind - 1] = nullptr;
        env.m_store.m_bonus_active_files[f.kind - 1] = folder + "/" + f.file;
        if (f.bytes) {
            ASSERT_TRUE(WriteFileBytes(env.m_store.m_bonus_active_files[f.kind - 1], *f.bytes));
        }
    }
    OClip eager;
    ASSERT_TRUE(eager.LoadFromFile(real_data::DataPath("clp/b1/5a.clp").c_str()));

    BallPtr ball(env.MakeBall("3"));
    ball->m_clp->m_Stop = true;
    EXPECT_EQ(env.m_store.m_bonus_active_clips[4], nullptr) << "nothing read before a bonus plays it";
    PlayBonusAnimation(ball.get(), 5, false);
    EXPECT_EQ(FramesOf(ball->m_clp), FramesOf(&eager));
    EXPECT_EQ(ball->m_clp->m_cGroup, 3);
    const OClip* kept = env.m_store.m_bonus_active_clips[4];
    ASSERT_NE(kept, nullptr);
    fs::remove(env.m_store.m_bonus_active_files[4]);
    EXPECT_EQ(env.m_store.BonusActiveClip(5), kept) << "kept once read";

    testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        for (int kind : {7, 8}) {
            BallPtr still(env.MakeBall("2"));
            OClip* look = still->m_clp;
            look->m_Stop = true;
            PlayBonusAnimation(still.get(), kind, false);
            EXPECT_EQ(still->m_clp, look) << "kind " << kind;
        }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    for (const auto& [name, fault] : {std::pair<const char*, const char*>{"gone.clp", "not found"},
                                      std::pair<const char*, const char*>{"third.clp", "is damaged"}}) {
        const std::string line = folder + "/" + name + " " + fault;
        const size_t at = said.find(line);
        ASSERT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(name, at + line.size()), std::string::npos) << "said once: " << said;
    }
    fs::remove_all(folder);
}

TEST(GameBall, MergeUniquePointsKeepsOrder)
{
    std::vector<spoint> into = {{1, 1}, {2, 1}};
    CBall::MergeUniquePoints(&into, {{2, 1}, {0, 0}, {1, 1}, {0, 0}, {5, 5}});
    EXPECT_EQ(game_test::CellsText(into), "(1,1) (2,1) (0,0) (5,5)");
}
