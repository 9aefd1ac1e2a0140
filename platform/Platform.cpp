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
    PlatformServices s = SdlServices();
    if (services.video)
        s.video = services.video;
    if (services.events)
        s.events = services.events;
    if (services.clock)
        s.clock = services.clock;
    if (services.text)
        s.text = services.text;
    if (services.clipboard)
        s.clipboard = services.clipboard;
    if (services.message_box)
        s.message_box = services.message_box;
    if (services.shell)
        s.shell = services.shell;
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
