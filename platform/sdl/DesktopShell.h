#pragma once
#include "platform/Shell.h"

// Runs xdg-open with the address as its argument, detached, without a shell.
class DesktopShell : public IShell {
public:
    bool OpenUrl(const char* url) override;
};
