/*
 * Plays the end of a level in two phases, advanced by Tick. First the balls left in the grid burst
 * one per tick in shuffled order and their fragments fly and fade. Then a label and random
 * fireworks run until a click sets m_is_finished. Firework clips pass through a chain: a rocket
 * that reaches its target becomes a ring of sparks, and each spark that arrives becomes a few
 * small ones. The colour map carries the colour from one stage to the next.
 */
#include "game/level/CEndGame.h"

#include "engine/CLabel.h"
#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "game/grid/CBall.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSoundStorage.h"
#include "game/shot/Splinters.h"
#include "game/store/CSrcStorage.h"

#include <cmath>
#include <deque>

// Ticks since the fragments last changed frame; a global, so it outlives any one animation.
int g_fragment_step = 0;

namespace {

// Fragments step one frame back every this many ticks.
constexpr int kFragmentFrameTicks = 5;
// Rocket targets lie at y 100 to 349, so every rocket climbs from here.
constexpr int kRocketStartY = 560;
constexpr double kPi = 3.14159265358979323846;
// Sparks of a burst: at least this many, this far out and more; the small ones likewise.
constexpr int kSparksLeast = 12;
constexpr int kSparkReach = 65;
constexpr int kSmallSparksLeast = 5;
constexpr int kSmallReach = 14;

}  // namespace

// The grid must already hold its balls, because Reset lists them at once.
CEndGame::CEndGame(CGameNet* net, CSrcStorage* params, OEngine* engine)
    : m_net(net), m_engine(engine), m_params(params)
{
    Reset();
}

// Balls that have not burst yet stay with the grid; only the label and the clips made here are
// deleted.
CEndGame::~CEndGame()
{
    delete m_label;
    DeleteClips(m_engine, &m_rockets);
    DeleteClips(m_engine, &m_sparks);
    DeleteClips(m_engine, &m_small_sparks);
    DeleteClips(m_engine, &m_fragments);
}

void CEndGame::Reset()
{
    m_pending_cells.clear();
    for (int j = 0; j < m_net->m_height; ++j)
        for (int i = 0; i < m_net->m_width; ++i)
            if (m_net->GetBall(i, j))
                m_pending_cells.push_back(spoint{i, j});
    const int count = static_cast<int>(m_pending_cells.size());
    // Each pass swaps the front cell with a random one. With no balls the loop is skipped, so the
    // modulo never sees zero.
    for (int k = 0; k < count; ++k)
        std::swap(m_pending_cells[0], m_pending_cells[static_cast<size_t>(Rand() % count)]);
}

void CEndGame::Tick(int elapsed_ms)
{
    if (m_phase == kBursting) {
        BurstNextBall();
        MoveFragments();
    } else {
        if (m_label)
            m_label->Tick(elapsed_ms);
        Celebrate();
    }
}

// Clicks while balls are still bursting are ignored.
void CEndGame::OnClick(int, int)
{
    if (m_phase == kWaiting)
        m_is_finished = 1;
}

void CEndGame::BurstNextBall()
{
    if (m_pending_cells.empty())
        return;
    const spoint cell = m_pending_cells.front();
    m_pending_cells.erase(m_pending_cells.begin());
    CBall* b = m_net->GetBall(cell.i, cell.j);
    if (!b)
        return;
    if (b->m_color != kStoneCode) {
        // Fragments of earlier balls are already in the list; only those from this index on are
        // new.
        const size_t first = m_fragments.size();
        MakeSplinters(m_params, b, SplinterSpeed::kBurst, &m_fragments);
        // The animation moves its fragments itself, with twice the gravity of a burst.
        for (size_t k = first; k < m_fragments.size(); ++k)
            m_fragments[k]->m_AutoMove = false;
    }
    // The sound is picked from the ball's group, so this must come before the ball is deleted.
    if (m_params->m_sound_storage)
        m_params->m_sound_storage->PlayAction5(b, false);
    // The grid lets go of the ball first, so it never holds a pointer to a deleted one.
    m_net->RemoveBall(cell.i, cell.j);
    CBall::DeleteWithClip(b);
}

