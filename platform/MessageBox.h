#pragma once

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // A modal box with one OK button; returns 1 when it was shown, 0 when it could not be.
    virtual int Show(const char* caption, const char* text) = 0;
};
