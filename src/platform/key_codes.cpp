/*
 * Turns SDL's keys, mouse buttons and wheel events into the engine's numbers. VirtualKeyFromKeysym
 * takes letters and digits from the layout's label and hands the rest to VirtualKeyFromScancode.
 * That one looks the position up in an array, built at the first call from a few consecutive
 * ranges and the table below; positions without a code give vk::None. The mouse functions are
 * plain conversions and keep no state.
 */
#include "platform/key_codes.h"

#include <SDL_mouse.h>

#include <array>

namespace input {

namespace {

// One pair of the sparse table. Several scancodes may share a key, but a scancode should appear
// only once, since ScancodeMap lets the last entry win.
struct ScancodeEntry {
    SDL_Scancode scancode;
    int32_t key;
};

// Keys that are not letters, digits or function keys (those follow from their ranges).
constexpr ScancodeEntry kScancodeTable[] = {
    {SDL_SCANCODE_RETURN, vk::Return},
    {SDL_SCANCODE_RETURN2, vk::Return},
    {SDL_SCANCODE_KP_ENTER, vk::Return},
    {SDL_SCANCODE_ESCAPE, vk::Escape},
    {SDL_SCANCODE_BACKSPACE, vk::Back},
    {SDL_SCANCODE_TAB, vk::Tab},
    {SDL_SCANCODE_SPACE, vk::Space},
    {SDL_SCANCODE_MINUS, vk::Minus},
    {SDL_SCANCODE_EQUALS, vk::Plus},
    {SDL_SCANCODE_LEFTBRACKET, vk::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, vk::RightBracket},
    {SDL_SCANCODE_BACKSLASH, vk::Backslash},
    {SDL_SCANCODE_NONUSHASH, vk::Backslash},
    {SDL_SCANCODE_SEMICOLON, vk::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, vk::Quote},
    {SDL_SCANCODE_GRAVE, vk::Grave},
    {SDL_SCANCODE_COMMA, vk::Comma},
    {SDL_SCANCODE_PERIOD, vk::Period},
    {SDL_SCANCODE_SLASH, vk::Slash},
    {SDL_SCANCODE_NONUSBACKSLASH, vk::IsoBackslash},
    {SDL_SCANCODE_CAPSLOCK, vk::CapsLock},
    {SDL_SCANCODE_PRINTSCREEN, vk::PrintScreen},
    {SDL_SCANCODE_SCROLLLOCK, vk::ScrollLock},
    {SDL_SCANCODE_PAUSE, vk::Pause},
    {SDL_SCANCODE_INSERT, vk::Insert},
    {SDL_SCANCODE_HOME, vk::Home},
    {SDL_SCANCODE_PAGEUP, vk::PageUp},
    {SDL_SCANCODE_DELETE, vk::Delete},
    {SDL_SCANCODE_END, vk::End},
    {SDL_SCANCODE_PAGEDOWN, vk::PageDown},
    {SDL_SCANCODE_RIGHT, vk::Right},
    {SDL_SCANCODE_LEFT, vk::Left},
    {SDL_SCANCODE_DOWN, vk::Down},
    {SDL_SCANCODE_UP, vk::Up},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::NumLock},
    {SDL_SCANCODE_KP_DIVIDE, vk::Divide},
    {SDL_SCANCODE_KP_MULTIPLY, vk::Multiply},
    {SDL_SCANCODE_KP_MINUS, vk::Subtract},
    {SDL_SCANCODE_KP_PLUS, vk::Add},
    {SDL_SCANCODE_KP_1, vk::Numpad0 + 1},
    {SDL_SCANCODE_KP_2, vk::Numpad0 + 2},
    {SDL_SCANCODE_KP_3, vk::Numpad0 + 3},
    {SDL_SCANCODE_KP_4, vk::Numpad0 + 4},
    {SDL_SCANCODE_KP_5, vk::Numpad0 + 5},
    {SDL_SCANCODE_KP_6, vk::Numpad0 + 6},
    {SDL_SCANCODE_KP_7, vk::Numpad0 + 7},
    {SDL_SCANCODE_KP_8, vk::Numpad0 + 8},
    {SDL_SCANCODE_KP_9, vk::Numpad0 + 9},
    {SDL_SCANCODE_KP_0, vk::Numpad0},
    {SDL_SCANCODE_KP_PERIOD, vk::Decimal},
    {SDL_SCANCODE_KP_COMMA, vk::Separator},
    {SDL_SCANCODE_KP_CLEAR, vk::Clear},
    {SDL_SCANCODE_CLEAR, vk::Clear},
    {SDL_SCANCODE_APPLICATION, vk::Apps},
    {SDL_SCANCODE_MENU, vk::Apps},
    {SDL_SCANCODE_EXECUTE, vk::Execute},
    {SDL_SCANCODE_HELP, vk::Help},
    {SDL_SCANCODE_SELECT, vk::Select},
    {SDL_SCANCODE_SLEEP, vk::Sleep},
    {SDL_SCANCODE_MUTE, vk::VolumeMute},
    {SDL_SCANCODE_VOLUMEUP, vk::VolumeUp},
    {SDL_SCANCODE_VOLUMEDOWN, vk::VolumeDown},
    {SDL_SCANCODE_AUDIONEXT, vk::MediaNext},
    {SDL_SCANCODE_AUDIOPREV, vk::MediaPrev},
    {SDL_SCANCODE_AUDIOSTOP, vk::MediaStop},
    {SDL_SCANCODE_AUDIOPLAY, vk::MediaPlayPause},
    {SDL_SCANCODE_MEDIASELECT, vk::LaunchMediaSelect},
    {SDL_SCANCODE_MAIL, vk::LaunchMail},
    {SDL_SCANCODE_CALCULATOR, vk::LaunchApp2},
    {SDL_SCANCODE_COMPUTER, vk::LaunchApp1},
    {SDL_SCANCODE_AC_SEARCH, vk::BrowserSearch},
    {SDL_SCANCODE_AC_HOME, vk::BrowserHome},
    {SDL_SCANCODE_AC_BACK, vk::BrowserBack},
    {SDL_SCANCODE_AC_FORWARD, vk::BrowserForward},
    {SDL_SCANCODE_AC_STOP, vk::BrowserStop},
    {SDL_SCANCODE_AC_REFRESH, vk::BrowserRefresh},
    {SDL_SCANCODE_AC_BOOKMARKS, vk::BrowserFavorites},
    // Key messages carry the shared code of a modifier pair.
    {SDL_SCANCODE_LCTRL, vk::Control},
    {SDL_SCANCODE_RCTRL, vk::Control},
    {SDL_SCANCODE_LSHIFT, vk::Shift},
    {SDL_SCANCODE_RSHIFT, vk::Shift},
    {SDL_SCANCODE_LALT, vk::Alt},
    {SDL_SCANCODE_RALT, vk::Alt},
    {SDL_SCANCODE_LGUI, vk::LWin},
    {SDL_SCANCODE_RGUI, vk::RWin},
};

// The table spread out by scancode, built once.
const std::array<int32_t, SDL_NUM_SCANCODES>& ScancodeMap()
{
    // The static's initialiser runs once, even when threads make the first call together, and the
    // array is only read afterwards.
    static const std::array<int32_t, SDL_NUM_SCANCODES> map = [] {
        // Value-initialised to zero, which is vk::None, so unlisted scancodes need no entry.
        std::array<int32_t, SDL_NUM_SCANCODES> m{};
        // Both sides number A to Z in one run, so an offset is enough: C is offset 2 and gives
        // 0x43.
        for (int i = 0; i < 26; ++i) m[SDL_SCANCODE_A + i] = vk::LetterA + i;
        // SDL lists 1..9 then 0.
        for (int i = 0; i < 9; ++i) m[SDL_SCANCODE_1 + i] = vk::Digit0 + 1 + i;
        m[SDL_SCANCODE_0] = vk::Digit0;
        for (int i = 0; i < 12; ++i) m[SDL_SCANCODE_F1 + i] = vk::F1 + i;
        // SDL's F13 does not follow its F12, hence a second loop; F13 becomes 0x70 + 12 = 0x7C.
        for (int i = 0; i < 12; ++i) m[SDL_SCANCODE_F13 + i] = vk::F1 + 12 + i;
        for (const ScancodeEntry& e : kScancodeTable) m[e.scancode] = e.key;
        return m;
    }();
    return map;
}

} // namespace

