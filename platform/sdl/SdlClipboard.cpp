/*
 * Copies the clipboard's text out of SDL's own buffer into the caller's string.
 */
#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>
#include <string>

bool SdlClipboard::GetText(std::string* utf8)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return false;
    char* text = SDL_GetClipboardText();
    if (!text)
        return false;
    utf8->assign(text);
    SDL_free(text);
    // SDL reports a failed read as an empty string.
    return !utf8->empty();
}
