#pragma once
// The "more games" screen: one background picture with four product tiles and a close button.
// Each tile is a picture button and a caption button; either opens a web page about that
// product and leaves the screen open. No frame, no shadow, no balls and no keys. The background
// picture is read when the screen shows and freed when it closes.
#include "engine/OEngine.h"

class OClipButton;

class AReklamaWnd : public OEngine {
public:
    static constexpr int kTiles = 4;
    // The pages a tile's picture and caption open.
    static const char* const kPictureUrls[kTiles];
    static const char* const kCaptionUrls[kTiles];

    AReklamaWnd(OWindow* window, int x, int y, int width, int height);

    virtual bool Build();
    OClipControl* OnLButtonUp(int x, int y) override;
    int OnKeyDown(int key, int modifiers) override;
    void OnClick(void* source) override;
    void Show(OEngine** current_slot) override;
    void Close(int result) override;

    OClipButton* m_close_button = nullptr;
    OClip* m_background = nullptr;  // while the screen shows
    OClipButton* m_tile_icons[kTiles] = {};
    OClipButton* m_tile_captions[kTiles] = {};
};
