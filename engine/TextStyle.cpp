/*
 * Defines the shared style; face names are cut to fit, null becoming empty.
 */
#include "engine/TextStyle.h"

#include <cstring>

TextStyle g_text_style;

void TextStyle::SetFace(const char* face)
{
    if (!face)
        face = "";
    std::strncpy(m_face, face, sizeof(m_face) - 1);
    m_face[sizeof(m_face) - 1] = '\0';
}
