// The demo player: the leftmost best candidate (a random one when none removes anything),
// simulations that leave the real game untouched, bonus balls simulated as bombs, flights that
// cannot end given up, a lost level ended without the animation and a near-empty level won.

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/OSound.h"
#include "engine/Random.h"
#include "game/field/AddRow.h"
#include "game/grid/CBall.h"
#include "game/bonus/CBonus1.h"
#include "game/bonus/CBonus2.h"
#include "game/bonus/CBonus3.h"
#include "game/bonus/CBonus4.h"
#include "game/bonus/CBonus7.h"
#include "game/demo/CDemoExplodeControl.h"
#include "game/demo/CDemoFallControl.h"
#include "game/demo/CDemoFlyControl.h"
#include "game/demo/CDemoNet.h"
#include "game/field/CGameField.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSimpleBall.h"
#include "game/grid/CSoundStorage.h"
#include "game/store/CSrcStorage.h"
#include "game/demo/CStepGameDemo.h"
#include "game/shot/FlyControl.h"
#include "platform/fake/FakeAudio.h"
#include "tests/support/GameFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

using game_test::GameEnv;

namespace {

std::string SaveText(CGame& game)
{
    OConfig config;
    game.Save(&config);
    return config.ToText();
}

class DemoPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedRand(12);
        m_demo = std::make_unique<CStepGameDemo>(m_env.m_engine.get(), &m_env.m_store, "easy", false);
        for (int t = 0; t < 1000 && !m_demo->m_thinking; ++t)
            m_demo->Update(30);
        ASSERT_TRUE(m_demo->m_thinking);
    }
    void TearDown() override { m_demo.reset(); }

    GameEnv m_env{true, game_test::ParamText({{"width", "12"}, {"height", "12"}})};
    std::unique_ptr<CStepGameDemo> m_demo;
};

}  // namespace

TEST(DemoChoice, LeftmostBestOrRandomWhenNothingBursts)
{
    using List = std::vector<std::pair<int, int>>;
    EXPECT_EQ(CStepGameDemo::ChooseCandidate(List{{50, 1}, {56, 3}, {62, 3}, {68, 2}}), 1u);
    EXPECT_EQ(CStepGameDemo::ChooseCandidate(List{{50, 5}, {56, -1}}), 0u);
    EXPECT_EQ(CStepGameDemo::ChooseCandidate(List{{50, -1}, {56, -1}, {62, 1}}), 2u);
    // Nothing removes a ball: any of them, drawn with the generator.
    List none;
    for (int x = 50; x < 550; x += 6)
        none.emplace_back(x, -1);
    SeedRand(3);
    const size_t pick = CStepGameDemo::ChooseCandidate(none);
    SeedRand(3);
    EXPECT_EQ(pick, static_cast<size_t>(Rand()) % none.size());
    std::set<size_t> picks;
    for (int k = 0; k < 50; ++k)
        picks.insert(CStepGameDemo::ChooseCandidate(none));
    EXPECT_GT(picks.size(), 10u);
}

