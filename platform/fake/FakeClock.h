#pragma once
#include <atomic>

#include "platform/Clock.h"

// A clock that moves only when told to. It counts its readings, so a test can tell that a waiter on
// another thread has started its wait; a test may move it while another thread reads it.
class FakeClock : public IClock {
public:
    uint32_t NowMs() override
    {
        ++m_reads;
        return m_now;
    }
    void Advance(uint32_t ms) { m_now += ms; }
    void Set(uint32_t ms) { m_now = ms; }
    int Reads() const { return m_reads; }

private:
    std::atomic<uint32_t> m_now{1000};
    std::atomic<int> m_reads{0};
};
