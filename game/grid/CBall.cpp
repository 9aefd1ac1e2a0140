/*
 * Supplies what the kinds of ball share: holding a clip, moving it, walking a colour group and
 * saving state. For a shot, FlyStep runs once a frame until it returns true and leaves the target
 * cell in m_end_pos_i and m_end_pos_j; SnapStep then reads that cell on each frame of the glide.
 * The motion is worked out on a FlightProbe, with the clip's state copied in and out around it.
 * The flood fill marks balls through m_is_check, which other fills on the same grid use too, so
 * marks have to be cleared between fills.
 */
#include "game/grid/CBall.h"

#include "engine/OClip.h"
#include "engine/OConfig.h"
#include "engine/OEngine.h"
#include "game/grid/CGameNet.h"
#include "game/grid/CSoundStorage.h"
#include "game/grid/ShotFlight.h"
#include "game/store/CSrcStorage.h"
#include "game/store/SavedClip.h"

#include <algorithm>
#include <cmath>

void DeleteClip(OEngine* engine, OClip* clip)
{
    if (!clip)
        return;
    // Through the screen, which deletes only what it holds: a screen that has already deleted
    // its clips (at shut-down) makes this a no-op instead of a second delete.
    if (engine)
        engine->RemoveClip(clip, true);
    else
        delete clip;
}

void DeleteClips(OEngine* engine, std::vector<OClip*>* clips)
{
    for (OClip* clip : *clips)
        DeleteClip(engine, clip);
    // The pointers are dead by now; emptying the list keeps a second call from deleting them
    // again.
    clips->clear();
}

CBall::CBall(int code, int face, OClip* clip, CSrcStorage* params, CGameNet* net)
    : m_clp(clip), m_color(code), m_character(static_cast<unsigned char>(face)), m_net(net), m_params(params)
{
    if (m_clp) {
        m_clp->SetFrame(0, face);
        m_clp->m_Stop = false;
        m_clp->m_AutoMove = false;
    }
}

// Leaves m_clp alone, so a plain delete of a ball that still has its clip does not free the clip.
CBall::~CBall() = default;

void CBall::DeleteWithClip(CBall* ball)
{
    if (!ball)
        return;
    DeleteClip(ball->m_params ? ball->m_params->m_engine : nullptr, ball->m_clp);
    ball->m_clp = nullptr;
    delete ball;
}

dpoint CBall::Centre() const
{
    dpoint p;
    if (m_clp) {
        // The clip position is the top-left corner, hence half a cell is added in both directions.
        // Without a clip the point stays as constructed.
        p.x = m_clp->m_pos[0] + m_params->cell_size / 2;
        p.y = m_clp->m_pos[1] + m_params->cell_size / 2;
        p.z = m_clp->m_pos[2];
    }
    return p;
}

// The clip passed in must not be the current one, since the current one is deleted here. Passing
// none leaves the ball without a clip.
void CBall::ReplaceClip(OClip* clip)
{
    OEngine* engine = m_params->m_engine;
    if (engine && clip)
        engine->AddClip(clip);
    DeleteClip(engine, m_clp);
    m_clp = clip;
}

// Recursive. The colour compared is that of the ball the call started on, not of the ball just
// reached, so the group runs on through a joker in its original colour. The mark stops the walk
// from returning to a cell, so marks must be clear before the first call.
void CBall::CollectColourGroup(int i, int j, int* count, std::vector<spoint>* cells, bool animate_border)
{
    CBall* ball = m_net->GetBall(i, j);
    if (!ball || ball->m_is_check || ball->m_color == kStoneCode)
        return;
    // Colour is the last digit of the code and kind the hundreds: 203 is kind 2, colour 3, and
    // matches a plain ball of code 3.
    if (ball->Colour() != Colour() && ball->Kind() != kKindJoker) {
        // A bordering ball is not marked, so it can be reached from several cells of the group and
        // asked to animate more than once.
        if (animate_border)
            ball->Animate(true);
        return;
    }
    ball->m_is_check = 1;
    cells->push_back({i, j});
    ++*count;
    spoint next[6];
    const int n = m_net->Neighbours(i, j, next);
    for (int k = 0; k < n; ++k)
        CollectColourGroup(next[k].i, next[k].j, count, cells, animate_border);
}

