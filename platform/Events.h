#pragma once
#include "platform/PlatformEvent.h"

// The window's event queue.
class IEvents {
public:
    virtual ~IEvents() = default;
    // Takes the next pending event; false when none is waiting.
    virtual bool PollEvent(PlatformEvent* event) = 0;
    // Blocks until an event is pending or timeout_ms passed (0 returns at once). False when
    // the time passed and nothing is waiting: the queue need not be looked at again before
    // the next wait.
    virtual bool WaitEvent(int timeout_ms) = 0;
    // Current QV_MOD_* mask of Shift, Ctrl and Alt.
    virtual int GetModifiers() = 0;
};
