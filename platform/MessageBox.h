#pragma once

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // A modal box with one OK button; returns 1 when it was shown, 0 when it could not be.
    virtual int Show(const char* caption, const char* text) = 0;
    // Takes down a box that is up, for a program about to end inside Show. Safe in a signal
    // handler.
    virtual void CloseFromSignal() {}
};
