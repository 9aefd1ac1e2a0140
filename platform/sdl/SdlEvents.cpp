#include "platform/sdl/SdlEvents.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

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
    const int socket = DisplaySocket();
    if (socket < 0) {
        // The wait reads the display before it sleeps and returns at once when that brought
        // events; when it times out, SDL's queue holds nothing new.
        return SDL_WaitEventTimeout(nullptr, timeout_ms) != 0;
    }
    // SDL's own wait reads an X display three times and flushes it once before it sleeps; one
    // read does: the pump sends what is queued and moves every event the display has sent into
    // SDL's queue, leaving none behind in Xlib's. Whatever comes later wakes the sleep.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return true;
    pollfd p{socket, POLLIN, 0};
    // An interrupted or failed sleep looks at the queue again, as SDL's wait does.
    return ::poll(&p, 1, timeout_ms) != 0;
}

int SdlEvents::DisplaySocket() const
{
    SDL_Window* window = m_video ? m_video->Window() : nullptr;
    if (!window)
        return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return -1;
    return ConnectionNumber(info.info.x11.display);
}

int SdlEvents::GetModifiers()
{
    return InputTranslator::ModifierMask(static_cast<Uint16>(SDL_GetModState()));
}
