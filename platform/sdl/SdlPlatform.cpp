#include "platform/sdl/SdlPlatform.h"

#include "platform/sdl/DesktopShell.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/SdlVideo.h"
#include "platform/sdl/SteadyClock.h"
#include "platform/sdl/TtfTextRenderer.h"

PlatformServices SdlServices()
{
    // Never destroyed: static objects (the main window) still use them while the program ends.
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

IAudio& SdlAudioDevice()
{
    // Built while the first of its static users is constructed, so it is destroyed after all of
    // them; its destructor closes the device if the program did not.
    static SdlAudio audio;
    return audio;
}
