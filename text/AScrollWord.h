#pragma once
// One word or inline picture of a laid-out line.

#include "engine/TextStyle.h"

#include <string>

// The text view's style when none is given: bold 16-pixel dark green on white.
TextStyle DefaultScrollStyle();

class AScrollWord {
public:
    AScrollWord();

    bool m_is_picture = false;
    // The text to draw, or the registered name of the picture.
    std::string m_text;
    TextStyle m_style;
    TextStyle m_shadow_style;
    // Width as laid out; a picture's own width.
    int m_width = 0;
    bool m_shadow = false;
};
