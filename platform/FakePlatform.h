#pragma once
#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeEvents.h"
#include "platform/FakeMessageBox.h"
#include "platform/FakeShell.h"
#include "platform/FakeTextRenderer.h"
#include "platform/FakeVideo.h"
#include "platform/Platform.h"

// Every platform service faked; installed for the object's lifetime. With real_text the
// SDL_ttf text renderer stays in use.
class FakePlatform {
public:
    explicit FakePlatform(bool real_text = false);
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeClock clock;
    FakeEvents events{&clock};
    FakeVideo video;
    FakeTextRenderer text;
    FakeClipboard clipboard;
    FakeMessageBox message_box;
    FakeShell shell;
};
