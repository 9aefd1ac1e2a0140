/*
 * Builds and animates the two water tanks from copies of template clips. The large tank's level is
 * kept as a number of steps: SetLevel shows or hides segments for it, and GetSurfaceY turns it
 * back into the height that the floating clip and the bubbles in that tank go by. The small tank
 * keeps its full level and carries the bonus indicators, which come and go with their step counts.
 * The copies belong to this class and leave the screen through Drop.
 */
#include "game/field/CWaterControl.h"

#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/OEngine.h"
#include "engine/Random.h"
#include "engine/Resample.h"
#include "game/grid/CBall.h"
#include "game/store/CSrcStorage.h"

namespace {

constexpr double kTankDepth = -1.0;
constexpr int kSegmentPitch = 6;
// A tank's cap (its surface) sits this far above the top of its highest segment.
constexpr int kCapRise = 4;
constexpr int kMaxBubbles = 4;
// The small tank's water is 66 pixels wide from its x: the three indicators float side by side
// on it, shrunk to a third of that, their middles on the surface (y 360). With their bob of
// about six pixels up and seven down they stay below the rim (y 324) and apart.
constexpr int kIndicatorSize = 22;
constexpr int kSmallSurfaceY = 360;
constexpr int kIndicatorY = kSmallSurfaceY - kIndicatorSize / 2 - 2;

// One frame at size x size: drawn over black and over white, both shrunk, and the mask taken
// back from the pair, so the shrunk frame keeps its see-through edge.
OBitmap* ShrunkFrame(const OBitmap* frame, int size)
{
    if (!frame || !frame->HasPixels())
        return nullptr;
    OBitmap over_black(frame->GetWidth(), frame->GetHeight()),
        over_white(frame->GetWidth(), frame->GetHeight());
    over_black.m_fill_color = 0;
    over_black.Fill();
    over_black.Draw(frame, 0, 0);
    over_white.m_fill_color = 0xFFFFFF;
    over_white.Fill();
    over_white.Draw(frame, 0, 0);
    OBitmap* black = ResizeBitmap(&over_black, size, size, nullptr);
    OBitmap* white = ResizeBitmap(&over_white, size, size, nullptr);
    const bool good = black && white && black->BuildAlphaMask(white);
    // The mask now lives in black, so white is done with whether or not the shrinking worked.
    delete white;
    if (!good) {
        delete black;
        return nullptr;
    }
    black->m_action = frame->m_action;
    black->m_action_param1 = frame->m_action_param1;
    black->m_action_param2 = frame->m_action_param2;
    return black;
}

// A copy of the template's current group, every frame shrunk; none when a frame cannot be.
OClip* ShrunkCopy(const OClip* source, int size)
{
    if (!source)
        return nullptr;
    const OClip* frames = source;
    // A template may hold its frames only in groups; a group number out of range falls back to
    // group 0.
    if (source->m_frames.empty() && !source->m_groups.empty()) {
        const int g = source->m_cGroup >= 0 && source->m_cGroup < static_cast<int>(source->m_groups.size())
                          ? source->m_cGroup
                          : 0;
        frames = source->m_groups[static_cast<size_t>(g)];
    }
    if (frames->m_frames.empty())
        return nullptr;
    auto* clip = new OClip();
    for (const OBitmap* f : frames->m_frames) {
        OBitmap* shrunk = ShrunkFrame(f, size);
        if (!shrunk) {
            // One failed frame gives up the whole copy; SetIndicator then has no clip and tries
            // again at its next call with steps left.
            delete clip;
            return nullptr;
        }
        clip->AddFrame(shrunk);
    }
    clip->m_frame_delay = frames->m_frame_delay;
    clip->m_Stop = source->m_Stop;
    clip->SetFrame(frames->m_cFrame, -1);
    return clip;
}

// The surface of a tank whose water fills that many segments.
int SurfaceY(int bottom, int segments)
{
    return bottom - kSegmentPitch * segments - kCapRise;
}

// The step turns once the offset has left the range.
void Bob(double& offset, double& step)
{
    // The turn comes before the move, so the offset can leave the range by one step. The turned
    // step then retraces it, which brings the offset back inside and keeps the step from turning
    // twice in a row.
    if (offset > CWaterControl::kBobRange || offset < 0)
        step = -step;
    offset += step;
}

}  // namespace

