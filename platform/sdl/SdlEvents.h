#pragma once
#include <deque>
#include "platform/Events.h"
#include "platform/sdl/InputTranslator.h"

class SdlEvents : public IEvents {
public:
    bool PollEvent(PlatformEvent* event) override;
    bool WaitEvent(int timeout_ms) override;
    int GetModifiers() override;

private:
    InputTranslator m_translator;
    std::deque<PlatformEvent> m_pending;
};
