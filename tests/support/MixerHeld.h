#pragma once
// Holding the audio device the mixer plays on, for tests that must know which callback a sound
// starts in rather than race the device's thread.

#include <SDL.h>

// The device the mixer opened: the only one of this process that plays; 0 when there is not
// exactly one.
inline SDL_AudioDeviceID PlayingAudioDevice()
{
    SDL_AudioDeviceID found = 0;
    // SDL2 numbers the devices it has open from 1, at most 16 of them.
    for (SDL_AudioDeviceID id = 1; id <= 16; ++id) {
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_PLAYING)
            continue;
        if (found != 0)
            return 0;
        found = id;
    }
    return found;
}

// While it lives the mixer runs no callback, so whatever is started under it begins in the same
// one, and nothing playing can end. The device's thread may still write the chunk it mixed just
// before: a recording's size read under it is where those sounds begin or one chunk before.
// Nothing under it may wait for the device.
class MixerHeld {
public:
    MixerHeld() : m_device(PlayingAudioDevice())
    {
        if (m_device != 0)
            SDL_LockAudioDevice(m_device);
    }
    ~MixerHeld()
    {
        if (m_device != 0)
            SDL_UnlockAudioDevice(m_device);
    }
    MixerHeld(const MixerHeld&) = delete;
    MixerHeld& operator=(const MixerHeld&) = delete;
    // False when no playing device was found to hold.
    explicit operator bool() const { return m_device != 0; }

private:
    const SDL_AudioDeviceID m_device;
};
