#pragma once
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeEvents.h"
#include "platform/fake/FakeMessageBox.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeTextRenderer.h"
#include "platform/fake/FakeVideo.h"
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
