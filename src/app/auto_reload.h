// Developer key chords that reload assets of the running program: Ctrl+Alt+F rebuilds the
// fonts' device data, Ctrl+Alt+I reads the registered data tables again and unloads the loaded
// resources so that changed files load again on their next use. Made only where cheats are
// enabled.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/keyboard.h"

class AutoReload : public input::KeyboardListener {
public:
    using Callback = void (*)(uint32_t user);
    static constexpr int32_t kFontKey = 0x46;     // F
    static constexpr int32_t kResourceKey = 0x49; // I

    // Made on the first call.
    static AutoReload& GetInstance();

    AutoReload();
    ~AutoReload() override;

    // A key that already has a callback keeps it.
    void AddKey(int32_t key, Callback callback, uint32_t user);
    void OnKeyDown(const input::KeyState& key) override;

private:
    struct Record {
        int32_t key = 0;
        Callback callback = nullptr;
        uint32_t user = 0;
    };
    std::unordered_map<int32_t, Record> keys_;
};
