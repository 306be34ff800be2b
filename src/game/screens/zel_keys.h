// The game's own keys beside the screens' input: the keyboard walk along the menu's Next links,
// the sound keys, and whether the player is typing (then letter keys keep quiet).
#pragma once

#include <cstdint>

#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace gameflow {
class UIPopup;
}

// A left click away from the panels plays the bank's button sound (buttons play their own),
// Space its pop sound, through the audio manager.
class ZELSoundKeys : public input::KeyboardListener, public input::MouseListener {
public:
    static constexpr const char* kClickSound = "button_press";
    static constexpr const char* kSpaceSound = "pop";

    void OnKeyDown(const input::KeyState& key) override;
    void OnMousePress(const input::GestureEvent& button, const input::MouseState& state) override;
};

// Left, Right and Tab move along the Next links from the navigation widget, Enter and Space
// press it; an open popup with a navigation list takes these keys for its own list instead.
// Nothing while a text field edits or the console is open.
class ZELMenuKeys : public input::KeyboardListener {
public:
    static constexpr const char* kPressSound = "button_press";

    // A popup with linked widgets that comes up (the options fold-out) takes the walk from its
    // first one, also where it does not shut the screen under it off.
    ZELMenuKeys();
    ~ZELMenuKeys() override;
    ZELMenuKeys(const ZELMenuKeys&) = delete;
    ZELMenuKeys& operator=(const ZELMenuKeys&) = delete;
    static void OnPopupShown(gameflow::UIPopup* popup, void* listener, uint32_t userData);

    void OnKeyDown(const input::KeyState& key) override { Navigate(key.code); }

    // True when the key moved along a link or pressed a widget (or the widget took the key).
    static bool Navigate(int32_t key);
};

namespace zel {

// The keyboard types into the console or a text field.
bool IsTyping();

} // namespace zel