void CBall::MergeUniquePoints(std::vector<spoint>* into, const std::vector<spoint>& from)
{
    // Searching the grown list for each point also drops duplicates within from. Adding at the end
    // matters to a caller that walks the list by index while it grows.
    for (const spoint& p : from)
        if (std::find(into->begin(), into->end(), p) == into->end())
            into->push_back(p);
}

bool CBall::FlyStep()
{
    OClip* clip = m_clp;
    if (!clip)
        return false;
    FlightProbe probe;
    probe.x = clip->m_pos[0];
    probe.y = clip->m_pos[1];
    probe.vx = clip->m_vel[0];
    probe.vy = clip->m_vel[1];
    int turns = 0;
    const bool caught = FlyFrame(&probe, *m_params, *m_net, &turns, nullptr);
    clip->m_pos[0] = probe.x;
    clip->m_pos[1] = probe.y;
    clip->m_vel[0] = probe.vx;
    clip->m_vel[1] = probe.vy;
    // One request per turn counted by FlyFrame, without restarting a bounce that is already
    // sounding.
    for (int k = 0; k < turns && m_params->m_sound_storage; ++k)
        m_params->m_sound_storage->PlayNow(kWallSoundId, false);
    if (caught) {
        m_end_pos_i = probe.end_i;
        m_end_pos_j = probe.end_j;
    }
    return caught;
}

bool CBall::SnapStep()
{
    OClip* clip = m_clp;
    // Reports arrival at once when there is nothing to move or the target is -1 / -1, so a caller
    // waiting for true does not wait forever.
    if (!clip || !m_net->IsInside(m_end_pos_i, m_end_pos_j))
        return true;
    FlightProbe probe;
    probe.x = clip->m_pos[0];
    probe.y = clip->m_pos[1];
    probe.end_i = m_end_pos_i;
    probe.end_j = m_end_pos_j;
    // Only the position and target go in; the clip's old velocity is not handed over, and the
    // probe's velocity is written back afterwards.
    const bool arrived = GlideFrame(&probe, *m_params, *m_net, nullptr);
    clip->m_pos[0] = probe.x;
    clip->m_pos[1] = probe.y;
    clip->m_vel[0] = probe.vx;
    clip->m_vel[1] = probe.vy;
    clip->m_vel[2] = 0;
    if (arrived)
        clip->m_subpixel = false;
    return arrived;
}

void CBall::Activate(int, int, int*, std::vector<spoint>*) {}

void CBall::Animate(bool) {}

void CBall::ApplyEffect(int, int, CBall*, int*, std::vector<spoint>*) {}

// CSimpleBall::FindBurst skips armed balls, so a bonus ball that keeps this answer has its effect
// activated when it is caught.
bool CBall::IsArmed() const
{
    return false;
}

void CBall::Arm() {}

bool CBall::TickFuse()
{
    return false;
}

void CBall::MoveFuseWithBall() {}

void CBall::ShowFuse(bool) {}

void CBall::Save(OConfig* config, const std::string& prefix)
{
    // Names are joined straight onto the prefix: "b3_" gives "b3_m_color". Load has to build the
    // same keys.
    auto key = [&prefix](const char* name) { return prefix + name; };
    config->SetInt(key("m_character").c_str(), m_character);
    config->SetInt(key("m_color").c_str(), m_color);
    config->SetInt(key("m_end_pos_i").c_str(), m_end_pos_i);
    config->SetInt(key("m_end_pos_j").c_str(), m_end_pos_j);
    config->SetInt(key("m_is_check").c_str(), m_is_check ? 1 : 0);
    if (m_clp)
        SaveClipState(config, key("m_clp_"), *m_clp);
}

void CBall::Load(OConfig* config, const std::string& prefix)
{
    auto key = [&prefix](const char* name) { return prefix + name; };
    m_character = static_cast<unsigned char>(config->GetInt(key("m_character").c_str(), 0));
    m_color = config->GetInt(key("m_color").c_str(), 0);
    m_end_pos_i = config->GetInt(key("m_end_pos_i").c_str(), 0);
    m_end_pos_j = config->GetInt(key("m_end_pos_j").c_str(), 0);
    // Any stored value other than 1 is read as unmarked.
    m_is_check = config->GetInt(key("m_is_check").c_str(), 0) == 1 ? 1 : 0;
    // The stopped flag stays as the new ball set it.
    if (m_clp)
        LoadClipState(config, key("m_clp_"), m_clp);
}
