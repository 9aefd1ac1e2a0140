// The field's sounds through the real chooser and the fake audio: the push of every row pass,
// the launcher ball's sound when the next ball moves up, and the shot.

#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "engine/OClip.h"
#include "engine/OSound.h"
#include "engine/Random.h"
#include "game/field/AddRow.h"
#include "game/field/CGameField.h"
#include "game/field/CMoveMasterBall.h"
#include "game/grid/CSoundStorage.h"
#include "platform/fake/FakeAudio.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/FieldFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

using namespace game_test;

namespace {

class FieldSounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedRand(3);
        m_root = MakeTempFolder() + "/";
        std::filesystem::create_directories(m_root + "wav");
        // Plain balls: action 1 is sound 11, the shot (action 3) sound 13; face 1 balls sound 18
        // for the hover and idle animations.
        ASSERT_TRUE(
            WriteEncipheredFile((m_root + "wav/sounds.cfg").c_str(),
                                "cball = { a1=[11] a3=[13] } face1 = { a2=[12] a8=[18] } face3 = { a2=[32] }\n",
                                QV_KEY_GAME, 8));
        for (int id : {11, 12, 13, 18, 32})
            ASSERT_TRUE(
                WriteFileBytes(m_root + "wav/" + std::to_string(id) + ".wav", MakeToneWav(1, 16, 22050, 50)));
        ASSERT_TRUE(WriteFileBytes(m_root + "g5.wav", MakeToneWav(1, 16, 22050, 50)));
        m_chooser = std::make_unique<CSoundStorage>(m_sound, m_root);
        // The game screen registers the row push under its own id.
        ASSERT_TRUE(m_sound.Load(AddRow::kPassSoundId, m_root + "g5.wav"));
        m_store.m_sound_storage = m_chooser.get();
        m_store.field_bonus = std::vector<int>(6, 0);
        m_store.bonus = std::vector<int>(6, 0);
        m_store.face_prob = 0;
        std::fill(std::begin(m_store.m_colors), std::end(m_store.m_colors), 1);
    }
    void TearDown() override
    {
        m_store.m_sound_storage = nullptr;
        std::filesystem::remove_all(m_root);
    }
    int Plays(int id)
    {
        const auto voice = m_sound.m_sounds.at(id).m_image_voice;
        int n = 0;
        for (const auto& p : m_fake.Plays())
            n += p.voice == voice ? 1 : 0;
        return n;
    }

    FakeAudio m_fake;
    OSound m_sound{m_fake};
    std::unique_ptr<CSoundStorage> m_chooser;
    std::string m_root;
    FieldWorld m_world;
    CSrcStorage& m_store = m_world.m_store;
};

}  // namespace

TEST_F(FieldSounds, RowPushOnEveryPass)
{
    m_world.Load({"S . S", " S"});
    m_world.m_add_row->Start(3);
    m_world.Settle();
    EXPECT_EQ(Plays(AddRow::kPassSoundId), 3);
}

TEST_F(FieldSounds, LauncherBallAndShot)
{
    m_world.Load({"0 0 1 1 2 2 3 3"});
    m_world.m_field->UpdateColours();
    m_world.m_add_row->m_status = AddRow::kIdle;
    g_colour_lost = false;
    m_world.m_field->Update(30);  // the tank
    EXPECT_TRUE(m_chooser->m_queue.empty());
    m_world.m_field->Update(30);  // the launcher: action 1 for the ball that moved up
    EXPECT_EQ(m_chooser->m_queue, std::vector<int>{11});
    m_chooser->m_queue.clear();
    m_world.m_field->Shoot(200, 100);
    EXPECT_EQ(m_chooser->m_queue, std::vector<int>{13});
}

TEST_F(FieldSounds, HoverAndIdleAnimationsSoundOncePerCooldown)
{
    m_world.Load({"0a 0a 1 1"});
    CBall* hovered = m_world.m_net->GetBall(1, 0);
    const dpoint centre = hovered->Centre();
    m_store.m_sound_cooldown = -1;
    m_world.m_field->Aim(static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_EQ(m_chooser->m_queue, std::vector<int>{18});
    EXPECT_EQ(m_store.m_sound_cooldown, m_store.m_sound_cooldown_period);
    // The animation plays on every move; the sound waits for the cooldown.
    m_chooser->m_queue.clear();
    m_world.m_field->Aim(static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_TRUE(m_chooser->m_queue.empty());

    // The idle animation of a face ball asks for the same action when the cooldown is over.
    m_store.m_sound_cooldown = -1;
    m_store.m_probability_animation = 100;
    m_world.m_field->m_anim_timer = -1;
    m_world.m_field->Update(0);
    EXPECT_EQ(m_chooser->m_queue, std::vector<int>{18});
    EXPECT_EQ(m_world.m_field->m_anim_timer, m_store.m_timer_before_animation);
}

TEST_F(FieldSounds, LauncherBallAnnouncesItsStartOnlyStrictlyInsideATick)
{
    // The start sound plays when the pause ends strictly between two clock readings: a pause
    // that is a multiple of 30 never sounds, nor, for face 3 (60 ms a tick), one 30 to 60 past
    // a multiple of 60.
    struct Case {
        int face, pause;
        bool sounds;
    };
    const Case cases[] = {{1, 45, true}, {1, 60, false}, {1, 5415, true}, {3, 135, true}, {3, 100, false}};
    for (const Case& c : cases) {
        m_store.m_pause_before_move = c.pause;
        m_store.m_horisont_vel = 0;  // no walls: only the start can sound
        m_store.m_vertical_vel = 0;
        m_store.m_gravity = 0;
        CMoveMasterBall mover(&m_store);
        CBall* ball = m_world.MakeBall(c.face == 1 ? "1a" : "1c");
        ball->m_clp->m_pos[0] = 200;  // between the walls and high above the launcher
        ball->m_clp->m_pos[1] = 400;
        m_chooser->m_queue.clear();
        mover.Update(ball);
        bool heard = false;
        for (int tick = 0; tick < 200; ++tick) {
            mover.Update(ball);
            heard = heard || !m_chooser->m_queue.empty();
        }
        EXPECT_EQ(heard, c.sounds) << "face " << c.face << " pause " << c.pause;
        CBall::DeleteWithClip(ball);
    }
}
