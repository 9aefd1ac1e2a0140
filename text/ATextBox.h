#pragma once
// A scrollable text box made of clips on an owner screen: a text view, a track at its right
// edge with up and down buttons and a slider, and an optional background. The owner calls
// Update every frame and hands it presses, releases and keys. It scrolls by whole lines or,
// in pixel mode, by pixels.

#include "engine/TextStyle.h"

#include <string>

class OClip;
class OClipButton;
class OClipControl;
class OEngine;
class AScrollText;

class ATextBox {
public:
    // The style is required. With buttons outside, the arrows stand above and below the track
    // instead of at its ends.
    ATextBox(OEngine* engine, int x, int y, int z, int width, const OClip* up, const OClip* down,
             const OClip* slider, const OClip* track, const OClip* background, std::string text,
             const TextStyle* style, int alignment, bool shadow, int shadow_color, int margin_top,
             int margin_left, int margin_bottom, int margin_right, bool buttons_outside);
    virtual ~ATextBox();

    ATextBox(const ATextBox&) = delete;
    ATextBox& operator=(const ATextBox&) = delete;

    void SetText(std::string text, int alignment, const TextStyle* style, bool shadow, int shadow_color);
    // Clamps the position to [0, limit], moves the slider and redraws the view.
    void ScrollTo(int position);

    virtual void Update();
    // 0x26 and 0x28 hold an arrow, 0x21 and 0x22 page.
    virtual void OnKeyDown(int key);
    virtual void OnKeyUp(int key);
    // A left-button press with the control pressed, or none.
    virtual void OnButtonDown(OClipControl* control);
    virtual void OnButtonUp();

    // Upper end of the slider's travel, and the travel itself.
    int Top() const;
    int Range() const;
    // The largest position: in line mode the lines less those visible from line 0, in pixel
    // mode the text's height less the view's.
    int Limit() const;
    int Page() const;

    bool m_dragging = false;
    int m_position = 0;
    OEngine* m_engine = nullptr;
    // 0 none, 1 up, 2 down.
    int m_held = 0;
    int m_x = 0;
    int m_y = 0;
    int m_z = 0;
    int m_width = 0;
    int m_height = 0;
    int m_margin_top = 0;
    int m_margin_left = 0;
    int m_margin_bottom = 0;
    int m_margin_right = 0;
    bool m_pixel_mode = false;
    // Scroll amount per Update while an arrow is held.
    int m_step = 5;
    OClipButton* m_up = nullptr;
    OClipButton* m_down = nullptr;
    OClipButton* m_slider = nullptr;
    OClip* m_background = nullptr;
    OClip* m_track = nullptr;
    AScrollText* m_text_view = nullptr;

private:
    // The cursor relative to the owner's viewport; false without a window.
    bool CursorInView(int* x, int* y) const;
    // The slider's spot for a position.
    void PlaceSlider(int position);
    // The position for the slider's present spot; the present one when the track has no travel.
    int PositionFromSlider() const;
};
