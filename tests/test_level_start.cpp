// The level start: "LEVEL<n>" rises a pixel a tick for 67 ticks, then the first cells fill two
// balls at a time, each new ball avoiding its left (else right) neighbour's colour; the range
// ends the fill even mid-tick, and a restored full range cannot hang it.

#include "engine/CBubleButton.h"
#include "engine/CLabel.h"
#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/grid/CBall.h"
#include "game/field/CGameField.h"
#include "game/grid/CGameNet.h"
#include "game/level/CNewGame.h"
#include "game/level/CStepGame.h"
#include "tests/support/GameFixtures.h"
#include "tests/support/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using game_test::GameEnv;

namespace {

class LevelStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedRand(3);
        for (OClip*& g : m_font)
            g = screen_test::SolidClip(20, 20, {0x654321});
        m_env.m_store.m_font1 = m_font;
    }
    void TearDown() override
    {
        m_game.reset();
        m_env.m_engine->RemoveAll(true);
        for (OClip*& g : m_font)
            delete g;
    }
    CNewGame* Start(int level = 1)
    {
        m_env.m_store.m_level = level;
        m_game = std::make_unique<CStepGame>(m_env.m_engine.get(), &m_env.m_store, "easy", true);
        return m_game->m_new_game;
    }
    std::map<std::pair<int, int>, CBall*> Cells() const
    {
        std::map<std::pair<int, int>, CBall*> cells;
        const CGameNet* net = m_game->m_net;
        for (int i = 0; i < net->m_width; ++i)
            for (int j = 0; j < net->m_height; ++j)
                if (CBall* b = net->GetBall(i, j))
                    cells[{i, j}] = b;
        return cells;
    }

    GameEnv m_env;
    OClip* m_font[CLabel::kGlyphCount] = {};
    std::unique_ptr<CStepGame> m_game;
};

}  // namespace

TEST_F(LevelStart, TheLabelRisesAPixelATickFor67Ticks)
{
    CNewGame* start = Start(3);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(start->m_label, nullptr);
    EXPECT_EQ(start->m_label->m_text, "LEVEL 3");
    // Centred over the grid and inside it, from its first letter to its last.
    const CSrcStorage& p = m_env.m_store;
    const double grid_width = p.width * p.cell_size + p.cell_size / 2;
    const OClip* first = start->m_label->m_letters.front();
    const double left = first->m_pos[0], right = left + start->m_label->GetWidth();
    EXPECT_GE(left, p.x);
    EXPECT_LE(right, p.x + grid_width);
    EXPECT_NEAR((left + right) / 2, p.x + grid_width / 2, 1);
    // The level controller stepped it once already, at 0 ms.
    int ticks = 1;
    double home = start->m_label->m_home.front().y;
    EXPECT_DOUBLE_EQ(home, 300 - 1);
    while (start->m_label_on) {
        EXPECT_TRUE(Cells().empty());
        start->Update(30);
        ++ticks;
        if (start->m_label) {
            EXPECT_DOUBLE_EQ(start->m_label->m_home.front().y, home - 1);
            home = start->m_label->m_home.front().y;
        }
    }
    EXPECT_EQ(ticks, 67);
    EXPECT_EQ(start->m_label, nullptr);
}

TEST_F(LevelStart, FillsTwoBallsEveryFewTicksAvoidingTheNeighbourColour)
{
    CNewGame* start = Start();
    while (start->m_label_on)
        start->Update(30);
    const int skip = m_env.m_store.skip_before_adding_n;
    ASSERT_GT(skip, 1);
    int tick = 0;
    int fill_ticks = 0;
    auto before = Cells();
    while (!start->m_is_finished && tick < 1000) {
        start->Update(30);
        auto after = Cells();
        std::vector<std::pair<int, int>> added;
        for (const auto& [cell, ball] : after)
            if (!before.count(cell))
                added.push_back(cell);
        if (!added.empty()) {
            // The first fill tick comes right after the label, then one every `skip` ticks.
            EXPECT_EQ(tick % skip, 0) << tick;
            ++fill_ticks;
            EXPECT_LE(added.size(), 2u);
            // Each new ball differs from its compared neighbour, as the grid stood when it came
            // (with or without the other new ball, whichever was first).
            for (const auto& cell : added) {
                auto ok_with = [&](bool with_other) {
                    auto has = [&](int i, int j) -> const CBall* {
                        auto it = after.find({i, j});
                        if (it == after.end())
                            return nullptr;
                        const bool other = std::make_pair(i, j) != cell &&
                                           std::find(added.begin(), added.end(), std::make_pair(i, j)) !=
                                               added.end();
                        return other && !with_other ? nullptr : it->second;
                    };
                    const CBall* side = has(cell.first - 1, cell.second);
                    if (!side)
                        side = has(cell.first + 1, cell.second);
                    return !side || side->Colour() != after[cell]->Colour();
                };
                EXPECT_TRUE(ok_with(false) || (added.size() == 2 && ok_with(true)))
                    << cell.first << "," << cell.second;
            }
        }
        before = after;
        ++tick;
    }
    ASSERT_TRUE(start->m_is_finished);
    // 60 cells, two a fill tick.
    EXPECT_EQ(fill_ticks, 30);
    for (int k = 0; k < 60; ++k)
        EXPECT_TRUE(before.count({k % m_game->m_net->m_width, k / m_game->m_net->m_width})) << k;
    EXPECT_EQ(before.size(), 60u);
}

TEST_F(LevelStart, AnOddRangeEndsWithASingleBall)
{
    CNewGame* start = Start();
    start->m_add = 59;
    while (!start->m_is_finished)
        start->Update(30);
    EXPECT_EQ(Cells().size(), 59u);
    EXPECT_TRUE(m_game->m_net->IsEmpty(59 % m_game->m_net->m_width, 59 / m_game->m_net->m_width));
}

TEST_F(LevelStart, ARestoredFullRangeFinishesInsteadOfSearching)
{
    CNewGame* start = Start();
    while (!start->m_is_finished)
        start->Update(30);
    OConfig saved;
    start->m_is_finished = false;
    start->Save(&saved);
    EXPECT_EQ(saved.GetInt("NewGame.m_is_finished", -1), 0);
    // The grid keeps its 60 balls; the fill must see that and stop.
    const auto cells = Cells();
    start->m_label_on = false;
    start->m_skip_before_adding = 0;
    start->Update(30);
    EXPECT_TRUE(start->m_is_finished);
    EXPECT_EQ(Cells(), cells);

    OConfig none;
    CNewGame other(m_game->m_net, m_game->m_field, &m_env.m_store, nullptr);
    EXPECT_FALSE(other.Load(&none));
}

TEST_F(LevelStart, AJokerDrawWithAllColoursFlaggedMakesABomb)
{
    // Only the joker weighs, and every ball of the start is a bonus ball.
    std::map<std::string, std::string> changes = {{"easy.field_bonus", "[100 100 100 100 100 100]"}};
    for (int k = 1; k <= 14; ++k)
        changes["easy.field_bonus" + std::to_string(k)] = k == 2 ? "[9 9 9 9 9 9]" : "";
    m_env.m_store.m_params_text = game_test::ParamText(changes);
    CNewGame* start = Start();
    while (!start->m_is_finished)
        start->Update(30);
    const auto cells = Cells();
    ASSERT_EQ(cells.size(), 60u);
    for (const auto& [cell, ball] : cells)
        EXPECT_EQ(ball->Kind(), kKindBomb) << ball->m_color;
}
