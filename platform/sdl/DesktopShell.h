#pragma once
#include "platform/Shell.h"

// Runs xdg-open with the address as its argument, detached, without a shell. Its own output goes
// to /dev/null; when it fails, one line on stderr says so.
class DesktopShell : public IShell {
public:
    bool OpenUrl(const char* url) override;
};
