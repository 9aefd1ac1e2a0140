#pragma once
#include <string>

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // UTF-8 text of the clipboard; false when it holds no text.
    virtual bool GetText(std::string* utf8) = 0;
};
