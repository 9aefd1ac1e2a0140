#pragma once
// One laid-out line of a text view: its words and how they are placed.

#include <vector>

class AScrollWord;

class AScrollString {
public:
    AScrollString() = default;
    virtual ~AScrollString();

    AScrollString(const AScrollString&) = delete;
    AScrollString& operator=(const AScrollString&) = delete;

    void Set(int width, int height, int alignment, int valign, bool valign_pictures, int indent, int gap);

    std::vector<AScrollWord*> m_words;  // owned
    // Indent, words and a space width after each word.
    int m_width = 0;
    int m_height = 0;
    // 0 left, 1 justify, 2 centre, 3 left and cut, 4 right, 5 right and cut.
    int m_alignment = 1;
    // 0 top, 1 bottom, 2 centre.
    int m_valign = 0;
    // Set: m_valign places the pictures and the text sits at the top; clear: the other way round.
    bool m_valign_pictures = false;
    int m_indent = 0;
    // Added after each word of non-zero width.
    int m_gap = 5;
};