int32_t VirtualKeyFromScancode(SDL_Scancode scancode)
{
    // The enum can hold values outside the array, so the range is tested before indexing.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return vk::None;
    return ScancodeMap()[scancode];
}

int32_t VirtualKeyFromKeysym(const SDL_Keysym& keysym)
{
    SDL_Keycode sym = keysym.sym;
    // Only keys on the main block follow the layout's label; the keypad stays the keypad.
    bool mainBlock = keysym.scancode < SDL_SCANCODE_F1 || keysym.scancode == SDL_SCANCODE_NONUSBACKSLASH;
    // On an AZERTY board the key at SDL's Q position has the sym 'a' and gives 0x41. Where a
    // layout's digit row reports signs such as '&', they match neither range and fall back to the
    // position, so the first key of the row still gives the digit 1.
    if (mainBlock) {
        if (sym >= SDLK_a && sym <= SDLK_z) return vk::LetterA + (sym - SDLK_a);
        if (sym >= SDLK_0 && sym <= SDLK_9) return vk::Digit0 + (sym - SDLK_0);
    }
    return VirtualKeyFromScancode(keysym.scancode);
}

int32_t MouseButtonFromSDL(uint8_t sdlButton)
{
    // SDL numbers the middle button 2 and the right one 3, the other way round from the engine, so
    // subtracting one would not do.
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

int32_t WheelDeltaFromSDL(const SDL_MouseWheelEvent& wheel)
{
    // Two notches towards the user give y = -2 and a delta of -240; a flipped event with y = 1
    // gives -120.
    constexpr int32_t kNotch = 120;
    int32_t y = wheel.y;
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
    return y * kNotch;
}

} // namespace input
