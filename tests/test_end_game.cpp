// The end of a lost level: one ball bursts a tick into three fragments, stones make none but
// still sound, "Click to continue" comes once every ball and fragment is gone, clicks before it
// are ignored, and a saved animation comes back in its phase.

#include "engine/CLabel.h"
#include "engine/OBitmap.h"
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
#include <map>
#include <cmath>
#include <vector>
#include <memory>

using game_test::GameEnv;

namespace {

// Steps CEndGame by hand, 30 per tick, over the grid, store and engine of a GameEnv, and reads its
// phase, clips, label and finish flag directly. A test loads a grid or leaves it empty, builds the
// animation on it, ticks until kBursting gives way to kWaiting, and then clicks or goes on
// ticking. The two tests that watch fireworks tick the engine as well, after the animation. SetUp
// fixes the random seed, so a run repeats exactly.
class EndGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The generator and g_fragment_step are globals that outlive a test, so both are reset
        // here; otherwise the outcome would depend on which tests ran before.
        SeedRand(7);
        g_fragment_step = 0;
        // Each glyph slot gets a plain 20 by 20 clip, so the label can build its letters without a
        // font being loaded.
        for (OClip*& g : m_font)
            g = screen_test::SolidClip(20, 20, {0x123456});
        m_env.m_store.m_font2 = m_font;
    }
    void TearDown() override
    {
        // The engine is emptied while the glyph clips still exist; they are deleted only after
        // nothing is left on its list.
        m_env.m_engine->RemoveAll(true);
        for (OClip*& g : m_font)
            delete g;
    }
    // Counts how often the pointer stands in the engine's list: 0 means never added or already
    // removed, 2 would mean added twice.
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
    // The fixture owns these clips; the store only gets a pointer to the array.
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
            // After tick 4 that is 3 * 4 = 12 fragments. From tick 5 on the number is left open,
            // since the earliest ones may be gone.
            EXPECT_EQ(end.m_fragments.size(), static_cast<size_t>(3 * t));
        }
    }
    for (OClip* f : end.m_fragments) {
        EXPECT_EQ(OnScreen(f), 1);
        EXPECT_FALSE(f->m_AutoMove);
    }
    int ticks = 0;
    bool fragments_left_before = true;
    // Only the animation is ticked here, never the engine, so the fragments must be moved and
    // removed by CEndGame itself. The cap of 200 turns a burst that never ends into a failed
    // assertion instead of a hang.
    while (end.m_phase == CEndGame::kBursting && ticks < 200) {
        // Sampled before the tick, so after the loop it tells whether fragments were left when the
        // phase-changing tick began.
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
    // A label made by Tick stands at depth 10, unlike a restored one, which
    // SaveAndLoadKeepThePhase expects at -10.
    EXPECT_DOUBLE_EQ(end.m_label->m_letters.front()->m_pos[2], 10);
}