TEST_F(DemoPlayer, ThinkingTwoShotsAFrameLeavesTheGameAsItWas)
{
    // Every ball event of the real game would be heard.
    FakeAudio audio;
    OSound sound(audio);
    ASSERT_TRUE(sound.SetMode(nullptr, 1));
    CSoundStorage chooser(sound, "/nonexistent/");
    for (auto& group : chooser.m_group_sounds)
        for (auto& action : group)
            action = {42};
    m_env.m_store.m_sound_storage = &chooser;
    const std::string before = SaveText(*m_demo);
    const size_t clips = m_env.m_engine->m_clips.size();
    const int score = m_env.m_store.m_score;
    const size_t plays = audio.Plays().size();
    for (int frame = 1; frame < 42; ++frame) {
        m_demo->Think();
        ASSERT_EQ(m_demo->m_candidates.size(), static_cast<size_t>(2 * frame));
        EXPECT_EQ(m_demo->m_thinking, 1);
    }
    EXPECT_EQ(SaveText(*m_demo), before);
    EXPECT_EQ(m_env.m_engine->m_clips.size(), clips);
    EXPECT_EQ(m_env.m_store.m_score, score);
    // Simulated shots are silent: nothing queued, nothing played.
    EXPECT_TRUE(chooser.m_queue.empty());
    EXPECT_EQ(audio.Plays().size(), plays);
    EXPECT_EQ(m_demo->m_candidates.front().first, 50);
    EXPECT_EQ(m_demo->m_candidates.back().first, 50 + 81 * 6);

    // The last pair, then the shot at the chosen point.
    const OClip* launcher = m_demo->m_field->m_master_ball->m_clp;
    const double sx = launcher->m_pos[0] + m_env.m_store.cell_size / 2;
    const double sy = launcher->m_pos[1] + m_env.m_store.cell_size / 2;
    m_demo->Think();
    ASSERT_EQ(m_demo->m_candidates.size(), 84u);
    EXPECT_EQ(m_demo->m_thinking, 0);
    EXPECT_EQ(m_demo->m_field->m_master_ball, nullptr);
    ASSERT_EQ(m_demo->m_fly_control->m_status, FlyControl::kFlying);
    const CBall* shot = m_demo->m_fly_control->m_master_ball;
    ASSERT_NE(shot, nullptr);
    // When some point removes balls, the shot goes at the leftmost of the best.
    int best = 0;
    for (size_t k = 1; k < m_demo->m_candidates.size(); ++k)
        if (m_demo->m_candidates[k].second > m_demo->m_candidates[static_cast<size_t>(best)].second)
            best = static_cast<int>(k);
    if (m_demo->m_candidates[static_cast<size_t>(best)].second >= 1) {
        const double x = m_demo->m_candidates[static_cast<size_t>(best)].first;
        const double ty = std::min(450.0, std::trunc(launcher->m_pos[1] - 10));
        EXPECT_NEAR(shot->m_clp->m_vel[0] / shot->m_clp->m_vel[1], (x - sx) / (ty - sy), 1e-9);
    }
    EXPECT_LT(shot->m_clp->m_vel[1], 0);
    // The real shot is heard.
    EXPECT_FALSE(chooser.m_queue.empty());
    m_env.m_store.m_sound_storage = nullptr;
}

TEST_F(DemoPlayer, BonusBallsAreSimulatedAsBombs)
{
    CSrcStorage sim;
    sim.CopyParameters(&m_env.m_store);
    CDemoNet net(&sim);
    CDemoFallControl fall(&sim, &net);
    CDemoExplodeControl explode(&sim, &net, &fall);
    auto make = [&](int code) -> CBall* {
        CBall* b = code < 100 ? static_cast<CBall*>(new CSimpleBall(code, 2, new OClip(), &sim, &net))
                              : new CBonus7(code % 10, 5, new OClip(), &sim, &net);
        b->m_color = code;
        return b;
    };
    // Kinds that need a screen or templates for their effects are copied as unarmed bombs.
    for (int code : {505, 609, 702, 801, 1003, 1305}) {
        CBall* source = make(code);
        CBall* copy = net.CloneBall(source, nullptr);
        ASSERT_NE(copy, nullptr) << code;
        EXPECT_NE(dynamic_cast<CBonus4*>(copy), nullptr) << code;
        EXPECT_EQ(dynamic_cast<CBonus7*>(copy), nullptr) << code;
        EXPECT_EQ(copy->m_color, code);
        EXPECT_EQ(copy->m_character, 5);
        CBall::DeleteWithClip(copy);
        CBall::DeleteWithClip(source);
    }
    CBall* plain = make(3);
    CBall* plain_copy = net.CloneBall(plain, nullptr);
    EXPECT_NE(dynamic_cast<CSimpleBall*>(plain_copy), nullptr);
    EXPECT_EQ(plain_copy->m_color, 3);
    EXPECT_EQ(plain_copy->m_character, 2);
    CBall::DeleteWithClip(plain_copy);
    CBall::DeleteWithClip(plain);
}

