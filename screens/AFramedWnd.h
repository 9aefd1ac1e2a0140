#pragma once
// A framed screen: a frame picture, an optional title, optional Ok and cancel bubble buttons
// (also Enter and Esc), a drop shadow cast on the screen below while shown, and small balls
// that keep rising from its bottom to its top. Screens copy a dialog frame into m_frame and
// create their buttons, then call Build.
#include "screens/AMyEngine.h"

#include <vector>

class CBubleButton;
class OBitmap;

class AFramedWnd : public AMyEngine {
public:
    AFramedWnd(OWindow* window, int x, int y, int width, int height);
    ~AFramedWnd() override;

    virtual bool Build();
    // A bubble-letter title of font 0 or 1, centred at the top.
    virtual void SetTitle(const char* text, int font);
    virtual void OnOk() {}
    virtual void OnCancel() {}

    void Tick(int elapsed_ms) override;
    OClipControl* OnLButtonUp(int x, int y) override;
    int OnKeyDown(int key, int modifiers) override;
    void OnClick(void* source) override;
    void OnClipRemoved(OClip* clip) override;
    void Show(OEngine** current_slot) override;
    void Close(int result) override;

    CLabel* m_title_label = nullptr;
    OClip* m_frame = nullptr;
    CBubleButton* m_ok_button = nullptr;
    CBubleButton* m_cancel_button = nullptr;
    OClip* m_shadow_bottom = nullptr;
    OClip* m_shadow_right = nullptr;
    // The screen below while this one is shown, in strips around the rectangle the frame hides
    // completely: the frame's rounded corners and the rows and columns beyond it show it.
    std::vector<OClip*> m_backdrop;
    std::vector<OClip*> m_balls;  // clips of the screen

    // Most balls in flight at once.
    static constexpr int kMaxBalls = 50;

protected:
    // Copies the shared dialog frame into m_frame; it takes the frame's pixels when first shown.
    void UseDialogFrame(int index);
    // The letter spacing screens use for a font: the first glyph's width times the factor.
    static int Spacing(int font, double factor);
    // Half, rounding down also for negative values.
    static int HalfDown(int v);

private:
    // The pixels of the picture below under a rectangle of this screen (black where it has none).
    static OBitmap* ParentPixels(const OBitmap* below, int width, int height, int parent_dx, int parent_dy);
    OClip* MakeShadow(const OBitmap* below, int width, int height, int parent_dx, int parent_dy, int dark_x,
                      int dark_y);
    void DropShadows();
    void DropBackdrop();
    // The largest rectangle, inset alike from the frame's edges, that the frame hides
    // completely; false for none.
    bool CoveredRect(int* x0, int* y0, int* x1, int* y1) const;
    void SpawnBall();
    void TakeFramePixels();
    int m_frame_index = -1;  // the dialog frame m_frame shows, if any
};
