/*
 * Records each box in m_shown instead of displaying it, with null strings stored as empty, and
 * answers 1 at once.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/MessageBox.h"

class FakeMessageBox : public IMessageBox {
public:
    struct Shown {
        std::string caption;
        std::string text;
    };
    int Show(const char* caption, const char* text) override
    {
        m_shown.push_back(Shown{caption ? caption : "", text ? text : ""});
        return 1;
    }
    std::vector<Shown> m_shown;
};
