// The engine's command line: a Lua state of its own in which command strings run, a scroll-back
// of the log's last lines, and an overlay with an input line that a developer opens with a key.
// Code runs script commands through it too (start-up commands, widget events, transitions).
//
// The state is deliberately bare: no standard library, only the natives listed here and those
// the game registers. Every command runs under the script layer's instruction, time and memory
// budgets, so a runaway command ends in a logged error.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "core/math_vector.h"
#include "platform/keyboard.h"

struct lua_State;
class Image;

namespace console {

// What the overlay needs of the font layer; the text layer provides it. Without one the
// overlay draws its background only.
class TextPainter {
public:
    virtual ~TextPainter() = default;
    // Picks the font for this frame: the named font when the name is not empty and the font
    // exists, else the default font. False when there is neither.
    virtual bool SelectFont(const std::string& name) = 0;
    // Height of the text at scale 1 (normalised screen units).
    virtual float MeasureHeight(const std::string& text) = 0;
    virtual void DrawLine(const std::string& text, const math::Vec2& position, uint32_t colour) = 0;
    // The font's line height as a fraction of the screen height.
    virtual float GetLineHeight() = 0;
    // Queues a printed text and draws every queued text.
    virtual void QueueText(const math::Vec2& position, const std::string& text) = 0;
    virtual void RenderQueued() = 0;
};

class Console : public input::KeyboardListener, public app::ConsoleService {
public:
    static constexpr size_t kMaxLines = 50;
    // A logged line (one ending in a line feed) longer than this is dropped.
    static constexpr size_t kMaxLineLength = 1023;
    static constexpr int32_t kDefaultToggleKey = 0x7A; // F11
    static constexpr const char* kCloseCommand = "/q";
    static constexpr const char* kBackground = "ui_img/blue.png";
    static constexpr uint32_t kBackgroundColour = 0x32000096u;
    static constexpr uint32_t kTextColour = 0xFFFFFFFFu;

    using KeyCallback = void (*)(int32_t key, uint32_t user);
    using CommandHandler = bool (*)(const std::string& command, uint32_t user);
    using Native = int (*)(lua_State* L);

    static Console& GetInstance();

    Console();
    ~Console() override;

    // Routes the logger's console output into AddLine (the constructor does it once).
    static void HookLogger();

    // A new state (the old one closed first) runs the file; then the background image and the
    // table "Console" ("TextHeight", "BackgroundHeight").
    void Init(const std::string& scriptPath, const std::string& fontName);
    // Releases the background image and closes the state.
    void Shutdown() override;
    void SetLocked(bool locked) { locked_ = locked; }
    bool IsLocked() const { return locked_; }
    void Execute(const std::string& command) override;
    // Calls the global function with the argument as a Lua string value; nothing when the
    // global is not a function.
    void CallFunction(const std::string& function, const std::string& argument) override;
    void AddLine(const std::string& text);
    void Render();

    // ---- app::ConsoleService ----
    void Start(const std::string& script, const std::string& font) override { Init(script, font); }
    void SetToggleKey(int32_t virtualKey) override { toggleKey_ = virtualKey; }
    void EnableReloadKeys() override;

    // ---- Keyboard ----
    void OnKeyDown(const input::KeyState& key) override;
    // Nothing: the console closes with its toggle key or its close command only.
    void OnKeyUp(const input::KeyState& key) override;
    void OnChar(uint32_t code) override;

    // ---- What code adds ----
    // Runs while the overlay is closed, even while the console is locked.
    void BindKey(int32_t key, const std::string& command);
    void BindKey(int32_t key, KeyCallback callback, uint32_t user);
    // Handlers see each command first; the first that answers true takes it.
    void AddCommandHandler(CommandHandler handler, uint32_t user);
    // A native that commands may call; kept across Init. A name already registered is replaced.
    void RegisterCommand(const std::string& name, Native function);
    // The text layer's drawing (not owned); null draws the background only.
    void SetPainter(TextPainter* painter) { painter_ = painter; }

    // ---- State ----
    bool IsOpen() const { return open_; }
    void SetOpen(bool open) { open_ = open; }
    void SetEcho(bool echo) { echo_ = echo; }
    int32_t GetToggleKey() const { return toggleKey_; }
    const std::string& GetInput() const { return input_; }
    std::vector<std::string> GetLines() const;
    const std::vector<std::string>& GetHistory() const { return history_; }
    int32_t GetHistoryPosition() const { return historyPosition_; }
    float GetTextHeight() const { return textHeight_; }
    float GetBackgroundHeight() const { return backgroundHeight_; }
    const std::string& GetFontName() const { return fontName_; }
    lua_State* GetState() const { return state_; }

    // Tests: closed, unlocked, empty lists, the default key and heights, no state or painter.
    void ResetForTests();

private:
    struct KeyBinding {
        int32_t key = 0;
        std::string command;
        KeyCallback callback = nullptr;
        uint32_t user = 0;
    };
    struct Handler {
        CommandHandler handler = nullptr;
        uint32_t user = 0;
    };
    struct NativeEntry {
        std::string name;
        Native function = nullptr;
    };

    static void LogHook(const char* text);
    void CloseState();
    void InstallNatives();
    bool RunChunk(const std::string& code, const std::string& name);

    std::string fontName_;
    int32_t toggleKey_ = kDefaultToggleKey;
    bool open_ = false;
    bool locked_ = false;
    bool echo_ = true;
    std::unique_ptr<Image> background_;
    // The logger may add lines from any thread.
    mutable std::mutex linesLock_;
    std::deque<std::string> lines_;
    std::string input_;
    lua_State* state_ = nullptr;
    int32_t historyPosition_ = 0;
    float backgroundHeight_ = 0.45f;
    float textHeight_ = 0.35f;
    std::vector<std::string> history_;
    std::vector<KeyBinding> bindings_;
    std::vector<Handler> handlers_;
    std::vector<NativeEntry> natives_;
    TextPainter* painter_ = nullptr;
};

} // namespace console
