#pragma once
// A check box drawn with a clip of two groups (0 unchecked, 1 checked) or of six or more
// (2 pressed unchecked, 3 pressed checked, 4 hover unchecked, 5 hover checked as well).

#include "engine/OBitmap.h"
#include "engine/OClipControl.h"

class OClipCheckBox : public OClipControl {
public:
    OClipCheckBox();
    ~OClipCheckBox() override;

    bool OnMouseMove(int x, int y, bool button_held) override;
    bool OnMouseDown(int x, int y) override;
    bool OnMouseUp(int x, int y) override;
    int OnKeyDown(int key, int modifiers) override;

    void InitState();
    void Check();
    void Uncheck();

    bool m_checked = false;

private:
    bool Hits(int x, int y) const;
    // The look of the state alone: 1 checked, 0 unchecked.
    void ShowState();
    // Inside: the pressed look of the state (with two groups the state look); outside: the
    // state look. True when inside.
    bool ShowPressLook(int x, int y);

    OBitmap* m_extra_layer = nullptr;
};
