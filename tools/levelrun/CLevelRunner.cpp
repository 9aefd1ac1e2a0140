#include "tools/levelrun/CLevelRunner.h"

#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/demo/CStepGameDemo.h"
#include "game/field/AddRow.h"
#include "game/field/CGameField.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/shot/FallControl.h"
#include "game/shot/FlyControl.h"
#include "game/store/CSrcStorage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

namespace {

// The elapsed time of one played frame, handed to the level and the screen: the frame interval
// of a screen without a window, so every tick is one frame step. Not kFixedTickMs, what some
// counters add a tick whatever time has passed, though it has the same value.
constexpr int kTickMs = 30;

// Each level controller reseeds the generator when the parameters ask for it; the run hands out
// seeds from its own sequence instead of the clock, so that it repeats and levels still differ.
unsigned int g_next_level_seed = 1;

unsigned int NextLevelSeed()
{
    return g_next_level_seed++;
}

// Stand-ins for the picture clips: a screen takes only clips that have frames. Plain colours,
// one group per look, with enough frames for the splinter and fuse animations.
OClip* StandIn(int size, int groups, int frames)
{
    OClip* clip = new OClip(nullptr);
    for (int g = 0; g < groups; ++g) {
        OClip* group = clip->AddGroup();
        for (int f = 0; f < frames; ++f) {
            OBitmap* b = new OBitmap(size, size);
            b->m_fill_color = 0x101010 * (g + 1) + f;
            b->Fill(nullptr);
            group->AddFrame(b);
        }
    }
    clip->SetFrame(0, 0);
    return clip;
}

// Fills the store's templates with stand-ins; the store deletes its own share, FreeStandIns the
// rest (as the game screen does with the real ones). Only the kinds whose active template the
// store deletes get one, so that none is left over.
void MakeStandIns(CSrcStorage* store)
{
    const int cell = 46;
    store->m_ball_clips = new OClip*[kBallColours];
    for (int c = 0; c < kBallColours; ++c) {
        store->m_ball_clips[c] = StandIn(cell, 5, 1);
        store->m_splinter_clips[c] = StandIn(10, 1, 6);
    }
    for (OClip*& face : store->m_face_clips)
        face = StandIn(cell, kBallColours, 4);
    for (int k = 1; k <= kBonusKinds; ++k)
        store->m_bonus_clips[k - 1] = StandIn(cell, kBallColours, 1);
    for (int k : kOwnedActiveKinds)
        store->m_bonus_active_clips[k - 1] = StandIn(cell, kBallColours, 4);
    store->m_fuse_clip = StandIn(16, 1, 4);
    store->m_sight_dot_clip = StandIn(6, 8, 1);
}

void FreeStandIns(CSrcStorage* store)
{
    for (OClip*& c : store->m_splinter_clips) {
        delete c;
        c = nullptr;
    }
    for (OClip*& c : store->m_bonus_clips) {
        delete c;
        c = nullptr;
    }
    delete store->m_sight_dot_clip;
    store->m_sight_dot_clip = nullptr;
}

// Every ball is in one place only, and every resting grid ball sits on its cell.
bool CheckBalls(const CStepGameDemo& game, std::string* error)
{
    std::set<const CBall*> seen;
    auto place = [&](const CBall* b, const char* where) {
        if (!b)
            return true;
        if (!seen.insert(b).second) {
            *error = std::string("a ball in two places (") + where + ")";
            return false;
        }
        return true;
    };
    const CGameNet* net = game.m_net;
    const bool shifting = game.m_add_row->m_status != AddRow::kIdle;
    for (int i = 0; i < net->m_width; ++i)
        for (int j = 0; j < net->m_height; ++j) {
            const CBall* b = net->GetBall(i, j);
            if (!place(b, "grid"))
                return false;
            if (!b || shifting || b->m_color == kFireballCode)
                continue;
            const OClip* c = b->m_clp;
            if (c->m_vel[0] != 0 || c->m_vel[1] != 0)
                continue;
            const dpoint p = net->CellPosition(i, j);
            if (std::fabs(c->m_pos[0] - p.x) > 0.5 || std::fabs(c->m_pos[1] - p.y) > 0.5) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "ball in cell (%d, %d) lies at (%.1f, %.1f)", i, j, c->m_pos[0],
                              c->m_pos[1]);
                *error = buf;
                return false;
            }
        }
    if (!place(game.m_field->m_master_ball, "launcher") || !place(game.m_field->m_next_ball, "tank") ||
        !place(game.m_fly_control->m_master_ball, "flight"))
        return false;
    for (const CBall* b : game.m_fall_control->m_falling)
        if (!place(b, "falling"))
            return false;
    return true;
}

}  // namespace

bool CLevelRunner::Run(const LevelRunOptions& options, LevelRunResult* result, std::string* error)
{
    *result = LevelRunResult();
    std::string ignored;
    if (!error)
        error = &ignored;
    auto old_seed = g_level_seed;
    g_level_seed = NextLevelSeed;
    g_next_level_seed = options.seed * 100003u + 1;
    SeedRand(options.seed);

    // A screen without a window: it moves the clips (falling balls follow their paths on it) and
    // draws nothing.
    OEngine engine(nullptr, 0, 0, 800, 600);
    CSrcStorage store;
    store.m_params_text = options.params_text;
    store.m_colour_count = kBallColours;
    MakeStandIns(&store);
    bool keep_progress = false;
    bool ok = true;
    for (int level = 0; level < options.levels && ok; ++level) {
        auto game = std::make_unique<CStepGameDemo>(&engine, &store, options.difficulty, keep_progress,
                                                    options.arcade);
        // The speed option's middle setting.
        store.m_k_speed = store.m_k_speed_min + (store.m_k_speed_max - store.m_k_speed_min) * 0.4;
        int last_score = store.m_score;
        int ticks = 0;
        while (!game->m_is_over) {
            const bool thinking = game->m_thinking != 0;
            const auto start = std::chrono::steady_clock::now();
            game->Update(kTickMs);
            engine.Tick(kTickMs);
            if (thinking) {
                result->decision_seconds +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            ++ticks;
            char where[64];
            std::snprintf(where, sizeof where, " (level %d, tick %d)", level + 1, ticks);
            if (store.m_score < last_score) {
                *error = std::string("the score fell") + where;
                ok = false;
                break;
            }
            last_score = store.m_score;
            if (!CheckBalls(*game, error)) {
                *error += where;
                ok = false;
                break;
            }
            if (ticks >= options.max_ticks_per_level) {
                *error = std::string("the level did not end") + where;
                ok = false;
                break;
            }
        }
        const int shots = game->m_shots;
        const bool complete = game->m_is_level_complete != 0;
        game.reset();
        engine.RemoveAll(true);
        result->ticks += ticks;
        result->shots += shots;
        result->decisions += shots;
        ++result->levels;
        if (!ok)
            break;
        if (complete) {
            ++result->won;
            result->won_shots += shots;
            result->best_level = std::max(result->best_level, store.m_level - 1);
            keep_progress = options.max_level <= 0 || store.m_level <= options.max_level;
            if (!keep_progress) {
                result->score += store.m_score;
                ++result->games;
            }
        } else {
            ++result->lost;
            result->score += store.m_score;
            ++result->games;
            keep_progress = false;
        }
    }
    // A game still running at the end counts with its score so far.
    if (ok && keep_progress) {
        result->score += store.m_score;
        ++result->games;
    }
    FreeStandIns(&store);
    g_level_seed = old_seed;
    return ok;
}