void CEndGame::MoveFragments()
{
    // The fireworks start once every ball is gone and the last fragment has faded; a stone
    // drawn early makes no fragment but must not end the bursting while balls remain.
    if (m_fragments.empty() && m_pending_cells.empty()) {
        m_phase = kWaiting;
        ShowLabel(10);
    }
    ++g_fragment_step;
    MoveSplinters(m_fragments, 2 * m_params->gravity_vector * m_params->m_k_speed);
    if (g_fragment_step < kFragmentFrameTicks)
        return;
    g_fragment_step = 0;
    StepSplintersBack(m_fragments);
    // Fragments that have stepped back to frame 0 are deleted; the others keep their order.
    std::vector<OClip*> kept;
    for (OClip* f : m_fragments) {
        if (f->m_cFrame == 0)
            DeleteClip(m_engine, f);
        else
            kept.push_back(f);
    }
    m_fragments.swap(kept);
}

void CEndGame::ShowLabel(double depth)
{
    if (m_label || !m_engine || !m_params->m_font2)
        return;
    const OClip* zero = m_params->m_font2[0];
    // Letters advance by 80% of the zero glyph's width, rounded down: a width of 24 gives 19.
    const int pitch = zero ? static_cast<int>(std::floor(0.8 * zero->m_width)) : 0;
    m_label = new CLabel(m_engine, m_params->m_font2, 36, nullptr);
    m_label->SetText("Click to continue", 115, 40, depth, pitch);
    m_label->SetMode(CLabel::kJiggle);
}

// Returns null when the colour has no template, so callers must check. The clip reaches the engine
// only in StartFirework.
OClip* CEndGame::FireworkClip(int colour) const
{
    const OClip* tmpl = m_params->m_splinter_clips[colour];
    if (!tmpl)
        return nullptr;
    OClip* c = new OClip(tmpl, 0);
    c->m_subpixel = true;
    c->m_Stop = true;
    c->m_AutoMove = true;
    // A splinter template's second group, when it has one, holds the glowing firework looks.
    if (c->m_groups.size() >= 2)
        c->SetFrame(0, 1);
    return c;
}

void CEndGame::StartFirework(OClip* clip, double x, double y, double tx, double ty, double speed,
                             std::vector<OClip*>* list)
{
    if (!clip)
        return;
    clip->m_pos[0] = x;
    clip->m_pos[1] = y;
    clip->m_pos[2] = 0;
    // The path has a single point; TakeFinished treats an empty path as arrival.
    clip->SetPath(std::deque<PointSpeed>{PointSpeed(tx, ty, 0, 0, speed)}, true);
    list->push_back(clip);
    m_engine->AddClip(clip);
}

void CEndGame::Sparks(double x, double y, int colour, bool small, std::vector<OClip*>* out)
{
    const double lo = m_params->m_fall_speed_min;
    const double hi = m_params->m_fall_speed_max;
    // A ring of sparks evenly around the burst, each a little off its share of the circle,
    // reads as a firework; the small ones scatter closer around their spark.
    const int n = small ? kSmallSparksLeast + Rand() % 3 : kSparksLeast + Rand() % 5;
    const double turn = (Rand() % 360) * kPi / 180;
    for (int k = 0; k < n; ++k) {
        OClip* c = FireworkClip(colour);
        const int frame = small ? Rand() % 2 : ClipFrameCount(c) - 3;
        if (c)
            c->SetFrame(frame, -1);
        // Ten even steps from lo to just under hi: with lo 2 and hi 4, 2 to 3.8 before the speed
        // factor.
        const double speed = (lo + Rand() % 10 * (hi - lo) * 0.1) * m_params->m_k_speed;
        // With 12 sparks the shares are 30 degrees apart and each strays at most 5, so neighbours
        // stay at least 20 apart.
        const double angle = turn + 2 * kPi * k / n + (Rand() % 11 - 5) * kPi / 180;
        // Small sparks travel 14 to 29 pixels, large ones 65 to 99.
        const double reach = small ? kSmallReach + Rand() % 16 : kSparkReach + Rand() % 35;
        StartFirework(c, x, y, x + std::cos(angle) * reach, y + std::sin(angle) * reach, speed, out);
        if (c)
            m_firework_colours[c] = colour;
    }
}

