/*
 * Records each address in m_opened, null as empty, and reports success without opening anything.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/Shell.h"

class FakeShell : public IShell {
public:
    bool OpenUrl(const char* url) override
    {
        m_opened.push_back(url ? url : "");
        return true;
    }
    std::vector<std::string> m_opened;
};
