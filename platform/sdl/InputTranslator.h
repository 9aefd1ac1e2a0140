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
    void TranslateWindow(const SDL_WindowEvent& window, std::deque<PlatformEvent>* out);
    void TranslateButton(const SDL_MouseButtonEvent& button, std::deque<PlatformEvent>* out);
    void TranslateKey(const SDL_KeyboardEvent& key, std::deque<PlatformEvent>* out);
    void TranslateText(const SDL_TextInputEvent& text, std::deque<PlatformEvent>* out);
    // A mouse event at (x, y) with the modifiers of the last key event.
    PlatformEvent MouseEvent(PlatformEventType type, int x, int y) const;

    Uint16 m_mod = 0;  // SDL's modifier state as of the last key or focus event
};
