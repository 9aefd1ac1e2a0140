// SDL events turned into the window's events: virtual keys, modifier masks, synthesised
// characters, system keys, double clicks, text in single bytes, window events.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/sdl/InputTranslator.h"
#include "platform/VirtualKeys.h"

namespace {

using T = PlatformEventType;

// The press or release state follows from the type: SDL_KEYDOWN gives SDL_PRESSED, another type
// gives SDL_RELEASED. The modifiers travel in the event itself, so a test sets them freely without
// a real keyboard state, even a combination such as Left Alt released with mod 0.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod)
{
    SDL_Event e;
    // SDL_Event is a union. Zeroing the whole of it gives the fields a test does not set, such as
    // the repeat count or the window id, a defined value instead of leftover stack bytes.
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event TextEvent(const char* utf8)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_TEXTINPUT;
    // Copying at most one byte less than the buffer holds leaves the last zero from the memset in
    // place, so the text stays terminated. Longer text would be cut, possibly inside a multi-byte
    // character, so keep test strings short.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
}

// The click count is the one SDL would have worked out from timing and distance. Passing it in
// lets a test make a double click without waiting. The button's state field stays zero even for a
// press, so only the type tells press from release.
SDL_Event ButtonEvent(Uint32 type, Uint8 button, Uint8 clicks, int x, int y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// data1 and data2 mean what SDL gives them for the event in question: width and height for a size
// change, x and y for a move. The other window events used here leave them at zero.
SDL_Event WindowEvent(Uint8 event, int data1 = 0, int data2 = 0)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Compact form of translated events: "down 65/2", "sysdown 18/4", "char 13/0", ...
std::string Describe(const PlatformEvent& e)
{
    switch (e.type) {
    case T::kKeyDown: return "down " + std::to_string(e.key) + "/" + std::to_string(e.modifiers);
    case T::kKeyUp: return "up " + std::to_string(e.key) + "/" + std::to_string(e.modifiers);
    case T::kSysKeyDown: return "sysdown " + std::to_string(e.key) + "/" + std::to_string(e.modifiers);
    case T::kSysKeyUp: return "sysup " + std::to_string(e.key) + "/" + std::to_string(e.modifiers);
    // The character is printed as a signed number, so bytes from 0x80 up come out negative: 0xE9
    // is 233, shown as 233 - 256 = -23.
    case T::kChar: return "char " + std::to_string(int(e.ch)) + "/" + std::to_string(e.modifiers);
    case T::kLButtonDown: return "ldown " + std::to_string(e.x) + "," + std::to_string(e.y);
    case T::kLButtonUp: return "lup " + std::to_string(e.x) + "," + std::to_string(e.y);
    case T::kLButtonDblClk: return "ldbl " + std::to_string(e.x) + "," + std::to_string(e.y);
    // Right button events are described without their position, so the tests below do not check
    // where a right click landed.
    case T::kRButtonDown: return "rdown";
    case T::kRButtonUp: return "rup";
    case T::kMouseMove: return "move";
    case T::kCloseRequest: return "close";
    case T::kActivate: return e.active ? "activate 1" : "activate 0";
    case T::kSize: return "size " + std::to_string(e.width) + "x" + std::to_string(e.height);
    case T::kPaint: return "paint";
    case T::kShow: return "show";
    case T::kNone: return "none";
    }
    // A value matching none of the cases ends here. It then shows up as a mismatch in the compared
    // list instead of running off the end of a function that must return a string.
    return "?";
}

// Runs the events through the caller's translator in order, so what it remembers, such as a held
// Alt, carries on from one call to the next. The output queue is new for each call and holds only
// what this batch produced. One event may add none, one or several entries.
std::vector<std::string> Translate(InputTranslator* t, const std::vector<SDL_Event>& events)
{
    std::deque<PlatformEvent> out;
    for (const SDL_Event& e : events)
        t->Translate(e, &out);
    std::vector<std::string> s;
    for (const PlatformEvent& e : out)
        s.push_back(Describe(e));
    return s;
}

}  // namespace

TEST(InputKeys, VirtualKeyTable)
{
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        int vk;
    };
    // Letters give the upper-case code with or without Shift. Keypad keys depend on Num Lock:
    // keypad 7 is 0x60 + 7 = 0x67 with it and Home without. F4 is VK_F1 + 3, that is 0x70 + 3 =
    // 0x73. A key with no counterpart gives 0.
    const std::vector<Case> cases = {
        {SDLK_a, 0, 'A'},
        {SDLK_z, KMOD_SHIFT, 'Z'},
        {SDLK_0, 0, '0'},
        {SDLK_9, 0, '9'},
        {SDLK_F1, 0, VK_F1},
        {SDLK_F4, 0, 0x73},
        {SDLK_F12, 0, 0x7B},
        {SDLK_RETURN, 0, VK_RETURN},
        {SDLK_KP_ENTER, 0, VK_RETURN},
        {SDLK_ESCAPE, 0, VK_ESCAPE},
        {SDLK_BACKSPACE, 0, VK_BACK},
        {SDLK_TAB, 0, VK_TAB},
        {SDLK_SPACE, 0, VK_SPACE},
        {SDLK_LSHIFT, 0, VK_SHIFT},
        {SDLK_RCTRL, 0, VK_CONTROL},
        {SDLK_LALT, 0, VK_MENU},
        {SDLK_INSERT, 0, VK_INSERT},
        {SDLK_DELETE, 0, VK_DELETE},
        {SDLK_LEFT, 0, VK_LEFT},
        {SDLK_PAGEDOWN, 0, VK_NEXT},
        {SDLK_KP_0, KMOD_NUM, VK_NUMPAD0},
        {SDLK_KP_0, 0, VK_INSERT},
        {SDLK_KP_7, KMOD_NUM, 0x67},
        {SDLK_KP_7, 0, VK_HOME},
        {SDLK_KP_PERIOD, KMOD_NUM, VK_DECIMAL},
        {SDLK_SEMICOLON, 0, 0xBA},
        {SDLK_MINUS, 0, 0xBD},
        {SDLK_QUOTE, 0, 0xDE},
        {SDLK_VOLUMEUP, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputTranslator::VirtualKeyOf(c.sym, c.mod), c.vk) << SDL_GetKeyName(c.sym);
    // Shift counts 1, Ctrl 2 and Alt 4, from either side of the keyboard, so all three make 7. Num
    // Lock and Caps Lock add nothing, which leaves 4 for the right Alt below.
    EXPECT_EQ(InputTranslator::ModifierMask(KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT), 7);
    EXPECT_EQ(InputTranslator::ModifierMask(KMOD_RALT | KMOD_NUM | KMOD_CAPS), 4);
}

TEST(InputKeys, KeyPressesAndTheCharactersTheySend)
{
    struct Case {
        const char* name;
        SDL_Keycode sym;
        Uint16 mod;
        std::vector<std::string> expected;
    };
    // A Ctrl letter sends its place in the alphabet: C is 67, and 67 & 31 = 3. Ctrl changes Enter
    // from 13 to 10 and Backspace from 8 to 127. Plain letters send no character here, because SDL
    // reports their text in a separate event. Alt makes a key a system key unless Ctrl is held
    // too, and F10 is one even without Alt.
    const std::vector<Case> cases = {
        {"enter", SDLK_RETURN, 0, {"down 13/0", "char 13/0"}},
        {"keypad enter", SDLK_KP_ENTER, KMOD_NUM, {"down 13/0", "char 13/0"}},
        {"backspace", SDLK_BACKSPACE, 0, {"down 8/0", "char 8/0"}},
        {"tab", SDLK_TAB, 0, {"down 9/0", "char 9/0"}},
        {"shift tab", SDLK_TAB, KMOD_LSHIFT, {"down 9/1", "char 9/1"}},
        {"escape", SDLK_ESCAPE, 0, {"down 27/0", "char 27/0"}},
        {"ctrl c", SDLK_c, KMOD_LCTRL, {"down 67/2", "char 3/2"}},
        {"ctrl shift a", SDLK_a, KMOD_RCTRL | KMOD_LSHIFT, {"down 65/3", "char 1/3"}},
        {"ctrl enter", SDLK_RETURN, KMOD_LCTRL, {"down 13/2", "char 10/2"}},
        {"ctrl backspace", SDLK_BACKSPACE, KMOD_LCTRL, {"down 8/2", "char 127/2"}},
        {"ctrl [", SDLK_LEFTBRACKET, KMOD_LCTRL, {"down 219/2", "char 27/2"}},
        {"ctrl 5", SDLK_5, KMOD_LCTRL, {"down 53/2"}},
        {"letter (text comes apart)", SDLK_q, 0, {"down 81/0"}},
        {"f1", SDLK_F1, 0, {"down 112/0"}},
        {"alt alone", SDLK_LALT, KMOD_LALT, {"sysdown 18/4"}},
        {"alt f4", SDLK_F4, KMOD_LALT, {"sysdown 115/4"}},
        {"alt x", SDLK_x, KMOD_RALT, {"sysdown 88/4"}},
        {"alt enter", SDLK_RETURN, KMOD_LALT, {"sysdown 13/4"}},
        {"ctrl alt x", SDLK_x, KMOD_LALT | KMOD_LCTRL, {"down 88/6"}},
        {"f10", SDLK_F10, 0, {"sysdown 121/0"}},
        {"unknown key", SDLK_VOLUMEUP, 0, {}},
    };
    for (const Case& c : cases) {
        // A new translator for each case, so that an Alt pressed in one row is not still held in
        // the next.
        InputTranslator t;
        EXPECT_EQ(Translate(&t, {KeyEvent(SDL_KEYDOWN, c.sym, c.mod)}), c.expected) << c.name;
    }
    InputTranslator t;
    // Releases send no characters. Letting go of Alt is a system key although the mask is already
    // 0 by then.
    EXPECT_EQ(Translate(&t, {KeyEvent(SDL_KEYUP, SDLK_a, KMOD_LSHIFT), KeyEvent(SDL_KEYUP, SDLK_x, KMOD_LALT),
                             KeyEvent(SDL_KEYUP, SDLK_LALT, 0)}),
              (std::vector<std::string>{"up 65/1", "sysup 88/4", "sysup 18/0"}));
}

TEST(InputText, TypedTextInSingleBytes)
{
    // One translator serves the whole test, so the order of the checks matters: the left Alt
    // pressed in one call stays held until a later call releases it. Text events carry no
    // modifiers of their own, so the mask on a character comes from the key events before it.
    InputTranslator t;
    EXPECT_EQ(Translate(&t, {TextEvent("ab")}), (std::vector<std::string>{"char 97/0", "char 98/0"}));
    // Two UTF-8 bytes become the single byte 0xE9, the next line's three become 0x80 (-128), and a
    // check mark, which the code page lacks, becomes a question mark (63).
    EXPECT_EQ(Translate(&t, {TextEvent("\xC3\xA9")}), (std::vector<std::string>{"char -23/0"}));
    EXPECT_EQ(Translate(&t, {TextEvent("\xE2\x82\xAC")}), (std::vector<std::string>{"char -128/0"}));
    EXPECT_EQ(Translate(&t, {TextEvent("\xE2\x9C\x93")}), (std::vector<std::string>{"char 63/0"}));
    // Shift held: the modifier mask goes with the character.
    EXPECT_EQ(Translate(&t, {KeyEvent(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT), TextEvent("A")}),
              (std::vector<std::string>{"down 65/1", "char 65/1"}));
    // Left Alt held: no characters; AltGr (right Alt) still types.
    EXPECT_EQ(Translate(&t, {KeyEvent(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT), TextEvent("x")}),
              (std::vector<std::string>{"sysdown 18/4"}));
    EXPECT_EQ(Translate(&t, {KeyEvent(SDL_KEYUP, SDLK_LALT, 0), KeyEvent(SDL_KEYDOWN, SDLK_RALT, KMOD_RALT),
                             TextEvent("@")}),
              (std::vector<std::string>{"sysup 18/0", "sysdown 18/4", "char 64/4"}));
    // Alt held when the focus went away, released elsewhere: typing works again.
    EXPECT_EQ(Translate(&t,
                        {KeyEvent(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                         WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), TextEvent("y")}),
              (std::vector<std::string>{"sysdown 18/4", "activate 0", "activate 1", "char 121/0"}));
}

TEST(InputMouse, SecondPressOfADoubleClickAndItsRelease)
{
    InputTranslator t;
    // Left presses alternate by SDL's running count: 1 and 3 are plain presses, 2 and 4 double
    // clicks. The second right press sends nothing though its release does, and the middle button
    // sends nothing, so eleven events give nine.
    EXPECT_EQ(Translate(&t, {ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 20),
                             ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 10, 20),
                             ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 11, 20),
                             ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 11, 20),
                             ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 11, 21),
                             ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 4, 11, 21),
                             ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 0, 0),
                             ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 0, 0),
                             ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 0, 0),
                             ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, 0, 0),
                             ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 0, 0)}),
              (std::vector<std::string>{"ldown 10,20", "lup 10,20", "ldbl 11,20", "lup 11,20", "ldown 11,21",
                                        "ldbl 11,21", "rdown", "rup", "rup"}));
}

