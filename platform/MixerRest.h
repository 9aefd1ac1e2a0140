#pragma once
// Lets an audio device's thread rest while nothing plays, instead of mixing silence every period.
// It rests inside its mixing callback, so it holds the device's lock meanwhile: a call that needs
// that lock goes through Run, which makes it on the calling thread while the device runs and hands
// it to the resting thread otherwise. What that call starts is mixed into the very period the
// thread rested in, so a sound starts no later than on a running device.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <type_traits>

class MixerRest {
public:
    // The device rests only after this many frames of silence in a row (0: never).
    void Start(size_t grace_frames);
    // Wakes a resting thread and keeps the device running from now on (before closing it).
    void Stop();

    // On the device's thread, in its callback, after mixing frames: whether anything sounded.
    // Rests there when the grace is over, until sounding() holds (looked at again after each
    // handed call and each Wake) or Stop; false when it did not rest.
    bool Mixed(size_t frames, bool sounded, const std::function<bool()>& sounding);

    // Something may sound without a call through Run (music started): a resting thread looks.
    void Wake();

    // Keeps the device's thread from resting while held, and wakes a resting one: for a caller
    // that takes the device's lock itself.
    void Hold();
    void Release();

    // Makes a call that takes the device's lock; returns what it returns.
    template <typename F> auto Run(F call) -> decltype(call())
    {
        using Result = decltype(call());
        if constexpr (std::is_void_v<Result>) {
            RunCall([&call] { call(); });
        } else {
            Result result{};
            RunCall([&call, &result] { result = call(); });
            return result;
        }
    }

    // Whether the device's thread rests now with nothing sounding (for tests).
    bool Resting();

private:
    void RunCall(const std::function<void()>& call);

    std::mutex m_lock;
    std::condition_variable m_wake;                 // the resting thread waits here
    std::condition_variable m_handed;               // callers wait here for a handed call to be made
    const std::function<void()>* m_call = nullptr;  // handed to the resting thread
    int m_callers = 0;       // calls and holds on their own thread: the device must not rest holding its lock
    bool m_resting = false;  // in the callback: calls are handed to it
    bool m_idle = false;     // resting, and waiting for something to do
    bool m_woken = false;
    bool m_stopped = true;
    size_t m_grace = 0;
    size_t m_silent = 0;  // the device's thread alone counts it
};
