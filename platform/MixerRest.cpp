#include "platform/MixerRest.h"

#include <chrono>

void MixerRest::Start(size_t grace_frames)
{
    std::lock_guard<std::mutex> lk(m_lock);
    m_grace = grace_frames;
    m_silent = 0;
    m_woken = false;
    m_stopped = grace_frames == 0;
}

void MixerRest::Stop()
{
    std::lock_guard<std::mutex> lk(m_lock);
    m_stopped = true;
    m_wake.notify_all();
}

bool MixerRest::Mixed(size_t frames, bool sounded, const std::function<bool()>& sounding)
{
    std::unique_lock<std::mutex> lk(m_lock);
    if (sounded) {
        m_silent = 0;
        return false;
    }
    if (m_silent < m_grace)
        m_silent += frames;
    // A caller on its own thread is about to take the device's lock: resting would hold it out.
    if (m_stopped || m_silent < m_grace || m_callers > 0)
        return false;
    m_resting = true;
    for (;;) {
        if (m_call) {
            const std::function<void()>* call = m_call;
            lk.unlock();
            (*call)();
            lk.lock();
            m_call = nullptr;
            m_handed.notify_all();
            // Sounds started in one go come call after call: they start together, in this period.
            m_wake.wait_for(lk, std::chrono::milliseconds(2), [this] { return m_call || m_stopped; });
            continue;
        }
        if (m_stopped)
            break;
        m_woken = false;
        // Looked at without the lock: sounding() takes the caller's own locks.
        lk.unlock();
        const bool now = sounding();
        lk.lock();
        if (m_call)
            continue;
        if (now || m_stopped || m_callers > 0)
            break;
        m_idle = true;
        m_wake.wait(lk, [this] { return m_call || m_woken || m_stopped || m_callers > 0; });
        m_idle = false;
    }
    m_resting = false;
    return true;
}

void MixerRest::Wake()
{
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_resting) {
        m_woken = true;
        m_wake.notify_all();
    }
}

void MixerRest::Hold()
{
    std::lock_guard<std::mutex> lk(m_lock);
    ++m_callers;
    m_wake.notify_all();
}

void MixerRest::Release()
{
    std::lock_guard<std::mutex> lk(m_lock);
    --m_callers;
}

bool MixerRest::Resting()
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_idle;
}

void MixerRest::RunCall(const std::function<void()>& call)
{
    std::unique_lock<std::mutex> lk(m_lock);
    for (;;) {
        if (!m_resting) {
            ++m_callers;
            lk.unlock();
            struct Leave {
                MixerRest* rest;
                ~Leave()
                {
                    std::lock_guard<std::mutex> relock(rest->m_lock);
                    --rest->m_callers;
                }
            } leave{this};
            call();
            return;
        }
        if (!m_call) {
            m_call = &call;
            m_wake.notify_all();
            m_handed.wait(lk, [this, &call] { return m_call != &call; });
            return;
        }
        // Another call is being handed over: wait for the slot.
        m_handed.wait(lk);
    }
}
