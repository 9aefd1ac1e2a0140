// The end of a lost level: one ball bursts a tick into three fragments, stones make none but
// still sound, "Click to continue" comes once every ball and fragment is gone, clicks before it
// are ignored, and a saved animation comes back in its phase.

#include "engine/CLabel.h"
#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/OSound.h"
#include "engine/Random.h"
#include "game/level/CEndGame.h"
#include "game/grid/CSoundStorage.h"
#include "platform/fake/FakeAudio.h"
#include "tests/support/GameFixtures.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using game_test::GameEnv;

namespace {

class EndGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedRand(7);
        g_fragment_step = 0;
        for (OClip*& g : m_font)
            g = screen_test::SolidClip(20, 20, {0x123456});
        m_env.m_store.m_font2 = m_font;
    }
    void TearDown() override
    {
        m_env.m_engine->RemoveAll(true);
        for (OClip*& g : m_font)
            delete g;
    }
    int OnScreen(const OClip* clip) const
    {
        const auto& clips = m_env.m_engine->m_clips;
        return static_cast<int>(std::count(clips.begin(), clips.end(), clip));
    }
    int Balls() const
    {
        int n = 0;
        for (int i = 0; i < m_env.m_net->m_width; ++i)
            for (int j = 0; j < m_env.m_net->m_height; ++j)
                n += m_env.m_net->GetBall(i, j) ? 1 : 0;
        return n;
    }

    GameEnv m_env;
    OClip* m_font[CLabel::kGlyphCount] = {};
};

}  // namespace

TEST_F(EndGame, BurstsOneBallATickThenWaitsForTheLastFragment)
{
    m_env.Load({"0 1 2 3", " 4 5 0 1"});
    CEndGame end(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    ASSERT_EQ(end.m_pending_cells.size(), 8u);
    for (int t = 1; t <= 8; ++t) {
        end.Tick(30);
        EXPECT_EQ(Balls(), 8 - t);
        EXPECT_EQ(end.m_phase, CEndGame::kBursting);
        // Three fragments per ball, none lost yet in the first frame step.
        if (t < 5) {
            EXPECT_EQ(end.m_fragments.size(), static_cast<size_t>(3 * t));
        }
    }
    for (OClip* f : end.m_fragments) {
        EXPECT_EQ(OnScreen(f), 1);
        EXPECT_FALSE(f->m_AutoMove);
    }
    int ticks = 0;
    bool fragments_left_before = true;
    while (end.m_phase == CEndGame::kBursting && ticks < 200) {
        fragments_left_before = !end.m_fragments.empty();
        EXPECT_EQ(end.m_label, nullptr);
        end.Tick(30);
        ++ticks;
    }
    ASSERT_EQ(end.m_phase, CEndGame::kWaiting);
    // The label comes on the tick after the last fragment vanished.
    EXPECT_FALSE(fragments_left_before);
    ASSERT_NE(end.m_label, nullptr);
    EXPECT_EQ(end.m_label->m_text, "Click to continue");
    ASSERT_FALSE(end.m_label->m_letters.empty());
    EXPECT_DOUBLE_EQ(end.m_label->m_letters.front()->m_pos[2], 10);
}

TEST_F(EndGame, AnEmptyGridWaitsForTheClickAtOnce)
{
    CEndGame end(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    end.OnClick(100, 100);
    EXPECT_EQ(end.m_is_finished, 0);
    end.Tick(30);
    EXPECT_EQ(end.m_phase, CEndGame::kWaiting);
    ASSERT_NE(end.m_label, nullptr);
    end.OnClick(100, 100);
    EXPECT_EQ(end.m_is_finished, 1);
}

TEST_F(EndGame, AStoneDrawnFirstNeitherEndsTheBurstingNorStaysSilent)
{
    FakeAudio audio;
    OSound sound(audio);
    CSoundStorage chooser(sound, "/nonexistent/");
    chooser.m_group_sounds[0][4] = {55};  // plain balls, action 5
    chooser.m_group_sounds[7][4] = {77};  // stones and other bonus balls
    m_env.m_store.m_sound_storage = &chooser;
    m_env.Load({"S 1 2"});
    CEndGame end(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    end.m_pending_cells = {{0, 0}, {1, 0}, {2, 0}};

    end.Tick(30);
    EXPECT_EQ(m_env.m_net->GetBall(0, 0), nullptr);
    EXPECT_TRUE(end.m_fragments.empty());
    EXPECT_EQ(chooser.m_queue, std::vector<int>{77});
    // The remaining balls still burst: the stone made no fragment, but balls are pending.
    EXPECT_EQ(end.m_phase, CEndGame::kBursting);
    end.Tick(30);
    end.Tick(30);
    EXPECT_EQ(Balls(), 0);
    EXPECT_EQ(end.m_fragments.size(), 6u);
    m_env.m_store.m_sound_storage = nullptr;
}

TEST_F(EndGame, ClicksBeforeTheLabelAreIgnored)
{
    m_env.Load({"0 1"});
    CEndGame end(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    int ticks = 0;
    while (end.m_phase == CEndGame::kBursting && ticks++ < 200) {
        end.OnClick(300, 300);
        end.Tick(30);
    }
    EXPECT_EQ(end.m_is_finished, 0);
    // Fireworks run until the click.
    for (int t = 0; t < 400; ++t)
        end.Tick(30);
    EXPECT_EQ(end.m_is_finished, 0);
    end.OnClick(300, 300);
    EXPECT_EQ(end.m_is_finished, 1);
}

TEST_F(EndGame, FireworksRiseBurstAndFadeOnTheScreen)
{
    auto end = std::make_unique<CEndGame>(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    end->Tick(30);
    ASSERT_EQ(end->m_phase, CEndGame::kWaiting);
    size_t most_sparks = 0;
    for (int t = 0; t < 2000; ++t) {
        end->Tick(30);
        m_env.m_engine->Tick(30);
        most_sparks = std::max(most_sparks, end->m_sparks.size() + end->m_small_sparks.size());
        for (OClip* c : end->m_rockets)
            ASSERT_EQ(OnScreen(c), 1);
    }
    EXPECT_GT(most_sparks, 0u);
    EXPECT_FALSE(m_env.m_engine->m_clips.empty());
    // Everything it made goes with it.
    end.reset();
    EXPECT_TRUE(m_env.m_engine->m_clips.empty());
}

TEST_F(EndGame, SaveAndLoadKeepThePhase)
{
    m_env.Load({"0 1 2"});
    {
        CEndGame end(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
        OConfig saved;
        end.Save(&saved);
        EXPECT_EQ(saved.GetInt("EndGame.m_phase", -1), 0);
        EXPECT_EQ(saved.GetInt("EndGame.m_is_finished", -1), 0);

        CEndGame again(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
        ASSERT_TRUE(again.Load(&saved));
        EXPECT_EQ(again.m_phase, CEndGame::kBursting);
        EXPECT_EQ(again.m_pending_cells.size(), 3u);
    }
    OConfig waiting;
    waiting.SetInt("EndGame.m_is_finished", 0);
    waiting.SetInt("EndGame.m_phase", 1);
    CEndGame loaded(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    ASSERT_TRUE(loaded.Load(&waiting));
    EXPECT_EQ(loaded.m_phase, CEndGame::kWaiting);
    ASSERT_NE(loaded.m_label, nullptr);
    // In front of the fireworks once restored.
    EXPECT_DOUBLE_EQ(loaded.m_label->m_letters.front()->m_pos[2], -10);

    OConfig none;
    CEndGame missing(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    EXPECT_FALSE(missing.Load(&none));
}