TEST_F(EndGame, AnEmptyGridWaitsForTheClickAtOnce)
{
    // No grid is loaded, so there are no pending cells. The first click still falls in the
    // bursting phase and must do nothing; a single tick is then enough to reach the label.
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
    // Only two groups hold a sound, each with its own number, so the queue shows which group was
    // asked: 77 for the stone, 55 for a plain ball.
    chooser.m_group_sounds[0][4] = {55};  // plain balls, action 5
    chooser.m_group_sounds[7][4] = {77};  // stones and other bonus balls
    m_env.m_store.m_sound_storage = &chooser;
    m_env.Load({"S 1 2"});
    CEndGame end(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    // The order is set by hand to make the stone surely the first cell taken.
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
    // Two plain balls give 2 * 3 = 6 fragments; the stone adds none.
    EXPECT_EQ(end.m_fragments.size(), 6u);
    // The store outlives the chooser, which is local to this test, so the pointer is cleared
    // before the chooser goes.
    m_env.m_store.m_sound_storage = nullptr;
}

TEST_F(EndGame, ClicksBeforeTheLabelAreIgnored)
{
    m_env.Load({"0 1"});
    CEndGame end(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    int ticks = 0;
    // The click comes before each tick, including the one that brings the label.
    while (end.m_phase == CEndGame::kBursting && ticks++ < 200) {
        end.OnClick(300, 300);
        end.Tick(30);
    }
    EXPECT_EQ(end.m_is_finished, 0);
    // Fireworks run until the click.
    for (int t = 0; t < 400; ++t)
        end.Tick(30);
    // 400 ticks of 30 have passed without a click, so time alone does not finish the animation.
    EXPECT_EQ(end.m_is_finished, 0);
    end.OnClick(300, 300);
    EXPECT_EQ(end.m_is_finished, 1);
}

TEST_F(EndGame, FireworksRiseBurstAndFadeOnTheScreen)
{
    // Held by pointer so that it can be destroyed inside the test and the engine's list examined
    // afterwards.
    auto end = std::make_unique<CEndGame>(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    end->Tick(30);
    ASSERT_EQ(end->m_phase, CEndGame::kWaiting);
    size_t most_sparks = 0;
    for (int t = 0; t < 2000; ++t) {
        end->Tick(30);
        m_env.m_engine->Tick(30);
        // Sparks come and go, so the peak is kept rather than the number at the end.
        most_sparks = std::max(most_sparks, end->m_sparks.size() + end->m_small_sparks.size());
        for (OClip* c : end->m_rockets)
            ASSERT_EQ(OnScreen(c), 1);
    }
    EXPECT_GT(most_sparks, 0u);
    // Without clips on the list here, the check after the reset would prove nothing.
    EXPECT_FALSE(m_env.m_engine->m_clips.empty());
    // Everything it made goes with it.
    end.reset();
    EXPECT_TRUE(m_env.m_engine->m_clips.empty());
}

constexpr double kPi = 3.14159265358979323846;

// Splinter templates whose frames tell colour, frame and look apart: colour c, frame k shows
// c * 100 + k, and with the firework look a second group shows 50 more.
void DistinctSplinters(CSrcStorage& store, bool firework_look)
{
    for (int c = 0; c < kBallColours; ++c) {
        // The old template is freed before its slot is overwritten. With the firework look, colour
        // 2, second group, frame 3 shows 200 + 50 + 3 = 253; a plain template shows 203.
        delete store.m_splinter_clips[c];
        auto* t = new OClip(nullptr);
        for (int g = 0; g < (firework_look ? 2 : 1); ++g) {
            OClip* group = firework_look ? t->AddGroup() : t;
            for (int k = 0; k < 6; ++k)
                group->AddFrame(screen_test::SolidBitmap(10, 10, c * 100 + g * 50 + k));
        }
        t->SetFrame(0, 0);
        store.m_splinter_clips[c] = t;
    }
}

TEST_F(EndGame, EveryBurstIsARingOfSparksOfOneColourAroundItsPoint)
{
    for (const bool firework_look : {false, true}) {
        SCOPED_TRACE(firework_look ? "templates with a firework look" : "plain splinter templates");
        DistinctSplinters(m_env.m_store, firework_look);
        auto end = std::make_unique<CEndGame>(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
        end->Tick(30);
        ASSERT_EQ(end->m_phase, CEndGame::kWaiting);
        int bursts = 0;
        for (int t = 0; t < 3000 && bursts < 12; ++t) {
            // The pointers from before the tick are kept so that the new sparks can be told from
            // the old ones.
            const std::vector<OClip*> before = end->m_sparks;
            end->Tick(30);
            // The sparks made in this tick, by the point they start from: one burst each.
            std::map<std::pair<double, double>, std::vector<const OClip*>> bursts_here;
            for (const OClip* c : end->m_sparks)
                if (std::find(before.begin(), before.end(), c) == before.end())
                    bursts_here[{c->m_pos[0], c->m_pos[1]}].push_back(c);
            for (const auto& burst : bursts_here) {
                const std::vector<const OClip*>& sparks = burst.second;
                ++bursts;
                EXPECT_GE(sparks.size(), 12u);
                std::vector<double> angles;
                // The first spark is the reference for its burst. The remainder by 100 strips the
                // colour: 203 gives 3 and 253 gives 53, whichever colour was drawn.
                const int pixel = sparks.front()->CurrentFrame()->GetPixel(0, 0);
                EXPECT_EQ(pixel % 100, (firework_look ? 50 : 0) + 3)
                    << "the spark frame, of the firework look when there is one";
                for (const OClip* c : sparks) {
                    // With a single path point, the distance from the start to that point is the
                    // spark's whole reach.
                    ASSERT_EQ(c->m_path.size(), 1u);
                    const double dx = c->m_path.front().m_x - c->m_pos[0],
                                 dy = c->m_path.front().m_y - c->m_pos[1];
                    const double reach = std::hypot(dx, dy);
                    EXPECT_GE(reach, 60);
                    EXPECT_LE(reach, 100);
                    angles.push_back(std::atan2(dy, dx));
                    EXPECT_EQ(c->CurrentFrame()->GetPixel(0, 0), pixel) << "one colour a burst";
                }
                // Evenly around: no gap between neighbouring directions wider than 60 degrees.
                std::sort(angles.begin(), angles.end());
                // The gap across the seam at 180 degrees, which sorting leaves open: with a first
                // angle of -170 and a last of 170 it is -170 + 360 - 170 = 20 degrees.
                double widest = angles.front() + 2 * kPi - angles.back();
                for (size_t i = 1; i < angles.size(); ++i)
                    widest = std::max(widest, angles[i] - angles[i - 1]);
                EXPECT_LT(widest, kPi / 3);
            }
            // The engine ticks only after the checks, so new sparks are read where they were made
            // and share one exact starting point per burst.
            m_env.m_engine->Tick(30);
        }
        // The loop also ends after 3000 ticks; this makes sure it ended because enough bursts were
        // examined.
        EXPECT_GE(bursts, 12);
        end.reset();
    }
}

TEST_F(EndGame, SaveAndLoadKeepThePhase)
{
    m_env.Load({"0 1 2"});
    {
        CEndGame end(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
        OConfig saved;
        end.Save(&saved);
        // The default of -1 tells a missing key from a saved 0.
        EXPECT_EQ(saved.GetInt("EndGame.m_phase", -1), 0);
        EXPECT_EQ(saved.GetInt("EndGame.m_is_finished", -1), 0);

        CEndGame again(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
        ASSERT_TRUE(again.Load(&saved));
        EXPECT_EQ(again.m_phase, CEndGame::kBursting);
        // The constructor has already gathered the three cells, so loading must neither lose nor
        // double them.
        EXPECT_EQ(again.m_pending_cells.size(), 3u);
    }
    OConfig waiting;
    waiting.SetInt("EndGame.m_is_finished", 0);
    // Phase 1 is kWaiting. The grid still holds three balls, yet the saved phase decides, and Load
    // makes the label without a tick.
    waiting.SetInt("EndGame.m_phase", 1);
    CEndGame loaded(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    ASSERT_TRUE(loaded.Load(&waiting));
    EXPECT_EQ(loaded.m_phase, CEndGame::kWaiting);
    ASSERT_NE(loaded.m_label, nullptr);
    // In front of the fireworks once restored.
    EXPECT_DOUBLE_EQ(loaded.m_label->m_letters.front()->m_pos[2], -10);

    OConfig none;
    CEndGame missing(m_env.m_net.get(), &m_env.m_store, m_env.m_engine.get());
    // A config without the animation's keys is reported as false.
    EXPECT_FALSE(missing.Load(&none));
}
