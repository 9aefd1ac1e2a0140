#pragma once

// Text colour and look used for every text drawn or measured; widgets copy theirs into
// g_text_style right before they draw or measure.
struct TextStyle {
    enum Flags { kBold = 1, kItalic = 2, kUnderline = 4 };
    int m_text_color = 0;               // 0xRRGGBB
    int m_background_color = 0xFFFFFF;  // 0xRRGGBB
    int m_flags = 0;                    // kBold | kItalic | kUnderline
    int m_charset = 1;                  // character-set number; 1 = default
    int m_size = 10;                    // points
    char m_face[32] = "Arial";          // NUL-terminated, at most 31 characters

    // Copies at most 31 characters of the face name.
    void SetFace(const char* face);
};

extern TextStyle g_text_style;
