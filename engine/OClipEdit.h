#pragma once
// A one-line text edit drawn over a button clip (groups 0 normal, 1 pressed, 2 hover):
// the text is a layer of the clip, the blinking caret another one while focused.

#include "engine/OBitmap.h"
#include "engine/OClipButton.h"
#include "engine/Rect.h"
#include "engine/TextStyle.h"

#include <string>

class OClipEdit : public OClipButton {
public:
    // The text always stays below this many characters.
    static constexpr int kTextLimit = 999;

    OClipEdit();
    ~OClipEdit() override;

    bool LoadFromFile(const char* path) override;
    void CopyFrom(const OClip* source, int unused) override;
    void Update(int elapsed_ms) override;

    bool OnMouseMove(int x, int y, bool button_held) override;
    bool OnMouseDown(int x, int y) override;
    int OnKeyDown(int key, int modifiers) override;
    void OnChar(char ch, int modifiers) override;
    void SetFocus(bool on) override;

    void ResetText();
    void RenderText();
    void PlaceCaret();
    // Pixel width of the characters from m_scroll up to the caret.
    int GetCaretX();

    std::string m_text;
    int m_caret = 0;
    int m_max_length = 255;
    RECT m_text_rect{0, 0, 1, 1};
    TextStyle m_style;
    OBitmap m_text_bitmap;
    OBitmap m_caret_bitmap;
    bool m_caret_shown = false;
    int m_scroll = 0;

protected:
    // Width of the text in m_style.
    virtual int MeasureText(const std::string& text);

private:
    // Keeps text, caret and scroll inside their limits whatever the owner wrote.
    void Clamp();
    int BoxWidth() const { return m_text_rect.right - m_text_rect.left; }
    // Scrolls so that the text from m_scroll is just wider than the box at the caret.
    void ScrollToCaret();
};

// One caret blink accumulator shared by every edit.
extern int g_caret_blink_ms;
