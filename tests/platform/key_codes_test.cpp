/*
 * Checks how SDL key, button and wheel values become the input layer's own numbers, which match
 * the Windows virtual key codes. Each test walks a table or a short list of inputs and compares
 * the result with the expected number; no window, event loop or shared state is involved. The
 * scancode path goes by physical position alone, while the keysym path lets a Latin letter label
 * win and otherwise falls back to the position.
 */
#include "platform/key_codes.h"

#include <gtest/gtest.h>

namespace {

using namespace input;

TEST(KeyCodesTest, ScancodesGiveTheSystemKeyNumbers)
{
    // Several scancodes may share one number: both Shift keys give 16, and Return and the keypad
    // Enter both give 13. The function keys run on without a gap, so F13 is 112 + 12 = 124.
    // SDL_NUM_SCANCODES is one past the last scancode and checks the upper bound; like an unmapped
    // key it gives 0.
    struct Case {
        SDL_Scancode scancode;
        int32_t key;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 27}, {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_KP_ENTER, 13},
        {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9}, {SDL_SCANCODE_SPACE, 32},
        {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_M, 'M'}, {SDL_SCANCODE_Z, 'Z'},
        {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_9, '9'}, {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_F1, 112}, {SDL_SCANCODE_F10, 121}, {SDL_SCANCODE_F12, 123}, {SDL_SCANCODE_F13, 124},
        {SDL_SCANCODE_F24, 135},
        {SDL_SCANCODE_LEFT, 37}, {SDL_SCANCODE_UP, 38}, {SDL_SCANCODE_RIGHT, 39}, {SDL_SCANCODE_DOWN, 40},
        {SDL_SCANCODE_PAGEUP, 33}, {SDL_SCANCODE_PAGEDOWN, 34}, {SDL_SCANCODE_END, 35}, {SDL_SCANCODE_HOME, 36},
        {SDL_SCANCODE_INSERT, 45}, {SDL_SCANCODE_DELETE, 46}, {SDL_SCANCODE_PAUSE, 19},
        {SDL_SCANCODE_LSHIFT, 16}, {SDL_SCANCODE_RSHIFT, 16}, {SDL_SCANCODE_LCTRL, 17}, {SDL_SCANCODE_RCTRL, 17},
        {SDL_SCANCODE_LALT, 18}, {SDL_SCANCODE_RALT, 18}, {SDL_SCANCODE_LGUI, 0x5B},
        {SDL_SCANCODE_CAPSLOCK, 20}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
        {SDL_SCANCODE_KP_0, 0x60}, {SDL_SCANCODE_KP_1, 0x61}, {SDL_SCANCODE_KP_9, 0x69},
        {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_PLUS, 0x6B}, {SDL_SCANCODE_KP_MINUS, 0x6D},
        {SDL_SCANCODE_KP_PERIOD, 0x6E}, {SDL_SCANCODE_KP_DIVIDE, 0x6F},
        {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_EQUALS, 0xBB}, {SDL_SCANCODE_COMMA, 0xBC},
        {SDL_SCANCODE_MINUS, 0xBD}, {SDL_SCANCODE_PERIOD, 0xBE}, {SDL_SCANCODE_SLASH, 0xBF},
        {SDL_SCANCODE_GRAVE, 0xC0}, {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC},
        {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
        {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_KP_HEXADECIMAL, 0},
        {SDL_NUM_SCANCODES, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.key) << "scancode " << c.scancode;
    }
    // Every mapped key fits the keyboard's table.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        // Unmapped scancodes give 0, which passes the range check, so the loop fails just for a
        // number that could not index 256 entries.
        int32_t key = VirtualKeyFromScancode(static_cast<SDL_Scancode>(s));
        EXPECT_TRUE(key >= 0 && key < 256) << s;
    }
}

TEST(KeyCodesTest, LettersFollowTheLayoutAndOtherKeysThePosition)
{
    // The keysym is zeroed first, so its modifier field is 0 and the result depends on the
    // scancode and the label.
    auto sym = [](SDL_Scancode scancode, SDL_Keycode key) {
        SDL_Keysym k{};
        k.scancode = scancode;
        k.sym = key;
        return k;
    };
    struct Case {
        SDL_Keysym keysym;
        int32_t key;
    } cases[] = {
        {sym(SDL_SCANCODE_A, SDLK_a), 'A'},
        {sym(SDL_SCANCODE_Q, SDLK_a), 'A'},         // AZERTY: the key marked A
        {sym(SDL_SCANCODE_Z, SDLK_y), 'Y'},         // QWERTZ
        {sym(SDL_SCANCODE_A, 0x0444), 'A'},         // Cyrillic label: by position
        {sym(SDL_SCANCODE_1, SDLK_AMPERSAND), '1'}, // AZERTY digit row: by position
        {sym(SDL_SCANCODE_KP_1, SDLK_KP_1), 0x61},  // the keypad stays the keypad
        {sym(SDL_SCANCODE_F5, SDLK_F5), 0x74},
        {sym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), 27},
        {sym(SDL_SCANCODE_SEMICOLON, SDLK_m), 'M'}, // AZERTY: M sits on the US semicolon
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.key) << c.keysym.scancode << " " << c.keysym.sym;
    }
}

TEST(KeyCodesTest, MouseButtonsAndWheel)
{
    EXPECT_EQ(MouseButtonFromSDL(SDL_BUTTON_LEFT), 0);
    EXPECT_EQ(MouseButtonFromSDL(SDL_BUTTON_RIGHT), 1);
    EXPECT_EQ(MouseButtonFromSDL(SDL_BUTTON_MIDDLE), 2);
    EXPECT_EQ(MouseButtonFromSDL(SDL_BUTTON_X1), -1);
    EXPECT_EQ(MouseButtonFromSDL(0), -1);

    // One wheel step is worth 120, so y = -2 gives -240. A flipped direction negates the result: y
    // = 1 becomes -120.
    struct Case {
        int32_t y;
        uint32_t direction;
        int32_t delta;
    } cases[] = {{1, SDL_MOUSEWHEEL_NORMAL, 120}, {-2, SDL_MOUSEWHEEL_NORMAL, -240},
                 {1, SDL_MOUSEWHEEL_FLIPPED, -120}, {0, SDL_MOUSEWHEEL_NORMAL, 0}};
    for (const Case& c : cases) {
        SDL_MouseWheelEvent e{};
        e.y = c.y;
        e.direction = c.direction;
        EXPECT_EQ(WheelDeltaFromSDL(e), c.delta) << c.y << " " << c.direction;
    }
}

} // namespace
