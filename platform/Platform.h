#pragma once
// The services the engine uses in place of the operating system's. By default they are the
// SDL ones (platform/sdl/); tests install fakes (platform/fake/FakePlatform.h). Audio has its
// own accessor below.
#include "platform/Audio.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/TextRenderer.h"
#include "platform/Video.h"

struct PlatformServices {
    IVideo* video = nullptr;
    IEvents* events = nullptr;
    IClock* clock = nullptr;
    ITextRenderer* text = nullptr;
    IClipboard* clipboard = nullptr;
    IMessageBox* message_box = nullptr;
    IShell* shell = nullptr;
};

// The services in use; the SDL set unless others were installed.
const PlatformServices& Platform();
// Installs other services (null entries keep the SDL ones). The caller keeps ownership.
void SetPlatform(const PlatformServices& services);
// Back to the SDL services.
void ResetPlatform();

// The program's audio device, closed until opened. One object for the whole run: the sounds and
// the music hold it from static construction on, so SetPlatform does not swap it; tests give
// their own sound and music objects a FakeAudio instead.
IAudio& PlatformAudio();
