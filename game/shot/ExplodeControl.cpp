/*
 * Bursts balls: takes them out of the grid, adds the score, throws splinters and then starts the
 * fall of what is left hanging. ExplodeGroup and ExplodeBall begin a burst, setting m_status and
 * the timing; Update then counts it down, removes the splinters and finishes it. m_points holds
 * the cells of the current burst and is shared by both kinds of burst and the one-by-one mode.
 * Bombs caught in a group stay in the grid and go into m_armed_bombs, whose fuses Update burns
 * between shots. That list only borrows its balls, so it must be pruned whenever one leaves the
 * grid.
 */
#include "game/shot/ExplodeControl.h"

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSoundStorage.h"
#include "game/shot/CFieldLink.h"
#include "game/shot/FallControl.h"
#include "game/shot/Splinters.h"
#include "game/store/CSrcStorage.h"
#include "game/store/SavedClip.h"

#include <algorithm>
#include <cmath>

bool g_chatty_enabled = false;

namespace {

// Score of a big burst worth a comment of its own, per unit of the multiplier.
constexpr int kBigScore = 40;

// Key("clp") + "3." + "color" gives "ExplodeControl.clp3.color".
std::string Key(const char* name)
{
    return std::string("ExplodeControl.") + name;
}

}  // namespace

// fall_control may be null; bursts then run their course and nothing is told to fall.
ExplodeControl::ExplodeControl(CSrcStorage* params, CGameNet* net, FallControl* fall_control)
    : m_params(params), m_net(net), m_engine(params->m_engine), m_fall_control(fall_control)
{
    if (m_fall_control)
        m_fall_control->m_explode_control = this;
}

ExplodeControl::~ExplodeControl()
{
    DeleteClips(m_engine, &m_particles);
}

void ExplodeControl::ForgetBomb(const CBall* ball)
{
    m_armed_bombs.erase(std::remove(m_armed_bombs.begin(), m_armed_bombs.end(), ball), m_armed_bombs.end());
}

void ExplodeControl::DropLostBombs()
{
    // A bomb that left the grid (it fell, or a loaded level rebuilt the grid) is no longer ours
    // to tick, show or save.
    auto lost = [this](const CBall* bomb) {
        for (const auto& column : m_net->m_cells)
            if (std::find(column.begin(), column.end(), bomb) != column.end())
                return false;
        return true;
    };
    // The test compares addresses without looking into the bomb, so it works for one that has
    // already been deleted.
    m_armed_bombs.erase(std::remove_if(m_armed_bombs.begin(), m_armed_bombs.end(), lost), m_armed_bombs.end());
}

bool ExplodeControl::CellOfBall(const CBall* ball, int* i, int* j) const
{
    if (!ball->m_clp)
        return false;
    // Half a cell is added to the clip's corner so that the centre is looked up: with cells of 32,
    // a clip at (100, 64) is tested at (116, 80).
    const double half = m_params->cell_size / 2;
    return m_net->CellAt(static_cast<int>(ball->m_clp->m_pos[0] + half),
                         static_cast<int>(ball->m_clp->m_pos[1] + half), i, j);
}

void ExplodeControl::RemoveBurstBall(CBall* ball, int i, int j)
{
    m_net->RemoveBall(i, j);
    // Must come before the delete, or m_armed_bombs would keep a pointer to a dead ball.
    ForgetBomb(ball);
    CBall::DeleteWithClip(ball);
}

void ExplodeControl::AddSplinters(const CBall* ball, SplinterSpeed speed)
{
    MakeSplinters(m_params, ball, speed, &m_particles);
    // Keeps the colours in step with the clips: only the new places at the end take this ball's
    // colour. Going from 6 clips to 14 adds 8 entries.
    m_particle_colours.resize(m_particles.size(), ball->Colour());
}

void ExplodeControl::StartTiming(int explode_time)
{
    m_explode_time = explode_time;
    m_explode_step = kSplinterFrameTicks;
    m_explode_current_step = kSplinterFrameTicks;
}

