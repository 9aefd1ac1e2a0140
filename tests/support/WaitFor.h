#pragma once
// Waiting for something another thread brings about, such as the audio device.

#include <chrono>
#include <thread>

// How long a test waits for the device to get somewhere: only a broken build waits this long.
constexpr int kPatienceMs = 60000;

// Waits up to timeout_ms for the condition; false if it never held.
template <typename F> bool WaitFor(F condition, int timeout_ms = kPatienceMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