// The copies hand their balls' clips on to the next copy: a handed-on clip is in a new clip's
// state whatever the last simulation left in it, and the shots count the same as on new clips.
TEST_F(DemoPlayer, HandedOnClipsAreAsGoodAsNew)
{
    std::vector<std::pair<int, int>> fresh, reused;
    for (int x = CStepGameDemo::kFirstX; x < CStepGameDemo::kEndX; x += 5 * CStepGameDemo::kStepX) {
        CDemoNet::FreeSpareClips(&m_demo->m_spare_clips);
        fresh.emplace_back(x, m_demo->SimulateOnOwnCopy(x));
    }
    ASSERT_FALSE(m_demo->m_spare_clips.empty());
    for (int x = CStepGameDemo::kFirstX; x < CStepGameDemo::kEndX; x += 5 * CStepGameDemo::kStepX)
        reused.emplace_back(x, m_demo->SimulateOnOwnCopy(x));
    EXPECT_EQ(reused, fresh);

    CSrcStorage sim;
    sim.CopyParameters(&m_env.m_store);
    std::vector<OClip*> spare;
    OClip* used = new OClip();
    used->m_Visible = false;
    used->m_AutoMove = false;
    used->m_subpixel = true;
    used->m_transparency = 90;
    used->m_life = 0;
    used->m_drawn_x = 77;
    used->m_path.emplace_back(1, 2, 3, 4, 5);
    spare.push_back(used);
    {
        CDemoNet net(&sim, &spare);
        CBall* source = m_demo->m_field->m_master_ball;
        CBall* copy = net.CloneBall(source, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(spare.empty());
        const OClip* c = copy->m_clp;
        ASSERT_EQ(c, used);
        const OClip fresh_clip;
        EXPECT_TRUE(c->m_Visible);
        EXPECT_EQ(c->m_subpixel, fresh_clip.m_subpixel);
        EXPECT_EQ(c->m_transparency, fresh_clip.m_transparency);
        EXPECT_EQ(c->m_life, fresh_clip.m_life);
        EXPECT_EQ(c->m_drawn_x, fresh_clip.m_drawn_x);
        EXPECT_TRUE(c->m_path.empty());
        EXPECT_EQ(c->m_pos[0], source->m_clp->m_pos[0]);
        EXPECT_EQ(c->m_pos[1], source->m_clp->m_pos[1]);
        // Into the grid: the copy's deletion hands the clip back.
        net.m_cells[0][0] = copy;
    }
    ASSERT_EQ(spare.size(), 1u);
    EXPECT_EQ(spare[0], used);
    CDemoNet::FreeSpareClips(&spare);
    EXPECT_TRUE(spare.empty());
}

// Shots over the shared copy count the same balls and draw the same random numbers as shots
// over copies of their own: every aiming point, twice over so that landings repeat, for a
// plain ball, a sight, a joker and a bomb, on the level's grid, on a full one whose bursts drop
// loose balls, and on that grid changed between two shots.
TEST_F(DemoPlayer, ShotsOverTheSharedCopyCountAndDrawAsOverTheirOwn)
{
    CGameNet* net = m_demo->m_net;
    CBall* master = m_demo->m_field->m_master_ball;
    ASSERT_EQ(master->Kind(), kKindPlain);
    const int plain = master->m_color;
    int bursts = 0, drawing_landings = 0;
    auto compare_all = [&](const char* grid) {
        for (int code : {plain, 1, 101, 201, 401})
            for (int round = 0; round < 2; ++round)
                for (int x = CStepGameDemo::kFirstX; x < CStepGameDemo::kEndX; x += CStepGameDemo::kStepX) {
                    master->m_color = code;
                    const unsigned seed = unsigned(x * 7 + round);
                    SeedRand(seed);
                    const unsigned long long draws = RandDraws();
                    const int own = m_demo->SimulateOnOwnCopy(x);
                    const unsigned long long own_draws = RandDraws() - draws;
                    const int own_next = Rand();
                    SeedRand(seed);
                    const unsigned long long before = RandDraws();
                    const int shared = m_demo->SimulateOnSharedCopy(x);
                    const unsigned long long shared_draws = RandDraws() - before;
                    EXPECT_EQ(shared, own) << grid << " x " << x << " code " << code;
                    EXPECT_EQ(shared_draws, own_draws) << grid << " x " << x << " code " << code;
                    EXPECT_EQ(Rand(), own_next) << grid << " x " << x << " code " << code;
                    bursts += own > 0;
                    drawing_landings += own_draws > 0;
                }
        master->m_color = plain;
    };
    compare_all("level");
    // Balls on the screen, which deletes their clips with them.
    auto put = [&](int colour, int i, int j) {
        CBall* ball = m_env.MakeBall(std::to_string(colour));
        ball->m_net = net;
        ASSERT_TRUE(net->PutBall(ball, i, j));
    };
    // Two colours, one of them the colour the test gives the ball: big groups, whose bursts
    // leave balls hanging loose.
    SeedRand(5);
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < net->m_width; ++i) {
            if (CBall* old = net->GetBall(i, j)) {
                net->RemoveBall(i, j);
                CBall::DeleteWithClip(old);
            }
            put(Rand() % 2, i, j);
        }
    compare_all("full");
    // A ball gone from the middle and one added low, between two shots.
    SeedRand(1);
    const int own = m_demo->SimulateOnOwnCopy(200);
    SeedRand(1);
    EXPECT_EQ(m_demo->SimulateOnSharedCopy(200), own);
    CBall* gone = net->GetBall(5, 4);
    ASSERT_NE(gone, nullptr);
    net->RemoveBall(5, 4);
    CBall::DeleteWithClip(gone);
    put(2, 3, 9);
    compare_all("changed");
    EXPECT_GT(bursts, 20);
    EXPECT_GT(drawing_landings, 5);
}