CWaterControl::CWaterControl(CSrcStorage* params) : m_params(params)
{
    m_count_step = params->m_water_count_step;
    // Segment 0 is the lowest and each next one sits six pixels higher, so showing the first few
    // fills the tank from the bottom.
    for (int i = 0; i < kSegments; ++i)
        m_segments[i] = AddCopy(params->m_tank_clips[0], m_tank_x, m_tank_bottom - kSegmentPitch * i,
                                kTankDepth);
    m_cap = AddCopy(params->m_tank_clips[1], m_tank_x, SurfaceY(m_tank_bottom, kSegments), kTankDepth);
    for (int i = 0; i < kSmallSegments; ++i)
        m_small_segments[i] = AddCopy(params->m_tank_clips[2], m_small_tank_x,
                                      m_small_tank_bottom - kSegmentPitch * i, kTankDepth);
    m_small_cap = AddCopy(params->m_tank_clips[3], m_small_tank_x,
                          SurfaceY(m_small_tank_bottom, kSmallSegments), kTankDepth);
    if (m_params->m_engine)
        m_params->m_engine->SortByDepth();
}

CWaterControl::~CWaterControl()
{
    for (OClip*& c : m_segments)
        Drop(c);
    Drop(m_cap);
    for (OClip*& c : m_small_segments)
        Drop(c);
    Drop(m_small_cap);
    RemoveIndicators();
    for (OClip*& c : m_bubble_list)
        Drop(c);
    for (OClip*& c : m_small_bubble_list)
        Drop(c);
}

OClip* CWaterControl::AddCopy(const OClip* source, double x, double y, double depth)
{
    // Without a template or an engine the member stays null, which is why the users of these clips
    // test for it. The caller sorts by depth once after adding its copies.
    if (!source || !m_params->m_engine)
        return nullptr;
    OClip* clip = new OClip(source, 0);
    clip->m_pos[0] = x;
    clip->m_pos[1] = y;
    clip->m_pos[2] = depth;
    clip->m_Visible = true;
    m_params->m_engine->AddClip(clip);
    return clip;
}

void CWaterControl::Drop(OClip*& clip)
{
    DeleteClip(m_params->m_engine, clip);
    // The slot is nulled so that SetIndicator sees the indicator as gone and can make a new one.
    clip = nullptr;
}

void CWaterControl::SetLevel(int n)
{
    if (n < 0)
        n = 0;
    const int shown = n * m_count_step;
    // A level that would fill all segments or more leaves the present level standing. With three
    // segments a step and room for them, level 4 shows segments 0 to 11 and puts the cap 6 * 12 +
    // 4 = 76 pixels above the tank bottom.
    if (shown >= kSegments)
        return;
    m_shown_steps = n;
    for (int i = 0; i < kSegments; ++i)
        if (m_segments[i])
            m_segments[i]->m_Visible = i < shown;
    if (m_cap) {
        m_cap->m_pos[0] = m_tank_x;
        m_cap->m_pos[1] = SurfaceY(m_tank_bottom, shown);
        m_cap->m_pos[2] = kTankDepth;
    }
}

double CWaterControl::GetSurfaceY() const
{
    return SurfaceY(m_tank_bottom, m_shown_steps * m_count_step);
}

void CWaterControl::FloatOnSurface(OClip* clip)
{
    if (clip) {
        // The height is set afresh from the surface on each call, so the clip follows a change of
        // level and the bob does not add up. Without a clip the indicators still swing.
        clip->m_pos[1] = GetSurfaceY() - kBallAboveSurface;
        Bob(m_bob_offset, m_bob_step);
        clip->m_pos[1] += m_bob_offset;
    }
    // The indicators swing around where they were made: they move by the step itself.
    OClip* indicators[3] = {m_sight_indicator, m_double_indicator, m_quad_indicator};
    double* offsets[3] = {&m_sight_bob_offset, &m_double_bob_offset, &m_quad_bob_offset};
    double* steps[3] = {&m_sight_bob_step, &m_double_bob_step, &m_quad_bob_step};
    for (int k = 0; k < 3; ++k) {
        if (!indicators[k])
            continue;
        Bob(*offsets[k], *steps[k]);
        indicators[k]->m_pos[1] += *steps[k];
    }
}

