#pragma once
// A window that hands every frame tick and input event to the current screen
// (g_current_screen). A button release reaches a screen only when that screen also got
// the press; the second press of a double click reaches no screen (its release does).
// The main window derives it and adds its own keys.

#include "engine/OWindow.h"

class OEngine;

class OScreenWindow : public OWindow {
public:
    void OnTimer(int elapsed_ms) override;
    void OnPaint() override;
    void OnMouseMove(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnKeyDown(int virtual_key, int modifiers) override;
    void OnKeyUp(int virtual_key, int modifiers) override;
    void OnChar(char ch, int modifiers) override;
};

// The screen that was current right after the last mouse-button press.
extern OEngine* g_pressed_screen;