// Whole decisions over the shared copy against the full search, each shot on a copy of its
// own: the same candidates, the same random numbers drawn and the same shot, decision after
// decision of levels played on a table of seeds.
TEST(DemoDecisions, TheSameAsTheFullSearchShotAfterShot)
{
    int decisions = 0, bursting = 0, drawing = 0;
    for (unsigned seed : {3u, 8u, 12u, 29u}) {
        SeedRand(seed);
        GameEnv env{true, game_test::ParamText({{"width", "12"}, {"height", "12"}})};
        CStepGameDemo demo(env.m_engine.get(), &env.m_store, "easy", false);
        for (int shot = 0; shot < 9 && !demo.m_is_over; ++shot) {
            // The screen moves the next ball onto the launcher.
            for (int t = 0; t < 2000 && !demo.m_thinking && !demo.m_is_over; ++t) {
                demo.Update(30);
                env.m_engine->Tick(30);
            }
            if (demo.m_is_over)
                break;
            ASSERT_TRUE(demo.m_thinking) << "seed " << seed << " shot " << shot;
            const unsigned decision_seed = seed * 100 + unsigned(shot);
            SeedRand(decision_seed);
            unsigned long long before = RandDraws();
            std::vector<std::pair<int, int>> full;
            for (int x = CStepGameDemo::kFirstX; x < CStepGameDemo::kEndX; x += CStepGameDemo::kStepX)
                full.emplace_back(x, demo.SimulateOnOwnCopy(x));
            CStepGameDemo::ChooseCandidate(full);
            const unsigned long long full_draws = RandDraws() - before;
            const int full_next = Rand();

            SeedRand(decision_seed);
            before = RandDraws();
            for (int frame = 0; frame < 100 && demo.m_thinking; ++frame)
                demo.Think();
            ASSERT_EQ(demo.m_thinking, 0);
            EXPECT_EQ(demo.m_candidates, full) << "seed " << seed << " shot " << shot;
            EXPECT_EQ(RandDraws() - before, full_draws) << "seed " << seed << " shot " << shot;
            EXPECT_EQ(Rand(), full_next) << "seed " << seed << " shot " << shot;
            ++decisions;
            bursting += std::any_of(full.begin(), full.end(), [](const auto& c) { return c.second > 0; });
            drawing += full_draws > 1;
        }
    }
    EXPECT_GT(decisions, 25);
    EXPECT_GT(bursting, 15);
    EXPECT_GT(drawing, 5);
}

TEST_F(DemoPlayer, AFlightThatCannotEndIsGivenUp)
{
    CSrcStorage sim;
    sim.CopyParameters(&m_env.m_store);
    CDemoNet net(&sim);
    CDemoFallControl fall(&sim, &net);
    CDemoExplodeControl explode(&sim, &net, &fall);
    CDemoFlyControl fly(&sim, &net, &explode);
    OClip* clip = new OClip();
    clip->m_pos[0] = 200;
    clip->m_pos[1] = 530;
    clip->m_vel[1] = 20;  // downwards: never caught
    EXPECT_FALSE(fly.FlyToEnd(new CSimpleBall(1, 0, clip, &sim, &net)));
    EXPECT_EQ(fly.m_status, FlyControl::kIdle);
    EXPECT_EQ(fly.m_master_ball, nullptr);

    // A launcher ball that jumped low is still aimed upwards: its shot ends.
    m_demo->m_field->m_master_ball->m_clp->m_pos[1] = 445;
    for (int x : {50, 300, 548})
        EXPECT_GE(m_demo->Simulate(x), -1);
}

