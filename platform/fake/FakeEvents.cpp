/*
 * Plays scripted events against a fake clock: PollEvent hands out the front event once it is due,
 * and WaitEvent moves the clock instead of sleeping.
 */
#include "platform/fake/FakeEvents.h"

namespace {
bool DueBy(uint32_t due, uint32_t now)
{
    // The signed difference survives wrap-around: due 5 at now 0xFFFFFFFE gives 7, so not yet due.
    return static_cast<int32_t>(due - now) <= 0;
}
}  // namespace

void FakeEvents::PushAt(uint32_t due_ms, const PlatformEvent& event)
{
    auto it = m_queue.begin();
    // Events with equal times stay in the order they were pushed.
    while (it != m_queue.end() && static_cast<int32_t>(it->due - due_ms) <= 0)
        ++it;
    m_queue.insert(it, Scripted{due_ms, event});
}

bool FakeEvents::PollEvent(PlatformEvent* event)
{
    if (m_queue.empty() || !DueBy(m_queue.front().due, m_clock->NowMs())) {
        ++m_empty_polls;
        return false;
    }
    *event = m_queue.front().event;
    m_queue.pop_front();
    return true;
}

bool FakeEvents::WaitEvent(int timeout_ms)
{
    m_waits.push_back(timeout_ms);
    const uint32_t now = m_clock->NowMs();
    if (!m_queue.empty() && DueBy(m_queue.front().due, now))
        return true;
    if (timeout_ms <= 0) {
        // Only a wait that moves the clock resets the count; the 10001st idle one queues the
        // close.
        if (++m_idle_waits > 10000 && !m_spin_detected) {
            m_spin_detected = true;
            PlatformEvent close;
            close.type = PlatformEventType::kCloseRequest;
            m_queue.push_front(Scripted{now, close});
        }
        return true;
    }
    m_idle_waits = 0;
    uint32_t until = now + static_cast<uint32_t>(timeout_ms);
    if (!m_queue.empty() && static_cast<int32_t>(m_queue.front().due - until) < 0)
        until = m_queue.front().due;
    m_clock->Set(until);
    return !m_queue.empty() && DueBy(m_queue.front().due, until);
}
