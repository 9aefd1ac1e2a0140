#pragma once
#include <cstdint>

// One input or window event, already in the form the window's handlers take.
enum class PlatformEventType {
    kNone,
    kCloseRequest,  // the window manager asks to close (takes the Alt+F4 path)
    kActivate,      // the window gained or lost the input focus
    kSize,          // the client area changed size (0 x 0 when minimised)
    kPaint,         // part of the window must be drawn again
    kShow,          // the window became visible
    kMouseMove,
    kLButtonDown,
    kLButtonUp,
    kLButtonDblClk,  // second press of a double click (instead of kLButtonDown)
    kRButtonDown,
    kRButtonUp,
    kKeyDown,  // key: virtual-key code
    kKeyUp,
    kSysKeyDown,  // key pressed while Alt is held (and not Ctrl), or F10
    kSysKeyUp,
    kChar,  // ch: single-byte character
};

struct PlatformEvent {
    PlatformEventType type = PlatformEventType::kNone;
    int x = 0;  // mouse position in client coordinates
    int y = 0;
    int key = 0;        // virtual-key code
    char ch = 0;        // character of kChar
    int modifiers = 0;  // QV_MOD_* mask at the time of the event
    int width = 0;      // kSize: new client size
    int height = 0;
    bool active = false;  // kActivate: focus gained
};
