/*
 * Steers the indicator in two parts: SetColour fixes the target and the direction, and Update
 * walks the clip there one frame at a time, so a colour change shows gradually.
 */
#include "game/field/CNextControl.h"

#include "engine/OClip.h"
#include "game/store/CSrcStorage.h"

int g_next_indicator_phase = 0;

namespace {

constexpr int kColourFrames[6] = {0, 3, 6, 15, 9, 12};

}  // namespace

CNextControl::CNextControl(CSrcStorage* params) : m_params(params) {}

int CNextControl::FrameOfColour(int colour)
{
    return colour >= 0 && colour < 6 ? kColourFrames[colour] : -1;
}

void CNextControl::SetColour(int colour)
{
    const int frame = FrameOfColour(colour);
    if (frame < 0)
        return;
    m_target_colour = colour;
    m_shown_colour = -1;
    const OClip* clip = m_params->m_next_indicator_clip;
    const int current = clip ? clip->m_cFrame : 0;
    // From colour 1 (frame 3) to colour 4 (frame 9) the direction is 1, and the frame is reached
    // after six steps, about twelve updates.
    m_direction = frame > current ? 1 : frame < current ? -1 : 0;
}

void CNextControl::Update()
{
    if (++g_next_indicator_phase < 2)
        return;
    g_next_indicator_phase = 0;
    OClip* clip = m_params->m_next_indicator_clip;
    if (m_shown_colour == m_target_colour || !clip)
        return;
    clip->SetFrame(clip->m_cFrame + m_direction, -1);
    if (clip->m_cFrame == FrameOfColour(m_target_colour))
        m_shown_colour = m_target_colour;
}