// Used both for groups and for a bomb whose fuse has run out. Every listed cell scores m_level + 2
// times the multiplier: 5 cells at level 1 with multiplier 1 give 15. A listed bomb scores too,
// though it is only armed.
void ExplodeControl::ExplodeGroup(CBall* ball, int i, int j)
{
    CSrcStorage& p = *m_params;
    CSoundStorage* sounds = p.m_sound_storage;
    m_net->ClearMarks();
    m_points.clear();
    int count = 0;
    ball->FindBurst(i, j, &count, &m_points);
    const int gain = static_cast<int>(m_points.size()) * (p.m_level + 2) * p.m_kscore;
    p.m_score += gain;
    m_net->ClearMarks();

    // Comments need the chooser; without one no number is drawn for them either.
    const bool chatty = g_chatty_enabled && sounds;
    // No burst: the fall is still started, but m_status, the timing and the colour census stay
    // untouched.
    if (m_points.empty()) {
        if (m_fall_control)
            m_fall_control->StartFall();
        if (chatty && Rand() % 4 == 1)
            sounds->PlayVoice2(ball);
        if (sounds)
            sounds->PlayAction4(ball);
        return;
    }
    if (chatty) {
        // The multiplier is on both sides and cancels out, so size and level decide: level 1 needs
        // 14 cells (42), level 3 needs 8 (40).
        if (gain >= kBigScore * p.m_kscore) {
            if (Rand() % 4 == 0)
                sounds->PlayVoice3(ball);
        } else if (Rand() % 4 == 0) {
            sounds->PlayVoice1(ball);
        }
    }

    m_status = kBursting;
    BurstListedBalls();
    StartTiming(p.explode_time);
    // With m_together 1 the fall starts alongside the burst; with 0, TickBurst starts it once the
    // splinters are gone.
    if (m_together == 1 && m_fall_control)
        m_fall_control->StartFall();
    // The census comes after the burst balls have left the grid, so that they are no longer
    // counted.
    if (m_field)
        m_field->UpdateColours();
}

void ExplodeControl::BurstListedBalls()
{
    CSoundStorage* sounds = m_params->m_sound_storage;
    for (const spoint& cell : m_points) {
        CBall* b = m_net->GetBall(cell.i, cell.j);
        if (!b)
            continue;
        if (b->Kind() == kKindBomb) {
            // A bomb stays in the grid with its fuse burning.
            ArmBomb(b);
            continue;
        }
        // Splinters and sound both read the ball, so they come before RemoveBurstBall deletes it.
        AddSplinters(b, SplinterSpeed::kBurst);
        if (sounds)
            sounds->PlayAction5(b, false);
        RemoveBurstBall(b, cell.i, cell.j);
    }
}

void ExplodeControl::ArmBomb(CBall* bomb)
{
    // A bomb already armed is left alone, which keeps it in the list once and its fuse running
    // from the first arming.
    if (bomb->IsArmed())
        return;
    m_armed_bombs.push_back(bomb);
    bomb->Arm();
}

// Bursts one ball, with whatever its bonus sets off. The ball itself scores first, then each cell
// its bonus lists: 4 cells at level 1 with multiplier 1 give 3 + 12 = 15.
void ExplodeControl::ExplodeBall(CBall* ball, int i, int j)
{
    CSrcStorage& p = *m_params;
    m_points.clear();
    p.m_score += (p.m_level + 2) * p.m_kscore;
    if (!ball->IsBonus()) {
        AddSplinters(ball, SplinterSpeed::kSlow);
        if (p.m_sound_storage)
            p.m_sound_storage->PlayAction5(ball, true);
        RemoveBurstBall(ball, i, j);
    } else {
        // The ball's own points are already added; its burst is left to the fuse.
        if (ball->IsArmed())
            return;
        int count = 0;
        if (ball->Kind() == kKindJoker)
            ball->FindBurst(i, j, &count, &m_points);
        else
            ball->Activate(i, j, &count, &m_points);
        if (ball->Kind() == kKindBomb)
            ArmBomb(ball);
        p.m_score += static_cast<int>(m_points.size()) * (p.m_level + 2) * p.m_kscore;
        // Bombs in this list burst at once instead of being armed. If the ball's own cell is
        // listed it is deleted here, so nothing may use ball after the loop.
        for (const spoint& cell : m_points) {
            CBall* b = m_net->GetBall(cell.i, cell.j);
            if (!b)
                continue;
            AddSplinters(b, SplinterSpeed::kBurst);
            RemoveBurstBall(b, cell.i, cell.j);
        }
    }
    m_status = kBursting;
    StartTiming(p.explode_time);
    if (m_together == 1 && m_fall_control)
        m_fall_control->StartFall();
}

