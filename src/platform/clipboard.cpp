#include "platform/clipboard.h"

#include <SDL_clipboard.h>
#include <SDL_stdinc.h>

#include "core/string_utils.h"

namespace input {

bool CopyToClipboard(const std::u16string& text)
{
    // The system clipboard ends the text at its first NUL, as a C string does.
    std::u16string head = text.substr(0, text.find(u'\0'));
    return SDL_SetClipboardText(num::ToString(head).c_str()) == 0;
}

bool PasteFromClipboard(std::string& out)
{
    if (!SDL_HasClipboardText()) return false;
    char* text = SDL_GetClipboardText();
    if (!text) return false;
    bool pasted = text[0] != '\0';
    if (pasted) out = text;
    SDL_free(text);
    return pasted;
}

} // namespace input
