// Saving and restoring a level in play: save -> text -> load -> save gives the same text at every
// stage of a level (start, flight, glide, burst, fall, rows being added, end animation), strategy
// and arcade; saving leaves the running game as it was.

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/field/AddRow.h"
#include "game/grid/CBall.h"
#include "game/level/CEndGame.h"
#include "game/field/CGameField.h"
#include "game/grid/CGameNet.h"
#include "game/level/CStepGame.h"
#include "game/demo/CStepGameDemo.h"
#include "game/level/CTimeGame.h"
#include "game/shot/ExplodeControl.h"
#include "game/shot/FallControl.h"
#include "game/shot/FlyControl.h"
#include "tests/support/GameFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>

using game_test::GameEnv;

namespace {

std::string SaveText(CGame& game)
{
    OConfig config;
    game.Save(&config);
    return config.ToText();
}

// The first line where two texts differ, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream ia(a), ib(b);
    std::string la, lb;
    int line = 1;
    while (true) {
        const bool ea = !std::getline(ia, la);
        const bool eb = !std::getline(ib, lb);
        if (ea && eb)
            return "same";
        if (ea || eb || la != lb)
            return "line " + std::to_string(line) + ": [" + la + "] vs [" + lb + "]";
        ++line;
    }
}

class SavedLevel : public ::testing::TestWithParam<bool> {
protected:
    std::unique_ptr<CGame> Fresh(GameEnv& env)
    {
        if (GetParam())
            return std::make_unique<CTimeGame>(env.m_engine.get(), &env.m_store, "easy", false);
        return std::make_unique<CStepGame>(env.m_engine.get(), &env.m_store, "easy", false);
    }
    // Loads the text into a new level on the second store and saves that again.
    void ExpectRoundTrip(const std::string& text, const char* stage)
    {
        auto copy = Fresh(m_other);
        OConfig parsed;
        ASSERT_EQ(parsed.LoadFromString(text), 0);
        std::string why;
        ASSERT_TRUE(copy->Load(&parsed, &why)) << stage << ": " << why;
        const std::string again = SaveText(*copy);
        EXPECT_TRUE(again == text) << stage << ": " << FirstDifference(text, again);
    }

    // The real grid's size: a level on it lasts long enough to pass through every stage.
    static std::string Params() { return game_test::ParamText({{"width", "12"}, {"height", "12"}}); }

    GameEnv m_env{true, Params()};
    GameEnv m_other{true, Params()};
};

}  // namespace

TEST_P(SavedLevel, EveryStageOfADemoLevelComesBackAsItWas)
{
    SeedRand(21);
    CStepGameDemo demo(m_env.m_engine.get(), &m_env.m_store, "easy", false, GetParam());
    std::set<std::string> stages;
    for (int tick = 0; tick < 6000 && !demo.m_is_over; ++tick) {
        demo.Update(30);
        std::string stage;
        if (demo.m_new_game)
            stage = "level start";
        else if (demo.m_add_row->m_status != AddRow::kIdle)
            stage = "rows";
        else if (demo.m_fly_control->m_status == FlyControl::kFlying)
            stage = "flight";
        else if (demo.m_fly_control->m_status == FlyControl::kGliding)
            stage = "glide";
        else if (demo.m_explode_control->m_status == ExplodeControl::kBursting)
            stage = "burst";
        else if (demo.m_fall_control->m_status != FallControl::kIdle)
            stage = "fall";
        else
            continue;
        // Every new stage, and now and then within one.
        if (stages.insert(stage).second || tick % 37 == 0) {
            ExpectRoundTrip(SaveText(demo), stage.c_str());
            if (HasFatalFailure())
                return;
        }
    }
    for (const char* s : {"level start", "rows", "flight", "glide", "burst", "fall"})
        EXPECT_TRUE(stages.count(s)) << s;
}

TEST_P(SavedLevel, TheEndAnimationComesBackInItsPhase)
{
    SeedRand(4);
    auto game = Fresh(m_env);
    for (int t = 0; t < 1000 && game->m_new_game; ++t)
        game->Update(30);
    // A ball in the bottom row loses the level.
    CBall* low = m_env.MakeBall("3");
    low->m_net = game->m_net;
    ASSERT_TRUE(game->m_net->PutBall(low, 2, m_env.m_store.height - 1));
    game->Update(30);
    ASSERT_NE(game->m_end_game, nullptr);
    ExpectRoundTrip(SaveText(*game), "end animation, bursting");
    for (int t = 0; t < 1000 && game->m_end_game->m_phase == CEndGame::kBursting; ++t)
        game->Update(30);
    ASSERT_EQ(game->m_end_game->m_phase, CEndGame::kWaiting);
    ExpectRoundTrip(SaveText(*game), "end animation, waiting");
}

TEST_P(SavedLevel, SavingLeavesTheGameAsItWas)
{
    // Two demos from the same seed; one is saved every tick. Both play the same level.
    SeedRand(8);
    CStepGameDemo saved(m_env.m_engine.get(), &m_env.m_store, "easy", false, GetParam());
    std::vector<std::string> texts;
    for (int tick = 0; tick < 3000 && !saved.m_is_over; ++tick) {
        saved.Update(30);
        texts.push_back(SaveText(saved));
    }
    SeedRand(8);
    CStepGameDemo plain(m_other.m_engine.get(), &m_other.m_store, "easy", false, GetParam());
    for (size_t tick = 0; tick < texts.size(); ++tick) {
        plain.Update(30);
        if (tick % 50 == 0 || tick + 1 == texts.size()) {
            const std::string text = SaveText(plain);
            ASSERT_TRUE(text == texts[tick]) << "tick " << tick << ": " << FirstDifference(texts[tick], text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SavedLevel, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Arcade" : "Strategy";
});
