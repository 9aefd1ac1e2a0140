#pragma once
#include <cstdint>
#include <cstddef>
#include <deque>
#include <vector>

#include "platform/Events.h"
#include "platform/fake/FakeClock.h"

// Scripted events that become due at given times of a FakeClock. Waiting moves the clock
// forward to the next due event or by the timeout.
class FakeEvents : public IEvents {
public:
    explicit FakeEvents(FakeClock* clock) : m_clock(clock) {}

    bool PollEvent(PlatformEvent* event) override;
    bool WaitEvent(int timeout_ms) override;
    int GetModifiers() override { return m_modifiers; }

    // Queues an event that becomes due at the given clock time (kept in time order).
    void PushAt(uint32_t due_ms, const PlatformEvent& event);
    // Queues an event due now.
    void Push(const PlatformEvent& event) { PushAt(m_clock->NowMs(), event); }
    size_t PendingCount() const { return m_queue.size(); }

    int m_modifiers = 0;
    // Polls that found nothing: each is a look at the display that a real queue pays for.
    int m_empty_polls = 0;
    // Every timeout passed to WaitEvent, in order.
    std::vector<int> m_waits;
    // Set when the loop kept waiting without time passing (a spin); a close request is then
    // queued so that the loop under test ends.
    bool m_spin_detected = false;

private:
    struct Scripted {
        uint32_t due;
        PlatformEvent event;
    };
    FakeClock* m_clock;
    std::deque<Scripted> m_queue;
    int m_idle_waits = 0;
};
