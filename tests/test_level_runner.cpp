// Whole levels played by the demo on the real parameters, strategy and arcade, every
// difficulty: every level ends, the score never falls and no ball is ever in two places.

#include "DataKeys.h"
#include "engine/EncipheredFile.h"
#include "tests/support/RealData.h"
#include "tools/levelrun/CLevelRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string RealParams()
{
    std::string text;
    EXPECT_TRUE(ReadEncipheredFile(real_data::DataPath("qorvanet.cfg").c_str(), text, QV_KEY_GAME, 8));
    return text;
}

struct Case {
    const char* difficulty;
    bool arcade;
};

class LevelRunner : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(LevelRunner, LevelsEndAndKeepTheirInvariants)
{
    LevelRunOptions options;
    options.params_text = RealParams();
    options.difficulty = GetParam().difficulty;
    options.arcade = GetParam().arcade;
    options.seed = 11;
    options.levels = 2;
    LevelRunResult result;
    std::string error;
    ASSERT_TRUE(CLevelRunner::Run(options, &result, &error)) << error;
    EXPECT_EQ(result.levels, 2);
    EXPECT_EQ(result.won + result.lost, 2);
    EXPECT_GT(result.shots, 0);

    // The same seed plays the same levels.
    LevelRunResult again;
    ASSERT_TRUE(CLevelRunner::Run(options, &again, &error)) << error;
    EXPECT_EQ(again.shots, result.shots);
    EXPECT_EQ(again.ticks, result.ticks);
    EXPECT_EQ(again.score, result.score);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LevelRunner,
                         ::testing::Values(Case{"easy", false}, Case{"medium", false}, Case{"hard", false},
                                           Case{"easy", true}, Case{"medium", true}, Case{"hard", true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.arcade ? "Arcade" : "Strategy") + "_" + info.param.difficulty;
});