void CWaterControl::SetIndicator(OClip*& indicator, double& bob_offset, int steps_left, int kind, int x)
{
    // Any count but 0 means active, a negative one too. A call that does not change this leaves
    // the indicator alone, so repeated calls with steps left keep the same clip.
    if (steps_left != 0 && !indicator) {
        indicator = m_params->m_engine ? ShrunkCopy(m_params->BonusActiveClip(kind), kIndicatorSize) : nullptr;
        if (indicator) {
            indicator->m_pos[0] = x;
            indicator->m_pos[1] = kIndicatorY;
            indicator->m_Visible = true;
            m_params->m_engine->AddClip(indicator);
            m_params->m_engine->SortByDepth();
            // The random start lets the three swing out of step and splits the swing: from offset
            // 5 an indicator goes about 5 pixels up and the rest of the range down.
            bob_offset = Rand() % kBobRange;
        }
    } else if (steps_left == 0 && indicator) {
        Drop(indicator);
    }
}

void CWaterControl::SetSightIndicator(int steps_left)
{
    SetIndicator(m_sight_indicator, m_sight_bob_offset, steps_left, kKindSight, m_small_tank_x);
}

void CWaterControl::SetDoubleScoreIndicator(int steps_left)
{
    SetIndicator(m_double_indicator, m_double_bob_offset, steps_left, kKindDoubleScore,
                 m_small_tank_x + kIndicatorSize);
}

void CWaterControl::SetQuadScoreIndicator(int steps_left)
{
    SetIndicator(m_quad_indicator, m_quad_bob_offset, steps_left, kKindQuadScore,
                 m_small_tank_x + 2 * kIndicatorSize);
}

void CWaterControl::SetIndicatorsVisible(bool visible)
{
    for (OClip* c : {m_sight_indicator, m_double_indicator, m_quad_indicator})
        if (c)
            c->m_Visible = visible;
}

void CWaterControl::RemoveIndicators()
{
    Drop(m_sight_indicator);
    Drop(m_double_indicator);
    Drop(m_quad_indicator);
}

void CWaterControl::SpawnBubble(std::vector<OClip*>& list, int x, int bottom_y)
{
    // The caller has checked the engine. All three random draws come before the test for a missing
    // clip, so that case uses up as many as a real bubble.
    const OClip* source = m_params->m_bubble_clips[Rand() % 3];
    OClip* bubble = source ? new OClip(source, 0) : nullptr;
    const int dx = Rand() % 50;
    const int rise = Rand() % 4 + 1;
    if (!bubble)
        return;
    bubble->m_Visible = true;
    // RiseBubbles moves the bubble, so its own movement is off.
    bubble->m_AutoMove = false;
    bubble->m_pos[0] = x + dx;
    bubble->m_pos[1] = bottom_y - bubble->m_height;
    bubble->m_pos[2] = 0;
    bubble->m_vel[0] = 0;
    bubble->m_vel[1] = -rise;
    bubble->m_vel[2] = 0;
    list.push_back(bubble);
    m_params->m_engine->AddClip(bubble);
    m_params->m_engine->SortByDepth();
}

void CWaterControl::RiseBubbles(std::vector<OClip*>& list, double surface_y)
{
    for (size_t k = 0; k < list.size();) {
        OClip* b = list[k];
        b->m_pos[0] += b->m_vel[0];
        b->m_pos[1] += b->m_vel[1];
        if (surface_y > b->m_pos[1]) {
            Drop(list[k]);
            // The next bubble slides into this index, so k stays; moving on would skip it.
            list.erase(list.begin() + static_cast<long>(k));
        } else {
            ++k;
        }
    }
}

void CWaterControl::UpdateBubbleClips()
{
    if (!m_params->m_engine)
        return;
    // Bubbles need water: at least three segments (500 lies above the third one's surface).
    if (m_bubble_list.size() < kMaxBubbles && Rand() % 15 == 0 && m_tank_bottom - 20 > GetSurfaceY())
        SpawnBubble(m_bubble_list, m_tank_x + 5, m_tank_bottom);
    // The surface is read at each update, so when the level falls the bubbles now above it go at
    // once.
    RiseBubbles(m_bubble_list, GetSurfaceY());
    if (m_small_bubble_list.size() < kMaxBubbles && Rand() % 15 == 0)
        SpawnBubble(m_small_bubble_list, m_small_tank_x + 2, m_small_tank_bottom + 5);
    RiseBubbles(m_small_bubble_list, kSmallSurfaceY);
}
