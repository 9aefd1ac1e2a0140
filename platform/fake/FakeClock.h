#pragma once
#include "platform/Clock.h"

// A clock that moves only when told to.
class FakeClock : public IClock {
public:
    uint32_t NowMs() override { return m_now; }
    void Advance(uint32_t ms) { m_now += ms; }
    void Set(uint32_t ms) { m_now = ms; }

    uint32_t m_now = 1000;
};
