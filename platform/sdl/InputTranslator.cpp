/*
 * Turns SDL window, mouse, key and text events into PlatformEvents appended to the caller's queue,
 * using Windows-style virtual-key codes. Translate dispatches on the SDL type, and a helper for
 * each kind appends what it yields, which may be nothing. Characters reach kChar by two routes:
 * control characters are made from key presses, printable ones come from SDL's text input. Key and
 * focus events store the modifier state in m_mod, and later text and mouse events read it, so
 * events must be fed in the order SDL delivered them.
 */
#include "platform/sdl/InputTranslator.h"

#include <string>

#include "platform/Cp1252.h"
#include "platform/VirtualKeys.h"

// Each KMOD_ constant tested here covers the left and right key together, so either side sets the
// flag. Other SDL bits, such as Num Lock, are dropped.
int InputTranslator::ModifierMask(Uint16 mod)
{
    int mask = 0;
    if (mod & KMOD_SHIFT)
        mask |= QV_MOD_SHIFT;
    if (mod & KMOD_CTRL)
        mask |= QV_MOD_CTRL;
    if (mod & KMOD_ALT)
        mask |= QV_MOD_ALT;
    return mask;
}

// Contiguous keycode ranges are mapped by offset and the rest by the switch; 0 means the key has
// no mapping. Of mod, just the Num Lock bit matters.
int InputTranslator::VirtualKeyOf(SDL_Keycode key, Uint16 mod)
{
    // SDL's letter keycodes are the lowercase ASCII values whatever Shift is doing: SDLK_c is 99,
    // two past SDLK_a, and gives 'A' + 2 = 67.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    const bool num = (mod & KMOD_NUM) != 0;
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        if (num)
            return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
        // Indexed from keypad 1, in key order. Keypad 7 has index 6: VK_HOME with Num Lock off,
        // VK_NUMPAD7 with it on.
        static const int kNav[9] = {VK_END,   VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR,
                                    VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
        return kNav[key - SDLK_KP_1];
    }
    switch (key) {
    // SDL numbers keypad 0 after keypad 9, so it falls outside the range handled above.
    case SDLK_KP_0: return num ? VK_NUMPAD0 : VK_INSERT;
    case SDLK_KP_PERIOD: return num ? VK_DECIMAL : VK_DELETE;
    case SDLK_KP_ENTER:
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

namespace {

// The character a key press sends although SDL sends no text for it; 0 for none.
int SynthesisedChar(int vk, int mask)
{
    const bool ctrl = (mask & QV_MOD_CTRL) != 0;
    // Tested before Ctrl, so Ctrl+Alt combinations synthesise nothing either.
    if (mask & QV_MOD_ALT)
        return 0;
    if (ctrl) {
        // Ctrl+letter gives the control codes 1 to 26: Ctrl+C is 67 - 65 + 1 = 3.
        if (vk >= 'A' && vk <= 'Z')
            return vk - 'A' + 1;
        switch (vk) {
        case VK_OEM_4: return 27;
        case VK_OEM_5: return 28;
        case VK_OEM_6: return 29;
        case VK_RETURN: return 10;
        case VK_BACK: return 127;
        // Returning here keeps Ctrl+Tab and Ctrl+Esc from reaching the plain table below.
        default: return 0;
        }
    }
    switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    default: return 0;
    }
}

// Keys pressed while Alt is held (and Ctrl is not), Alt itself and F10 are system keys.
bool IsSystemKey(int vk, int mask)
{
    // Matched by key, so these two are system keys whatever the mask holds, even with Ctrl down.
    if (vk == VK_MENU || vk == VK_F10)
        return true;
    return (mask & QV_MOD_ALT) && !(mask & QV_MOD_CTRL);
}

PlatformEvent EventOf(PlatformEventType type)
{
    PlatformEvent pe;
    pe.type = type;
    return pe;
}

PlatformEvent CharEvent(char ch, int mask)
{
    PlatformEvent ce = EventOf(PlatformEventType::kChar);
    ce.ch = ch;
    ce.modifiers = mask;
    return ce;
}

// kNone for a button the window does not hear.
PlatformEventType ButtonEventType(Uint8 button, bool down, Uint8 clicks)
{
    // SDL keeps counting quick clicks, so parity pairs them: presses 1, 2, 3, 4 become down,
    // double, down, double.
    const bool second_click = clicks % 2 == 0;
    if (button == SDL_BUTTON_LEFT) {
        if (!down)
            return PlatformEventType::kLButtonUp;
        return second_click ? PlatformEventType::kLButtonDblClk : PlatformEventType::kLButtonDown;
    }
    if (button == SDL_BUTTON_RIGHT) {
        // The window has no right double-click handler: the second press of a quick double
        // click is swallowed, its release still arrives.
        if (down && second_click)
            return PlatformEventType::kNone;
        return down ? PlatformEventType::kRButtonDown : PlatformEventType::kRButtonUp;
    }
    return PlatformEventType::kNone;
}

}  // namespace

// Event types not listed append nothing. SDL can send SDL_QUIT as well when the last window
// closes, so closing it may append two kCloseRequest events.
void InputTranslator::Translate(const SDL_Event& e, std::deque<PlatformEvent>* out)
{
    switch (e.type) {
    case SDL_QUIT: out->push_back(EventOf(PlatformEventType::kCloseRequest)); break;
    case SDL_WINDOWEVENT: TranslateWindow(e.window, out); break;
    case SDL_MOUSEMOTION:
        out->push_back(MouseEvent(PlatformEventType::kMouseMove, e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(e.button, out); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(e.key, out); break;
    case SDL_TEXTINPUT: TranslateText(e.text, out); break;
    default: break;
    }
}

// Appends at most one event; unlisted window events return before the push.
void InputTranslator::TranslateWindow(const SDL_WindowEvent& w, std::deque<PlatformEvent>* out)
{
    PlatformEvent pe;
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: pe.type = PlatformEventType::kCloseRequest; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        pe.type = PlatformEventType::kActivate;
        pe.active = w.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        // Keys released while another window had the focus left no trace here.
        m_mod = pe.active ? static_cast<Uint16>(SDL_GetModState()) : 0;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        pe.type = PlatformEventType::kSize;
        pe.width = w.data1;
        pe.height = w.data2;
        break;
    // No size is filled in here, so width and height keep PlatformEvent's initial values.
    case SDL_WINDOWEVENT_MINIMIZED: pe.type = PlatformEventType::kSize; break;
    case SDL_WINDOWEVENT_RESTORED:
        pe.type = PlatformEventType::kSize;
        // The 1 by 1 size stands when the window ID no longer resolves to a window.
        pe.width = pe.height = 1;
        if (SDL_Window* window = SDL_GetWindowFromID(w.windowID))
            SDL_GetWindowSize(window, &pe.width, &pe.height);
        break;
    case SDL_WINDOWEVENT_EXPOSED: pe.type = PlatformEventType::kPaint; break;
    case SDL_WINDOWEVENT_SHOWN: pe.type = PlatformEventType::kShow; break;
    default: return;
    }
    out->push_back(pe);
}

void InputTranslator::TranslateButton(const SDL_MouseButtonEvent& b, std::deque<PlatformEvent>* out)
{
    const PlatformEventType type = ButtonEventType(b.button, b.type == SDL_MOUSEBUTTONDOWN, b.clicks);
    if (type != PlatformEventType::kNone)
        out->push_back(MouseEvent(type, b.x, b.y));
}

void InputTranslator::TranslateKey(const SDL_KeyboardEvent& k, std::deque<PlatformEvent>* out)
{
    // Stored before the unmapped-key return, so even a key with no virtual code refreshes the
    // state that text and mouse events use.
    m_mod = k.keysym.mod;
    const int vk = VirtualKeyOf(k.keysym.sym, k.keysym.mod);
    if (vk == 0)
        return;
    const int mask = ModifierMask(k.keysym.mod);
    const bool down = k.type == SDL_KEYDOWN;
    const bool sys = IsSystemKey(vk, mask);
    PlatformEvent pe;
    pe.type = down ? (sys ? PlatformEventType::kSysKeyDown : PlatformEventType::kKeyDown)
                   : (sys ? PlatformEventType::kSysKeyUp : PlatformEventType::kKeyUp);
    pe.key = vk;
    pe.modifiers = mask;
    // The key event goes ahead of its character: pressing Ctrl+C appends kKeyDown with key 67,
    // then kChar with 3. Auto-repeat arrives as further SDL_KEYDOWN events, so it repeats both.
    out->push_back(pe);
    if (!down)
        return;
    if (const int ch = SynthesisedChar(vk, mask))
        out->push_back(CharEvent(static_cast<char>(ch), mask));
}

void InputTranslator::TranslateText(const SDL_TextInputEvent& t, std::deque<PlatformEvent>* out)
{
    // Alt combinations send no characters; AltGr (right Alt) still types.
    if ((m_mod & KMOD_LALT) && !(m_mod & KMOD_CTRL))
        return;
    // KMOD_ALT includes right Alt, so a character typed with it held carries QV_MOD_ALT.
    const int mask = ModifierMask(m_mod);
    // One kChar per converted byte. The unsigned cast below matters where char is signed: é is
    // 0xE9 in CP1252, which would read as -23 and be dropped as a control character.
    for (char c : Utf8ToCp1252(t.text)) {
        // Control characters come from key presses only.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            continue;
        out->push_back(CharEvent(c, mask));
    }
}

// SDL's motion and button events carry no modifier state, hence the use of m_mod.
PlatformEvent InputTranslator::MouseEvent(PlatformEventType type, int x, int y) const
{
    PlatformEvent pe = EventOf(type);
    pe.x = x;
    pe.y = y;
    pe.modifiers = ModifierMask(m_mod);
    return pe;
}