TEST(InputWindow, WindowEvents)
{
    InputTranslator t;
    SDL_Event quit;
    std::memset(&quit, 0, sizeof(quit));
    quit.type = SDL_QUIT;
    // Both closing the window and quitting ask for a close. Minimising is reported as a size of
    // 0x0, and the move sends nothing, so nine events give eight.
    EXPECT_EQ(Translate(&t, {WindowEvent(SDL_WINDOWEVENT_CLOSE), quit,
                             WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                             WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600),
                             WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_EXPOSED),
                             WindowEvent(SDL_WINDOWEVENT_SHOWN), WindowEvent(SDL_WINDOWEVENT_MOVED, 5, 5)}),
              (std::vector<std::string>{"close", "close", "activate 1", "activate 0", "size 800x600",
                                        "size 0x0", "paint", "show"}));
}

TEST(InputText, SingleByteCodePageRoundTrip)
{
    std::string all;
    // The five skipped bytes have no character in code page 1252, which leaves 250 of the 255
    // values to survive the trip through UTF-8 and back.
    for (int c = 1; c < 256; ++c)
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D)
            all.push_back(char(c));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80\xE9"), "\xE2\x82\xAC\xC3\xA9");
    // Malformed UTF-8 becomes the replacement, one per bad byte, without reading past the end.
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");
    EXPECT_EQ(Utf8ToCp1252("\xFF\xFEz"), "??z");
    // A well-formed character that the code page lacks gives one question mark for all four of its
    // bytes, unlike the malformed bytes above, which give one each.
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");
}

