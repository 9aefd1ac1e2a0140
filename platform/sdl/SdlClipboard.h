/*
 * Reads clipboard text through SDL, keeping no state between calls.
 */
#pragma once
#include "platform/Clipboard.h"

class SdlClipboard : public IClipboard {
public:
    bool GetText(std::string* utf8) override;
};
