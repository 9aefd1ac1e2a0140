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
    // In the order of the fields; each has its own type, so a slip does not compile.
    static SdlVideo* const video = new SdlVideo;
    static const PlatformServices services = {video,
                                              new SdlEvents(video),
                                              new SteadyClock,
                                              new TtfTextRenderer,
                                              new SdlClipboard,
                                              new SdlMessageBox,
                                              new DesktopShell};
    return services;
}

IAudio& SdlAudioDevice()
{
    // Built while the first of its static users is constructed, so it is destroyed after all of
    // them; its destructor closes the device if the program did not.
    static SdlAudio audio;
    return audio;
}
