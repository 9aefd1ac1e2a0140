#include "text/AScrollString.h"

#include "text/AScrollWord.h"

AScrollWord::AScrollWord()
{
    m_style.m_text_color = 0x004129;
    m_style.m_background_color = 0xFFFFFF;
    m_style.m_flags = TextStyle::kBold;
    m_style.m_charset = 1;
    m_style.m_size = 16;
    m_style.SetFace("Arial");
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
