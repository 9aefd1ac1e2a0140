#include "platform/sdl/SdlMessageBox.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

int SdlMessageBox::Show(const char* caption, const char* text)
{
    // Headless runs (tests, the dummy driver) have nobody to press OK.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return 0;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return 0;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption ? caption : "", text ? text : "", nullptr) ==
                   0
               ? 1
               : 0;
}