TEST(InputText, BoxTextShowsMalformedBytesAsEscapes)
{
    struct Case {
        const char* name;
        std::string in;
        std::string shown;
    };
    // Some literals are split because a hex escape in C++ takes in every hex digit after it:
    // "\x80b" would be read as one escape. Well-formed text passes unchanged, while each bad byte
    // is shown by its value. The last three rows have the shape of UTF-8 but are not valid: C0 AF
    // would decode to a slash, ED A0 80 to U+D800, and F4 90 80 80 to U+110000, one past the
    // highest code point.
    const Case cases[] = {
        {"plain path", "/home/ann/.local/share/qorvanet/qorvanet.dat",
         "/home/ann/.local/share/qorvanet/qorvanet.dat"},
        {"accents", "/home/zo\xC3\xAB/\xC3\x89t\xC3\xA9/x", "/home/zo\xC3\xAB/\xC3\x89t\xC3\xA9/x"},
        {"four bytes",
         "a\xF0\x9F\x98\x80"
         "b",
         "a\xF0\x9F\x98\x80"
         "b"},
        {"invalid byte",
         "/tmp/save\xFF"
         "dir/q.dat",
         "/tmp/save\\xFF"
         "dir/q.dat"},
        {"lone continuation",
         "/tmp/a\x80"
         "b",
         "/tmp/a\\x80"
         "b"},
        {"truncated at the end", "/tmp/\xE2\x82", "/tmp/\\xE2\\x82"},
        {"truncated before a letter",
         "\xC3"
         "a\xC3\xA9",
         "\\xC3"
         "a\xC3\xA9"},
        {"single-byte accent", "caf\xE9/x", "caf\\xE9/x"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past the last code point", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ShowingBadBytes(c.in), c.shown) << c.name;
}
