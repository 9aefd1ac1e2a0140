// Row insertion on ASCII fixtures: the shift, the new top row, the passes, the fall after the
// last pass, and the row shift's parity.

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/Random.h"
#include "game/field/AddRow.h"
#include "game/bonus/CBonus4.h"
#include "game/field/CGameField.h"
#include "game/shot/ExplodeControl.h"
#include "game/shot/FallControl.h"
#include "tests/support/FieldFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace game_test;

namespace {

using Rows = std::vector<std::string>;

class CountingFall : public FallControl {
public:
    using FallControl::FallControl;
    void StartFall() override
    {
        ++m_starts;
        FallControl::StartFall();
    }
    int m_starts = 0;
};

class AddRowTest : public ::testing::Test {
protected:
    AddRowTest()
    {
        SeedRand(9);
        m_store.field_bonus = std::vector<int>(6, 0);
        m_store.face_prob = 0;
        std::fill(std::begin(m_store.m_colors), std::end(m_store.m_colors), 1);
        // Count the falls the row insertion starts.
        m_fall = new CountingFall(&m_store, m_world.m_net);
        m_fall->m_explode_control = m_world.m_explode;
        m_world.m_explode->m_fall_control = m_fall;
        m_world.m_add_row->m_fall_control = m_fall;
        delete m_world.m_fall;
        m_world.m_fall = m_fall;
    }

    // The grid with every ball of the added rows shown as "n".
    Rows Shape() const
    {
        Rows rows = m_world.Picture();
        for (std::string& row : rows)
            for (char& ch : row)
                if (ch >= '0' && ch <= '5')
                    ch = 'n';
        return rows;
    }

    FieldWorld m_world;
    CSrcStorage& m_store = m_world.m_store;
    AddRow& m_add = *m_world.m_add_row;
    CountingFall* m_fall;
};

}  // namespace

TEST_F(AddRowTest, RowShiftParity)
{
    // A at (2,0), B at (2,1), C at (3,2): B hangs from A and C from B across the odd row.
    // One row down every row changes parity: C's link to B is gone and C falls. Two rows down
    // the parity is back and all three hold. The fall comes once, after the last pass.
    const Rows before = {". . S", " . . S", ". . . S"};
    m_world.Load(before);
    m_add.Start(1);
    m_world.Settle();
    EXPECT_EQ(Shape(), Canon({"n n n n n n n n", " . . S", ". . S"}));
    EXPECT_EQ(m_fall->m_starts, 1);

    m_world.Load(before);
    m_fall->m_starts = 0;
    m_add.Start(2);
    m_world.Settle();
    EXPECT_EQ(Shape(), Canon({"n n n n n n n n", " n n n n n n n n", ". . S", " . . S", ". . . S"}));
    EXPECT_EQ(m_fall->m_starts, 1);
}

TEST_F(AddRowTest, EmptyRowsArePassedOverEveryRowMovesOne)
{
    m_world.Load({"S . S", "", "", " S S"});
    m_add.Start(1);
    // Each tick starts one row that holds balls: the lowest first.
    m_world.Tick();
    EXPECT_NE(m_world.m_net->GetBall(0, 3)->m_clp->m_vel[1], 0);
    EXPECT_EQ(m_world.m_net->GetBall(0, 0)->m_clp->m_vel[1], 0);
    m_world.Tick();
    EXPECT_NE(m_world.m_net->GetBall(0, 0)->m_clp->m_vel[1], 0);
    while (m_add.m_status != AddRow::kFinishing)
        m_world.Tick();
    EXPECT_EQ(Shape(), Canon({"n n n n n n n n", " S . S", "", "", "S S"}));
    // After the pass the lower pair, hanging from nothing, falls.
    m_world.Settle();
    EXPECT_EQ(Shape(), Canon({"n n n n n n n n", " S . S"}));
}

