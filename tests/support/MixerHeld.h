#pragma once
// Holding the audio device the mixer plays on, for tests that must know which callback a sound
// starts in rather than race the device's thread.

#include "tests/support/WaitFor.h"

#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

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
        if (m_device == 0)
            return;
        // A device at rest holds its lock: it runs on first.
        SdlAudio::HoldRunning(true);
        SDL_LockAudioDevice(m_device);
    }
    ~MixerHeld()
    {
        if (m_device == 0)
            return;
        SDL_UnlockAudioDevice(m_device);
        SdlAudio::HoldRunning(false);
    }
    MixerHeld(const MixerHeld&) = delete;
    MixerHeld& operator=(const MixerHeld&) = delete;
    // False when no playing device was found to hold.
    explicit operator bool() const { return m_device != 0; }

private:
    const SDL_AudioDeviceID m_device;
};

// Stops the device's thread at the end of the callback in which the mixer has made the given
// bytes more than when it was made, until it goes: what the test asks meanwhile is as of that
// place however far the test's own thread lagged. Made under a MixerHeld with what it measures
// from. Nothing that takes the device's lock may be called while it holds the thread.
class MixerStop {
public:
    explicit MixerStop(size_t bytes) : m_left(bytes)
    {
        m_registered = Mix_RegisterEffect(MIX_CHANNEL_POST, &Count, nullptr, this) != 0;
    }
    ~MixerStop()
    {
        {
            std::lock_guard<std::mutex> lk(m_lock);
            m_gone = true;
        }
        m_changed.notify_all();
        if (m_registered)
            Mix_UnregisterEffect(MIX_CHANNEL_POST, &Count);
    }
    MixerStop(const MixerStop&) = delete;
    MixerStop& operator=(const MixerStop&) = delete;
    // Waits for the thread to stop there; false if it never does.
    bool WaitStopped()
    {
        if (!m_registered)
            return false;
        std::unique_lock<std::mutex> lk(m_lock);
        return m_changed.wait_for(lk, std::chrono::milliseconds(kPatienceMs), [this] { return m_stopped; });
    }

private:
    static void Count(int, void*, int length, void* self)
    {
        auto* stop = static_cast<MixerStop*>(self);
        std::unique_lock<std::mutex> lk(stop->m_lock);
        if (stop->m_gone || stop->m_stopped)
            return;
        const size_t bytes = static_cast<size_t>(length);
        if (stop->m_left > bytes) {
            stop->m_left -= bytes;
            return;
        }
        stop->m_stopped = true;
        stop->m_changed.notify_all();
        stop->m_changed.wait(lk, [stop] { return stop->m_gone; });
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_left;
    bool m_registered = false;
    bool m_stopped = false;
    bool m_gone = false;
};
