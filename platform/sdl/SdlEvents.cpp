#include "platform/sdl/SdlEvents.h"

#include <SDL.h>
#include <X11/Xlibint.h>
#include <poll.h>
// Xlib's private header defines these as macros.
#undef min
#undef max

#include "platform/sdl/SdlVideo.h"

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
    Display* display = XDisplay();
    if (!display) {
        // The wait reads the display before it sleeps and returns at once when that brought
        // events; when it times out, SDL's queue holds nothing new.
        return SDL_WaitEventTimeout(nullptr, timeout_ms) != 0;
    }
    // SDL's own wait reads an X display three times and flushes it once before it sleeps; its
    // pump reads it four times even when nothing came. Every round trip (a present's) has moved
    // what the display sent meanwhile into Xlib's queue, so on a quiet display the pump finds
    // nothing that a sleep on the socket would not wake for, and is left out, unless requests
    // wait in Xlib's buffer for the pump's flush.
    const uint32_t now = SDL_GetTicks();
    if (XQLength(display) > 0 || display->bufptr != display->buffer || now - m_last_active < m_settle_ms ||
        now - m_last_pump >= m_idle_ms) {
        SDL_PumpEvents();
        m_last_pump = now;
    }
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        m_last_active = now;
        return true;
    }
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    // An interrupted or failed sleep looks at the queue again, as SDL's wait does.
    if (::poll(&p, 1, timeout_ms) == 0)
        return false;
    m_last_active = SDL_GetTicks();
    return true;
}

void SdlEvents::SetPumpTimes(uint32_t settle_ms, uint32_t idle_ms)
{
    m_settle_ms = settle_ms;
    m_idle_ms = idle_ms;
}

Display* SdlEvents::XDisplay() const
{
    return m_video ? m_video->XDisplay() : nullptr;
}

int SdlEvents::GetModifiers()
{
    return InputTranslator::ModifierMask(static_cast<Uint16>(SDL_GetModState()));
}
