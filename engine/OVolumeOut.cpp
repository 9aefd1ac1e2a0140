/*
 * Reads and sets one volume line of the audio device. A successful SetVolume reports the control's
 * id to the object in g_volume_notify_target, which may be a different one, and that object calls
 * its callback only if the id is its own.
 */
#include "engine/OVolumeOut.h"

OVolumeOut* g_volume_notify_target = nullptr;

// A kind above 2 has no line: its volume reads as -1 and its setters do nothing. Control ids are
// the kind plus one, so kind 0 has id 1.
OVolumeOut::OVolumeOut(IAudio& audio, unsigned char kind)
    : m_kind(kind), m_line_found(kind <= 2), m_volume_control_id(kind + 1u), m_audio(audio)
{
    if (m_line_found)
        g_volume_notify_target = this;
}

OVolumeOut::~OVolumeOut()
{
    g_volume_notify_target = nullptr;
}

bool OVolumeOut::HasVolumeControl()
{
    return m_line_found && m_audio.IsOpen();
}

bool OVolumeOut::Unmute()
{
    return m_line_found && m_audio.SetLineMute(static_cast<AudioLine>(m_kind), false);
}

bool OVolumeOut::Mute()
{
    return m_line_found && m_audio.SetLineMute(static_cast<AudioLine>(m_kind), true);
}

int OVolumeOut::GetSteps()
{
    return HasVolumeControl() ? kAudioMaxVolume + 1 : -1;
}

int OVolumeOut::GetMinVolume()
{
    return HasVolumeControl() ? 0 : -1;
}

int OVolumeOut::GetMaxVolume()
{
    return HasVolumeControl() ? kAudioMaxVolume : -1;
}

int OVolumeOut::GetVolume()
{
    return m_line_found ? m_audio.GetLineVolume(static_cast<AudioLine>(m_kind)) : -1;
}

void OVolumeOut::SetVolume(unsigned int volume)
{
    if (!m_line_found || volume > static_cast<unsigned int>(kAudioMaxVolume))
        return;
    if (!m_audio.SetLineVolume(static_cast<AudioLine>(m_kind), static_cast<int>(volume)))
        return;
    if (g_volume_notify_target)
        g_volume_notify_target->OnControlChange(m_volume_control_id);
}

void OVolumeOut::SetChangeCallback(ChangeCallback callback, int user_data)
{
    m_callback = callback;
    m_user_data = user_data;
}

void OVolumeOut::OnControlChange(unsigned int control_id)
{
    if (control_id != m_volume_control_id)
        return;
    // The volume is read back from the device, so the callback hears what the line now holds.
    const int volume = GetVolume();
    if (volume != -1 && m_callback)
        m_callback(volume, m_user_data);
}
