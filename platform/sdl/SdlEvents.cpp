#include "platform/sdl/SdlEvents.h"

#include <SDL.h>

bool SdlEvents::PollEvent(PlatformEvent* event)
{
    while (m_pending.empty()) {
        if (!SDL_WasInit(SDL_INIT_EVENTS))
            return false;
        SDL_Event e;
        if (!SDL_PollEvent(&e))
            return false;
        m_translator.Translate(e, &m_pending);
    }
    *event = m_pending.front();
    m_pending.pop_front();
    return true;
}

bool SdlEvents::WaitEvent(int timeout_ms)
{
    if (!m_pending.empty() || timeout_ms <= 0)
        return true;
    if (!SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Delay(static_cast<Uint32>(timeout_ms));
        return false;
    }
    // The wait reads the display before it sleeps and returns at once when that brought
    // events; when it times out, SDL's queue holds nothing new.
    return SDL_WaitEventTimeout(nullptr, timeout_ms) != 0;
}

int SdlEvents::GetModifiers()
{
    return InputTranslator::ModifierMask(static_cast<Uint16>(SDL_GetModState()));
}
