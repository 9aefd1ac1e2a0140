/*
 * Hands back the text last given to SetText; until then GetText fails and leaves the caller's
 * string alone.
 */
#pragma once
#include "platform/Clipboard.h"

class FakeClipboard : public IClipboard {
public:
    bool GetText(std::string* utf8) override
    {
        if (!m_has_text)
            return false;
        *utf8 = m_text;
        return true;
    }
    void SetText(const std::string& utf8)
    {
        m_text = utf8;
        m_has_text = true;
    }

    std::string m_text;
    bool m_has_text = false;
};
