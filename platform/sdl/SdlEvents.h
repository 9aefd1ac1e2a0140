#pragma once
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

private:
    // The socket of the window's X display, or -1 when the window is elsewhere or not open.
    int DisplaySocket() const;

    const SdlVideo* m_video = nullptr;
    InputTranslator m_translator;
    std::deque<PlatformEvent> m_pending;
};
