#pragma once
#include <cstdint>
#include <deque>
#include "platform/Events.h"
#include "platform/sdl/InputTranslator.h"

class SdlVideo;

class SdlEvents : public IEvents {
public:
    // The window's display connection is looked up through the video service, when given.
    explicit SdlEvents(const SdlVideo* video = nullptr) : m_video(video) {}
    bool PollEvent(PlatformEvent* event) override;
    bool WaitEvent(int timeout_ms) override;
    int GetModifiers() override;

    // On X the wait runs SDL's pump only when it may find something: while the display was
    // active in the last settle_ms (SDL holds a focus change back 200 ms and hands it on at a
    // later pump), and every idle_ms on a display that stays quiet (SDL's own timers, such as
    // the screen saver's).
    void SetPumpTimes(uint32_t settle_ms, uint32_t idle_ms);

private:
    // The window's X display, or none when the window is elsewhere or not open.
    struct _XDisplay* XDisplay() const;

    const SdlVideo* m_video = nullptr;
    uint32_t m_settle_ms = 500;
    uint32_t m_idle_ms = 1000;
    uint32_t m_last_active = 0;
    uint32_t m_last_pump = 0;
    InputTranslator m_translator;
    std::deque<PlatformEvent> m_pending;
};
