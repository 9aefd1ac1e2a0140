#pragma once
#include <SDL.h>

#include <deque>

#include "platform/PlatformEvent.h"

// Turns SDL events into the window's events: virtual-key codes and the modifier mask, the
// characters SDL does not send (Backspace, Tab, Enter, Esc, Ctrl+letters), double clicks
// (the second press becomes kLButtonDblClk), Alt combinations as system keys.
class InputTranslator {
public:
    // Appends zero or more events for one SDL event.
    void Translate(const SDL_Event& event, std::deque<PlatformEvent>* out);

    static int VirtualKeyOf(SDL_Keycode key, Uint16 mod);
    static int ModifierMask(Uint16 mod);

private:
    Uint16 m_mod = 0;
};