TEST_F(AddRowTest, NoPassPushesPastTheBottomRow)
{
    // Row height - 3 (7 of 10) reaches row 8 in the first pass: no second pass runs.
    Rows rows(8, "");
    for (int j = 0; j < 8; ++j)
        rows[static_cast<size_t>(j)] = j % 2 ? " S" : "S";
    m_world.Load(rows);
    m_add.Start(3);
    m_world.Settle();
    EXPECT_EQ(m_add.m_count, 0);
    EXPECT_TRUE(m_world.m_net->GetBall(0, 8));
    EXPECT_FALSE(m_world.m_net->BottomRowOccupied());
    EXPECT_EQ(m_fall->m_starts, 1);
}

TEST_F(AddRowTest, ArmedBombKeepsItsFuseWhileGliding)
{
    m_world.Load({"S B2!"});
    auto* bomb = static_cast<CBonus4*>(m_world.m_net->GetBall(1, 0));
    m_add.Start(1);
    for (int tick = 0; tick < 6; ++tick) {
        m_world.Tick();
        ASSERT_TRUE(bomb->m_fuse_overlay);
        EXPECT_EQ(bomb->m_fuse_overlay->m_pos[0], bomb->m_clp->m_pos[0] + 22);
        EXPECT_EQ(bomb->m_fuse_overlay->m_pos[1], bomb->m_clp->m_pos[1] - 12);
    }
    m_world.Settle();
    EXPECT_EQ(m_world.m_net->GetBall(1, 1), bomb);
}

TEST_F(AddRowTest, TopRowFillsOnlyEmptyCellsAndAlwaysMakesABall)
{
    // Kind 14 is the only bonus weight and every ball would be a bonus: that once made no
    // ball, the top row was never full and its build repeated every tick, leaking balls.
    m_store.field_bonus = std::vector<int>(6, 100);
    for (auto& w : m_store.m_field_bonus_weights)
        w.clear();
    m_store.m_field_bonus_weights[13] = std::vector<int>(6, 4);
    m_store.m_level = 0;  // (the level widens the stone's range over kind 14's draws)
    m_world.Load({". S . S"});
    m_add.m_status = AddRow::kBuildingTopRow;
    m_add.m_j = 0;
    m_add.Update();
    EXPECT_EQ(m_add.m_status, AddRow::kFinishing);
    EXPECT_EQ(Shape(), Canon({"n S n S n n n n"}));
}

TEST_F(AddRowTest, AddedBonusBallsFollowTheRowDraw)
{
    // Every ball a bonus, fireball and painter weights only: rows never hold either, so they
    // come out as bombs and stones.
    m_store.field_bonus = std::vector<int>(6, 100);
    for (auto& w : m_store.m_field_bonus_weights)
        w.clear();
    m_store.m_field_bonus_weights[kKindFireball - 1] = std::vector<int>(6, 1);
    m_store.m_field_bonus_weights[kKindPainter - 1] = std::vector<int>(6, 1);
    m_store.m_level = 0;
    m_world.Load({});
    m_add.m_status = AddRow::kBuildingTopRow;
    m_add.m_j = 0;
    m_add.Update();
    for (int i = 0; i < m_world.m_net->m_width; ++i) {
        const int kind = m_world.m_net->GetBall(i, 0)->Kind();
        EXPECT_TRUE(kind == kKindBomb || kind == kKindStone) << kind;
    }
}

TEST_F(AddRowTest, SaveAndLoadResumeAPass)
{
    m_world.Load({"S S", " S"});
    m_add.Start(2);
    m_world.Tick();
    OConfig config;
    m_add.Save(&config);
    AddRow other(&m_store, m_world.m_net, m_fall, m_world.m_fly);
    other.Load(&config);
    EXPECT_EQ(other.m_status, m_add.m_status);
    EXPECT_EQ(other.m_i, m_add.m_i);
    EXPECT_EQ(other.m_j, m_add.m_j);
    EXPECT_EQ(other.m_count, 2);
}
