#pragma once

// Opens web addresses in the desktop's browser.
class IShell {
public:
    virtual ~IShell() = default;
    // Starts the desktop's opener with the address as its one argument (no shell involved).
    virtual bool OpenUrl(const char* url) = 0;
};
