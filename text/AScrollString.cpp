/*
 * Supplies the default text style that words start from, and the line object, which deletes its
 * words and stores the placement figures handed to it by the layout.
 */
#include "text/AScrollString.h"

#include "text/AScrollWord.h"

TextStyle DefaultScrollStyle()
{
    TextStyle s;
    s.m_text_color = 0x004129;
    s.m_background_color = 0xFFFFFF;
    s.m_flags = TextStyle::kBold;
    s.m_charset = 1;
    s.m_size = 16;
    s.SetFace("Arial");
    return s;
}

AScrollWord::AScrollWord() : m_style(DefaultScrollStyle())
{
    // The shadow shares face, size and flags; only its colour differs.
    m_shadow_style = m_style;
    m_shadow_style.m_text_color = 0xFFFFFF;
}

AScrollString::~AScrollString()
{
    for (AScrollWord* w : m_words)
        delete w;
}

void AScrollString::Set(int width, int height, int alignment, int valign, bool valign_pictures, int indent,
                        int gap)
{
    m_width = width;
    m_height = height;
    m_alignment = alignment;
    m_valign = valign;
    m_valign_pictures = valign_pictures;
    m_indent = indent;
    m_gap = gap;
}