// A simulated fall told the grid its shot started from skips the search when the landing took
// nothing away and hung the new ball on another; it must drop exactly what the search drops.
// Grids with and without loose balls, changed by no ball, one new ball (hung or not), one new
// and one gone, or two new.
TEST(DemoFall, TheStartOfAShotDropsWhatTheWholeSearchDrops)
{
    GameEnv env(false);
    CSrcStorage sim;
    sim.CopyParameters(&env.m_store);
    int held_starts = 0, loose_starts = 0, held_one_new = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SeedRand(seed);
        CDemoNet a(&sim), b(&sim);
        const int w = a.m_width, h = a.m_height;
        ASSERT_GT(w, 2);
        ASSERT_GT(h, 3);
        const int rows = 1 + Rand() % (h - 2);
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < rows; ++j)
                if (Rand() % 5 != 0)
                    for (CDemoNet* net : {&a, &b})
                        net->m_cells[size_t(i)][size_t(j)] = new CSimpleBall(j % 4, 0, new OClip(), &sim, net);
        std::vector<uint8_t> start;
        CDemoFallControl::Occupancy(a, &start);
        const bool held = CDemoFallControl::AllHeld(a, start);
        (held ? held_starts : loose_starts) += 1;
        auto add = [&](int i, int j) {
            for (CDemoNet* net : {&a, &b})
                if (!net->GetBall(i, j))
                    net->m_cells[size_t(i)][size_t(j)] = new CSimpleBall(1, 0, new OClip(), &sim, net);
        };
        const int change = Rand() % 4;
        if (change >= 1)
            add(Rand() % w, Rand() % (rows + 1));
        if (change == 2)
            add(Rand() % w, Rand() % h);  // a second new one, anywhere
        if (change == 3) {
            const int i = Rand() % w, j = Rand() % rows;
            for (CDemoNet* net : {&a, &b})
                if (CBall* gone = net->GetBall(i, j)) {
                    net->RemoveBall(i, j);
                    CBall::DeleteWithClip(gone);
                }
        }
        CDemoFallControl told(&sim, &a), searching(&sim, &b);
        told.SetStart(&start, held);
        SeedRand(seed);
        told.StartFall();
        const int after_told = Rand();
        SeedRand(seed);
        searching.StartFall();
        const int after_search = Rand();
        std::vector<uint8_t> left_told, left_search;
        CDemoFallControl::Occupancy(a, &left_told);
        CDemoFallControl::Occupancy(b, &left_search);
        EXPECT_EQ(left_told, left_search) << "seed " << seed;
        EXPECT_EQ(after_told, after_search) << "seed " << seed;
        EXPECT_EQ(told.m_status, FallControl::kIdle);
        held_one_new += held && change == 1;
    }
    // The table reaches both kinds of start, and the landings the search is left out for.
    EXPECT_GT(held_starts, 20);
    EXPECT_GT(loose_starts, 10);
    EXPECT_GT(held_one_new, 10);
}

TEST(DemoLevel, ALostDemoLevelEndsWithoutTheAnimation)
{
    SeedRand(2);
    GameEnv env;
    CStepGameDemo demo(env.m_engine.get(), &env.m_store, "easy", false);
    for (int t = 0; t < 1000 && demo.m_new_game; ++t)
        demo.Update(30);
    CBall* low = env.MakeBall("4");
    low->m_net = demo.m_net;
    ASSERT_TRUE(demo.m_net->PutBall(low, 0, game_test::kRows - 1));
    demo.Update(30);
    EXPECT_EQ(demo.m_is_over, 1);
    EXPECT_EQ(demo.m_is_level_complete, 0);
    EXPECT_EQ(demo.m_end_game, nullptr);
}

TEST(DemoLevel, FewerThanTwoColoursWinsWhenTheNextShotIsChosen)
{
    SeedRand(2);
    GameEnv env;
    CStepGameDemo demo(env.m_engine.get(), &env.m_store, "easy", false);
    for (int t = 0; t < 1000 && demo.m_new_game; ++t)
        demo.Update(30);
    // One colour left in the grid; the census then keeps only the colours still about.
    demo.m_net->DeleteAll();
    for (int i = 0; i < 3; ++i) {
        CBall* b = env.MakeBall("2");
        b->m_net = demo.m_net;
        demo.m_net->PutBall(b, i, 0);
    }
    const int level = env.m_store.m_level;
    for (int t = 0; t < 20 && !demo.m_is_over; ++t)
        demo.Update(30);
    EXPECT_EQ(demo.m_is_over, 1);
    EXPECT_EQ(demo.m_is_level_complete, 1);
    EXPECT_EQ(env.m_store.m_level, level + 1);
}