// Removes and deletes the clips that have arrived. Their places and colours go to ends, or are
// dropped when it is null.
void CEndGame::TakeFinished(std::vector<OClip*>* list, std::vector<BurstPoint>* ends)
{
    std::vector<OClip*> kept;
    for (OClip* c : *list) {
        if (!c->m_path.empty()) {
            kept.push_back(c);
            continue;
        }
        const auto colour = m_firework_colours.find(c);
        if (ends)
            ends->push_back(
                BurstPoint{c->m_pos[0], c->m_pos[1], colour != m_firework_colours.end() ? colour->second : 0});
        // The map is keyed by pointer, so the entry must go before the clip does: a later clip
        // could get the same address.
        if (colour != m_firework_colours.end())
            m_firework_colours.erase(colour);
        DeleteClip(m_engine, c);
    }
    list->swap(kept);
}

// Without a ball the group is random, and the sound skips the queue and its 600 ms gap.
void CEndGame::PlayBurstSound()
{
    if (m_params->m_sound_storage)
        m_params->m_sound_storage->PlayAction5(nullptr, true);
}

void CEndGame::LaunchRocket()
{
    const double lo = m_params->m_fall_speed_min;
    const double hi = m_params->m_fall_speed_max;
    const int colour = Rand() % kBallColours;
    OClip* rocket = FireworkClip(colour);
    if (rocket)
        rocket->SetFrame(ClipFrameCount(rocket) - 1, -1);
    // Rockets start at twice the lowest spark speed: with lo 2 and hi 4, 4 to 5.8 before the speed
    // factor.
    const double speed = (Rand() % 10 * (hi - lo) * 0.1 + 2 * lo) * m_params->m_k_speed;
    const double ty = 100 + Rand() % 250;
    const double tx = 100 + Rand() % 400;
    // The middle of the field: x 20, width 10 and cell size 40 give 220.
    const double x0 = m_params->x + m_params->width * m_params->cell_size / 2;
    StartFirework(rocket, x0, kRocketStartY, tx, ty, speed, &m_rockets);
    if (rocket)
        m_firework_colours[rocket] = colour;
    PlayBurstSound();
}

void CEndGame::BurstFinished(std::vector<OClip*>* list, bool small, std::vector<OClip*>* out)
{
    std::vector<BurstPoint> ends;
    TakeFinished(list, &ends);
    if (ends.empty())
        return;
    for (const BurstPoint& p : ends)
        Sparks(p.x, p.y, p.colour, small, out);
    // One sort covers all the clips just added.
    m_engine->SortByDepth();
}

void CEndGame::Celebrate()
{
    if (!m_engine)
        return;
    // On average one tick in 40 launches a rocket; the burst without a rocket below has its own
    // equal chance.
    if (Rand() % 40 == 5)
        LaunchRocket();
    BurstFinished(&m_rockets, false, &m_sparks);
    if (Rand() % 40 == 5) {
        const double x = 100 + Rand() % 400;
        const double y = 100 + Rand() % 400;
        Sparks(x, y, Rand() % kBallColours, false, &m_sparks);
        m_engine->SortByDepth();
        PlayBurstSound();
    }
    BurstFinished(&m_sparks, true, &m_small_sparks);
    // Small sparks end the chain, so their end points are not collected.
    TakeFinished(&m_small_sparks, nullptr);
}

void CEndGame::Save(OConfig* config)
{
    config->SetInt("EndGame.m_is_finished", m_is_finished == 1 ? 1 : 0);
    config->SetInt("EndGame.m_phase", m_phase);
}

bool CEndGame::Load(OConfig* config)
{
    m_is_finished = config->GetInt("EndGame.m_is_finished", 0) == 1 ? 1 : 0;
    const int phase = config->GetInt("EndGame.m_phase", 0);
    if (config->m_not_found)
        return false;
    // Any stored value other than 1 resumes the bursting.
    m_phase = phase == 1 ? kWaiting : kBursting;
    // The cell list is not saved but rebuilt from the grid, which must therefore be loaded first.
    if (m_phase == kBursting)
        Reset();
    else
        ShowLabel(-10);
    return true;
}
