/*
 * Holds one table of service pointers, filled from the SDL set on first use and overwritten in
 * place, so a reference from Platform() also shows later changes.
 */
#include "platform/Platform.h"

#include "platform/sdl/SdlPlatform.h"

namespace {

PlatformServices& Current()
{
    // Never destroyed: static objects (the main window) still use it while the program ends.
    static PlatformServices* current = new PlatformServices(SdlServices());
    return *current;
}

}  // namespace

const PlatformServices& Platform()
{
    return Current();
}

void SetPlatform(const PlatformServices& services)
{
    // Starts from the SDL set, not the services in use: installing only a clock after only a video
    // puts video back to SDL.
    PlatformServices s = SdlServices();
    auto keep_given = [&](auto PlatformServices::*service) {
        if (services.*service)
            s.*service = services.*service;
    };
    // A field added to PlatformServices needs a line here, or callers' values for it are dropped.
    keep_given(&PlatformServices::video);
    keep_given(&PlatformServices::events);
    keep_given(&PlatformServices::clock);
    keep_given(&PlatformServices::text);
    keep_given(&PlatformServices::clipboard);
    keep_given(&PlatformServices::message_box);
    keep_given(&PlatformServices::shell);
    Current() = s;
}

void ResetPlatform()
{
    Current() = SdlServices();
}

IAudio& PlatformAudio()
{
    return SdlAudioDevice();
}