// The tests are separate ifs, not a chain, so a burst that runs out in this tick is also finished
// in it. Fuses burn only while a ball waits on the launcher.
void ExplodeControl::Update(int)
{
    if (m_status == kBursting)
        TickBurst();
    if (m_status == kOneByOne)
        TickOneByOne();
    if (m_status == kFinished)
        Finish();
    if (!m_armed_bombs.empty() && m_field && m_field->HasMasterBall())
        TickBombs();
}

void ExplodeControl::DeleteParticles()
{
    DeleteClips(m_engine, &m_particles);
    // The colours belong to the clips by index, so the two lists are emptied together.
    m_particle_colours.clear();
}

bool ExplodeControl::TickSplinterTiming()
{
    --m_explode_time;
    return AdvanceSplinters(m_particles, m_params->gravity_vector * m_params->m_k_speed, m_explode_step,
                            &m_explode_current_step);
}

void ExplodeControl::TickBurst()
{
    TickSplinterTiming();
    // At or below 0: a burst restored or configured with no time left still ends.
    if (m_explode_time <= 0) {
        DeleteParticles();
        m_status = kFinished;
        if (m_together == 0 && m_fall_control)
            m_fall_control->StartFall();
    }
}

// Bursts the listed cells one at a time, the next whenever AdvanceSplinters returns true.
void ExplodeControl::TickOneByOne()
{
    if (TickSplinterTiming()) {
        // Skips cells that have emptied since they were listed, so the ball fetched below is never
        // null.
        while (!m_points.empty() && !m_net->GetBall(m_points.front().i, m_points.front().j))
            m_points.erase(m_points.begin());
        if (!m_points.empty()) {
            const spoint cell = m_points.front();
            CBall* b = m_net->GetBall(cell.i, cell.j);
            AddSplinters(b, SplinterSpeed::kSlow);
            RemoveBurstBall(b, cell.i, cell.j);
            // Each ball restarts the clock, so the end is counted from the last one: with
            // explode_time 40, 60 ticks after it.
            StartTiming(m_params->explode_time + 20);
            m_points.erase(m_points.begin());
        }
    }
    if (m_explode_time <= 0) {
        DeleteParticles();
        m_status = kFinished;
        if (m_fall_control)
            m_fall_control->StartFall();
    }
}

void ExplodeControl::TickBombs()
{
    // Fuses burn only while nothing falls and no row comes in.
    if ((m_field && m_field->IsAddingRows()) ||
        (m_fall_control && m_fall_control->m_status != FallControl::kIdle))
        return;
    // Has to come before the loop, which looks into each bomb.
    DropLostBombs();
    for (size_t k = 0; k < m_armed_bombs.size();) {
        CBall* bomb = m_armed_bombs[k];
        // A bomb without a clip, or one still moving along a path, is dropped from the list and
        // will not go off by its fuse.
        if (!bomb->m_clp || !bomb->m_clp->m_path.empty()) {
            m_armed_bombs.erase(m_armed_bombs.begin() + static_cast<long>(k));
            k = 0;
            continue;
        }
        if (bomb->TickFuse()) {
            // At most one bomb goes off per tick.
            m_armed_bombs.erase(m_armed_bombs.begin() + static_cast<long>(k));
            int i, j;
            // ExplodeGroup can arm and forget bombs, which changes m_armed_bombs, so the loop must
            // not go on after it.
            if (CellOfBall(bomb, &i, &j))
                ExplodeGroup(bomb, i, j);
            return;
        }
        ++k;
    }
}

void ExplodeControl::Show(bool visible)
{
    DropLostBombs();
    for (OClip* s : m_particles)
        s->m_Visible = visible;
    for (CBall* bomb : m_armed_bombs)
        bomb->ShowFuse(visible);
}

// Leaves m_status and the timing alone; Load sets them right after. The bombs are not deleted, as
// the grid still holds them.
void ExplodeControl::Clear()
{
    DeleteParticles();
    m_points.clear();
    m_armed_bombs.clear();
}

