// The engine's key codes are the Windows virtual-key numbers (data and game code compare
// them as numbers). This is the one place where SDL's keys become those numbers.
#pragma once

#include <cstdint>

#include <SDL_events.h>
#include <SDL_keyboard.h>

namespace input {

namespace vk {
inline constexpr int32_t None = 0;
inline constexpr int32_t Back = 0x08;
inline constexpr int32_t Tab = 0x09;
inline constexpr int32_t Clear = 0x0C;
inline constexpr int32_t Return = 0x0D;
inline constexpr int32_t Shift = 0x10;
inline constexpr int32_t Control = 0x11;
inline constexpr int32_t Alt = 0x12;
inline constexpr int32_t Pause = 0x13;
inline constexpr int32_t CapsLock = 0x14;
inline constexpr int32_t Escape = 0x1B;
inline constexpr int32_t Space = 0x20;
inline constexpr int32_t PageUp = 0x21;
inline constexpr int32_t PageDown = 0x22;
inline constexpr int32_t End = 0x23;
inline constexpr int32_t Home = 0x24;
inline constexpr int32_t Left = 0x25;
inline constexpr int32_t Up = 0x26;
inline constexpr int32_t Right = 0x27;
inline constexpr int32_t Down = 0x28;
inline constexpr int32_t Select = 0x29;
inline constexpr int32_t Execute = 0x2B;
inline constexpr int32_t PrintScreen = 0x2C;
inline constexpr int32_t Insert = 0x2D;
inline constexpr int32_t Delete = 0x2E;
inline constexpr int32_t Help = 0x2F;
// '0'..'9' are 0x30..0x39, 'A'..'Z' are 0x41..0x5A.
inline constexpr int32_t Digit0 = 0x30;
inline constexpr int32_t LetterA = 0x41;
inline constexpr int32_t LWin = 0x5B;
inline constexpr int32_t RWin = 0x5C;
inline constexpr int32_t Apps = 0x5D;
inline constexpr int32_t Sleep = 0x5F;
inline constexpr int32_t Numpad0 = 0x60;
inline constexpr int32_t Multiply = 0x6A;
inline constexpr int32_t Add = 0x6B;
inline constexpr int32_t Separator = 0x6C;
inline constexpr int32_t Subtract = 0x6D;
inline constexpr int32_t Decimal = 0x6E;
inline constexpr int32_t Divide = 0x6F;
// F1..F24 are 0x70..0x87.
inline constexpr int32_t F1 = 0x70;
inline constexpr int32_t F10 = 0x79;
inline constexpr int32_t F24 = 0x87;
inline constexpr int32_t NumLock = 0x90;
inline constexpr int32_t ScrollLock = 0x91;
inline constexpr int32_t LShift = 0xA0;
inline constexpr int32_t RShift = 0xA1;
inline constexpr int32_t LControl = 0xA2;
inline constexpr int32_t RControl = 0xA3;
inline constexpr int32_t LAlt = 0xA4;
inline constexpr int32_t RAlt = 0xA5;
inline constexpr int32_t BrowserBack = 0xA6;
inline constexpr int32_t BrowserForward = 0xA7;
inline constexpr int32_t BrowserRefresh = 0xA8;
inline constexpr int32_t BrowserStop = 0xA9;
inline constexpr int32_t BrowserSearch = 0xAA;
inline constexpr int32_t BrowserFavorites = 0xAB;
inline constexpr int32_t BrowserHome = 0xAC;
inline constexpr int32_t VolumeMute = 0xAD;
inline constexpr int32_t VolumeDown = 0xAE;
inline constexpr int32_t VolumeUp = 0xAF;
inline constexpr int32_t MediaNext = 0xB0;
inline constexpr int32_t MediaPrev = 0xB1;
inline constexpr int32_t MediaStop = 0xB2;
inline constexpr int32_t MediaPlayPause = 0xB3;
inline constexpr int32_t LaunchMail = 0xB4;
inline constexpr int32_t LaunchMediaSelect = 0xB5;
inline constexpr int32_t LaunchApp1 = 0xB6;
inline constexpr int32_t LaunchApp2 = 0xB7;
// US layout: ;:  =+  ,<  -_  .>  /?  `~  [{  \|  ]}  '"  and the extra key of ISO boards.
inline constexpr int32_t Semicolon = 0xBA;
inline constexpr int32_t Plus = 0xBB;
inline constexpr int32_t Comma = 0xBC;
inline constexpr int32_t Minus = 0xBD;
inline constexpr int32_t Period = 0xBE;
inline constexpr int32_t Slash = 0xBF;
inline constexpr int32_t Grave = 0xC0;
inline constexpr int32_t LeftBracket = 0xDB;
inline constexpr int32_t Backslash = 0xDC;
inline constexpr int32_t RightBracket = 0xDD;
inline constexpr int32_t Quote = 0xDE;
inline constexpr int32_t IsoBackslash = 0xE2;
} // namespace vk

// The key by its position on the board (US layout), or vk::None for keys without one.
// Modifier pairs give the shared codes (vk::Shift, vk::Control, vk::Alt), as key messages do.
int32_t VirtualKeyFromScancode(SDL_Scancode scancode);
// Letters and digits by the layout's own label (so 'A' on an AZERTY board is the key marked
// A), everything else by position.
int32_t VirtualKeyFromKeysym(const SDL_Keysym& keysym);

// SDL's left, right and middle buttons as the engine's 0, 1 and 2; -1 for other buttons.
int32_t MouseButtonFromSDL(uint8_t sdlButton);
// A wheel event as a signed delta in the system's units (120 a notch, positive away from
// the user), with a flipped direction undone.
int32_t WheelDeltaFromSDL(const SDL_MouseWheelEvent& wheel);

} // namespace input
