#pragma once
// The first screen: a picture with the version line, shown in a small window while the rest
// of the program loads. It closes a little after seven seconds, at the first click or at the
// first key; closing it starts the music, turns the window into the game window and shows the
// game screen as the root of the screen stack, and frees the picture.
#include "engine/OEngine.h"

class AIntroWnd : public OEngine {
public:
    // Closes once more than this has passed since Show.
    static constexpr unsigned kShowTimeMs = 7000;

    AIntroWnd(OWindow* window, int x, int y, int width, int height);
    bool Init() { return true; }

    void Show(OEngine** current_slot) override;
    void Tick(int elapsed_ms) override;
    OClipControl* OnLButtonUp(int x, int y) override;
    int OnKeyDown(int key, int modifiers) override;
    void Close(int result) override;

    unsigned m_intro_elapsed = 0;
    OClip* m_intro_clip = nullptr;  // none once the intro has closed
};
