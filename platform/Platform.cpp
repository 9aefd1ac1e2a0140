#include "platform/Platform.h"

#include "platform/SdlPlatform.h"

namespace {

PlatformServices MakeSdlServices()
{
    // Created once and kept for the whole run.
    static SdlVideo* video = new SdlVideo;
    static SdlEvents* events = new SdlEvents;
    static SteadyClock* clock = new SteadyClock;
    static TtfTextRenderer* text = new TtfTextRenderer;
    static SdlClipboard* clipboard = new SdlClipboard;
    static SdlMessageBox* message_box = new SdlMessageBox;
    static DesktopShell* shell = new DesktopShell;
    PlatformServices s;
    s.video = video;
    s.events = events;
    s.clock = clock;
    s.text = text;
    s.clipboard = clipboard;
    s.message_box = message_box;
    s.shell = shell;
    return s;
}

PlatformServices& Current()
{
    // Never destroyed: static objects (the main window) still use it while the program ends.
    static PlatformServices* current = new PlatformServices(MakeSdlServices());
    return *current;
}

}  // namespace

const PlatformServices& Platform()
{
    return Current();
}

void SetPlatform(const PlatformServices& services)
{
    PlatformServices s = MakeSdlServices();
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
    Current() = MakeSdlServices();
}
