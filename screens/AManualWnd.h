#pragma once
// The help screen: the enciphered help text in a scrollable file view under the title "Help",
// with one bubble button "Play" (also Enter) that closes it with 0; Esc closes it with 1.
// Every showing starts at the top of the text. The text, its pictures and the panel behind it
// are laid out and painted while the screen shows and freed when it closes.
#include "screens/AFramedWnd.h"

#include <vector>

class AFileView;

class AManualWnd : public AFramedWnd {
public:
    // The text is read once, here; the shared button clips must be loaded.
    AManualWnd(OWindow* window, int x, int y, int width, int height);
    ~AManualWnd() override;

    bool Build() override;
    void OnOk() override;
    void OnCancel() override;

    void Tick(int elapsed_ms) override;
    OClipControl* OnLButtonDown(int x, int y) override;
    OClipControl* OnLButtonUp(int x, int y) override;
    int OnKeyDown(int key, int modifiers) override;
    int OnKeyUp(int key, int modifiers) override;
    void OnClick(void* source) override;
    void Show(OEngine** current_slot) override;
    void Close(int result) override;

    AFileView* m_view = nullptr;  // owned
    // The dark panel behind the text, in pieces around it, while the screen shows.
    std::vector<OClip*> m_panel;

private:
    void AddPanel();
    void RemovePanel();
    int m_panel_width = 0;
    int m_panel_height = 0;
};
