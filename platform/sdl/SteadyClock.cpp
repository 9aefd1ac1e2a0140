#include "platform/sdl/SteadyClock.h"

#include <SDL.h>

SteadyClock::SteadyClock()
{
    // The first reading starts SDL's clock; made here, in the thread that builds the services.
    (void)SDL_GetTicks();
}

uint32_t SteadyClock::NowMs()
{
    // SDL's own monotonic milliseconds: its event wait counts its timeout on this clock, so a
    // wait the frame loop asks for ends on the millisecond the next frame is due, not one
    // short of it (which cost a second wake-up every few frames).
    return SDL_GetTicks();
}