void ExplodeControl::SettleBombs()
{
    // Fuses are not saved: the first bomb at rest goes off now; moving ones are forgotten.
    while (!m_armed_bombs.empty()) {
        CBall* bomb = m_armed_bombs.front();
        m_armed_bombs.erase(m_armed_bombs.begin());
        const OClip* c = bomb->m_clp;
        const bool moving = !c || c->m_vel[0] != 0 || c->m_vel[1] != 0 || c->m_vel[2] != 0 ||
                            !c->m_path.empty();
        // Only moving bombs are passed over. The first one at rest ends the loop, and those behind
        // it stay armed in the list.
        if (moving)
            continue;
        int i, j;
        if (CellOfBall(bomb, &i, &j))
            ExplodeGroup(bomb, i, j);
        break;
    }
}

void ExplodeControl::Save(OConfig* config, bool settle_bombs)
{
    DropLostBombs();
    // Settling may start a burst, which changes the timing, splinters and points, so it has to
    // precede every write.
    if (settle_bombs)
        SettleBombs();
    config->SetInt(Key("m_explode_time").c_str(), m_explode_time);
    config->SetInt(Key("m_explode_step").c_str(), m_explode_step);
    config->SetInt(Key("m_explode_current_step").c_str(), m_explode_current_step);
    config->SetFloat(Key("m_wave_radius").c_str(), m_wave_radius);
    config->SetInt(Key("m_together").c_str(), m_together);
    config->SetInt(Key("m_status").c_str(), m_status);
    config->SetInt(Key("size").c_str(), static_cast<int>(m_particles.size()));
    for (size_t k = 0; k < m_particles.size(); ++k) {
        const OClip* s = m_particles[k];
        const std::string p = Key("clp") + std::to_string(k) + ".";
        // Load picks the splinter template by this colour.
        config->SetInt((p + "color").c_str(), k < m_particle_colours.size() ? m_particle_colours[k] : 0);
        SaveClipState(config, p + "clp_", *s);
    }
    config->SetInt(Key("m_points_size").c_str(), static_cast<int>(m_points.size()));
    for (size_t k = 0; k < m_points.size(); ++k) {
        const std::string p = Key("m_points") + std::to_string(k) + ".";
        config->SetInt((p + "i").c_str(), m_points[k].i);
        config->SetInt((p + "j").c_str(), m_points[k].j);
    }
}

void ExplodeControl::Load(OConfig* config)
{
    // The old balls may already be deleted when a level is loaded; Clear drops their pointers
    // without following them.
    Clear();
    m_explode_time = config->GetInt(Key("m_explode_time").c_str(), 0);
    m_explode_step = config->GetInt(Key("m_explode_step").c_str(), 0);
    m_explode_current_step = config->GetInt(Key("m_explode_current_step").c_str(), 0);
    m_wave_radius = config->GetFloat(Key("m_wave_radius").c_str(), 0.0);
    // Brought down to 0 or 1, because the code tests for exactly these: with another value
    // TickBurst would end and no fall would start.
    m_together = static_cast<unsigned char>(config->GetInt(Key("m_together").c_str(), 0) != 0);
    m_status = static_cast<signed char>(config->GetInt(Key("m_status").c_str(), 0));
    const int size = config->GetInt(Key("size").c_str(), 0);
    for (int k = 0; k < size; ++k) {
        const std::string p = Key("clp") + std::to_string(k) + ".";
        const int colour = config->GetInt((p + "color").c_str(), 0);
        // Splinters are only pictures: without a screen or a template there is nothing to show.
        if (!m_engine || colour < 0 || colour >= kBallColours || !m_params->m_splinter_clips[colour])
            continue;
        OClip* s = new OClip(m_params->m_splinter_clips[colour], 0);
        LoadClipState(config, p + "clp_", s);
        s->m_Stop = config->GetInt((p + "clp_Stop").c_str(), 0) == 1;
        s->m_subpixel = true;
        m_particles.push_back(s);
        m_particle_colours.push_back(colour);
        m_engine->AddClip(s);
    }
    const int points = config->GetInt(Key("m_points_size").c_str(), 0);
    for (int k = 0; k < points; ++k) {
        const std::string p = Key("m_points") + std::to_string(k) + ".";
        // Cells emptied in the meantime do no harm, since TickOneByOne passes over them.
        m_points.push_back({config->GetInt((p + "i").c_str(), 0), config->GetInt((p + "j").c_str(), 0)});
    }
}
