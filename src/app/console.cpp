#include "app/console.h"

#include <algorithm>

#include "app/auto_reload.h"
#include "app/game_application.h"
#include "app/game_script.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "platform/clipboard.h"
#include "platform/key_codes.h"
#include "platform/window_handler.h"

namespace console {

namespace {

// The chunk name of typed and sent commands in log lines.
constexpr const char* kChunkName = "console";
// Where CallFunction hands the function and its argument to the fixed calling chunk.
constexpr const char* kCallSlot = "__ConsoleCall";
constexpr float kLineGap = 0.0016666667f;

// Natives of the bare state. Everything else that reaches files, processes, the loader or the
// environment of functions is absent.
int NativeQuit(lua_State*)
{
    GameApp* application = GameApp::GetInstance();
    if (application && application->GetWindow()) application->GetWindow()->CloseWindow();
    return 0;
}

int NativeSetupLanguage(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING) {
        LOG_MSG(MSG_SCRIPT) << "SetupLanguage needs a language name";
        return 0;
    }
    const std::string language = lua_tostring(L, 1);
    if (!app::IsUsableLanguageName(language)) {
        LOG_MSG(MSG_ERROR) << "SetupLanguage: unusable language name " << language;
        return 0;
    }
    GameScript::SetupLanguage(language, "");
    return 0;
}

} // namespace

Console& Console::GetInstance()
{
    static Console instance;
    return instance;
}

void Console::HookLogger()
{
    util::Logger::GetInstance().consoleHook = &Console::LogHook;
}

Console::Console()
{
    HookLogger();
    natives_.push_back({"Quit", &NativeQuit});
    natives_.push_back({"SetupLanguage", &NativeSetupLanguage});
}

Console::~Console()
{
    util::Logger& log = util::Logger::GetInstance();
    if (log.consoleHook == &Console::LogHook) log.consoleHook = nullptr;
    CloseState();
}

void Console::LogHook(const char* text)
{
    if (text) GetInstance().AddLine(text);
}

void Console::CloseState()
{
    script::ScriptHelper::DestroyState(state_);
    state_ = nullptr;
}

void Console::InstallNatives()
{
    if (!state_) return;
    // The script layer gives every state a file loader: commands do not get one.
    lua_pushnil(state_);
    lua_setglobal(state_, "dofile");
    for (const NativeEntry& native : natives_) lua_register(state_, native.name.c_str(), native.function);
}

void Console::Init(const std::string& scriptPath, const std::string& fontName)
{
    CloseState();
    state_ = script::ScriptHelper::NewState(false);
    InstallNatives();
    if (!state_ || !script::ScriptHelper::DoFile(state_, scriptPath)) {
        LOG_MSG(MSG_WARNING) << "Unable to open Console file " << scriptPath;
    }

    background_ = std::make_unique<Image>();
    if (!background_->Load(kBackground)) {
        LOG_MSG(MSG_WARNING) << "Console background " << kBackground << " not found";
        background_.reset();
    }

    if (state_) {
        const script::LuaObject table = script::ScriptHelper::GetGlobal(state_, "Console");
        textHeight_ = script::ScriptHelper::GetTableFloat(table, "TextHeight", textHeight_);
        backgroundHeight_ = script::ScriptHelper::GetTableFloat(table, "BackgroundHeight", backgroundHeight_);
    }
    fontName_ = fontName;
}

void Console::Shutdown()
{
    background_.reset();
    CloseState();
}

bool Console::RunChunk(const std::string& code, const std::string& name)
{
    vfs::FileData chunk;
    chunk.name = name;
    if (code.size() > UINT32_MAX) {
        LOG_MSG(MSG_ERROR) << "Console command too long";
        return false;
    }
    chunk.Assign(code.data(), static_cast<uint32_t>(code.size()));
    if (script::ScriptHelper::DoBlock(state_, chunk)) return true;
    // A command stopped at the memory cap leaves its garbage behind, and the collector only
    // steps on allocations, which the cap now refuses: collect it, or every later command fails.
    lua_gc(state_, LUA_GCCOLLECT, 0);
    return false;
}

void Console::Execute(const std::string& command)
{
    if (command.empty()) return;
    if (num::ToLowerCopy(command) == kCloseCommand) {
        open_ = false;
        return;
    }
    // A handler may add handlers: walk a copy.
    const std::vector<Handler> handlers = handlers_;
    for (const Handler& entry : handlers) {
        if (entry.handler && entry.handler(command, entry.user)) return;
    }
    if (!state_) return;
    RunChunk(command, kChunkName);
    if (echo_) AddLine(command);
}

void Console::CallFunction(const std::string& function, const std::string& argument)
{
    if (!state_ || function.empty()) return;
    {
        script::LuaStackGuard guard(state_);
        lua_getglobal(state_, function.c_str());
        if (!lua_isfunction(state_, -1)) {
            LOG_MSG(MSG_SCRIPT) << "Console: no function " << function;
            return;
        }
        // The argument travels as a string value beside the function: it is never code.
        lua_createtable(state_, 2, 0);
        lua_pushvalue(state_, -2);
        lua_rawseti(state_, -2, 1);
        lua_pushlstring(state_, argument.data(), argument.size());
        lua_rawseti(state_, -2, 2);
        lua_setglobal(state_, kCallSlot);
    }
    const std::string code =
        std::string("local call = ") + kCallSlot + "; " + kCallSlot + " = nil; call[1](call[2])";
    RunChunk(code, kChunkName);
    lua_pushnil(state_);
    lua_setglobal(state_, kCallSlot);
}

void Console::AddLine(const std::string& text)
{
    if (text.empty()) return;
    size_t length = text.size();
    // Only a finished line (the logger's) is held to the length; a text without the line
    // feed is kept whole.
    if (text[length - 1] == '\n') {
        --length;
        if (length > kMaxLineLength) return;
    }
    std::lock_guard<std::mutex> lock(linesLock_);
    lines_.emplace_back(text, 0, length);
    while (lines_.size() > kMaxLines) lines_.pop_front();
}

std::vector<std::string> Console::GetLines() const
{
    std::lock_guard<std::mutex> lock(linesLock_);
    return {lines_.begin(), lines_.end()};
}

void Console::EnableReloadKeys()
{
    AutoReload::GetInstance().SetEnabled(true);
}

void Console::BindKey(int32_t key, const std::string& command)
{
    bindings_.push_back({key, command, nullptr, 0});
}

void Console::BindKey(int32_t key, KeyCallback callback, uint32_t user)
{
    bindings_.push_back({key, std::string(), callback, user});
}

void Console::AddCommandHandler(CommandHandler handler, uint32_t user)
{
    if (handler) handlers_.push_back({handler, user});
}

void Console::RegisterCommand(const std::string& name, Native function)
{
    if (name.empty() || !function) return;
    auto it = std::find_if(natives_.begin(), natives_.end(), [&](const NativeEntry& e) { return e.name == name; });
    if (it != natives_.end()) it->function = function;
    else natives_.push_back({name, function});
    if (state_) lua_register(state_, name.c_str(), function);
}

void Console::OnKeyDown(const input::KeyState& key)
{
    if (!open_) {
        // A binding may change the list (or run a command that does): walk a copy.
        const std::vector<KeyBinding> bindings = bindings_;
        for (const KeyBinding& binding : bindings) {
            if (binding.key != key.code) continue;
            if (binding.callback) binding.callback(key.code, binding.user);
            else Execute(binding.command);
        }
    }
    if (locked_) return;
    if (key.code == toggleKey_) open_ = !open_;
    if (!open_) return;

    switch (key.code) {
    case input::vk::Back:
        // One character: a UTF-8 sequence goes whole.
        while (!input_.empty() && (static_cast<unsigned char>(input_.back()) & 0xC0) == 0x80) input_.pop_back();
        if (!input_.empty()) input_.pop_back();
        break;
    case input::vk::Return: {
        const std::string line = input_;
        AddLine(line);
        Execute(line);
        history_.push_back(line);
        historyPosition_ = static_cast<int32_t>(history_.size());
        input_.clear();
        break;
    }
    case input::vk::Up:
        if (historyPosition_ > 0) --historyPosition_;
        if (historyPosition_ < static_cast<int32_t>(history_.size())) input_ = history_[historyPosition_];
        break;
    case input::vk::Down:
        if (historyPosition_ + 1 < static_cast<int32_t>(history_.size())) {
            ++historyPosition_;
            input_ = history_[historyPosition_];
        }
        break;
    case input::vk::Insert:
        if (input::IsShiftDown()) {
            std::string pasted;
            if (input::PasteFromClipboard(pasted)) input_ += pasted;
        }
        break;
    default:
        break;
    }
}

void Console::OnKeyUp(const input::KeyState&)
{
    // Releases do nothing: Escape belongs to the screen under the overlay.
}

void Console::OnChar(uint32_t code)
{
    if (!open_ || locked_ || code < 32) return;
    // The input line is UTF-8, like the commands the state reads; a code above one byte is
    // encoded, never cut to another character.
    if (code < 0x80) input_ += static_cast<char>(code);
    else if (code <= 0xFFFF) input_ += num::ToString(std::u16string(1, static_cast<char16_t>(code)));
}

void Console::Render()
{
    if (locked_ || !open_) return;
    // Without a font the overlay is not drawn at all, its background neither.
    if (!painter_ || !painter_->SelectFont(fontName_)) return;

    if (Graphics* graphics = Graphics::GetInstance()) {
        Vertex2D vertices[6];
        const int count = gfx::BuildQuad({0.0f, 0.0f}, {1.0f, backgroundHeight_}, {0.0f, 0.0f}, {1.0f, 1.0f},
                                         kBackgroundColour, vertices);
        graphics->SetTexture(0, nullptr);
        graphics->SetRenderMode(gfx::RM_ALPHABLEND, 1);
        graphics->SetRenderMode(gfx::RM_SRCBLEND, gfx::BLEND_SRCALPHA);
        graphics->SetRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_INVSRCALPHA);
        graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    }

    // Drawing may log, and logging adds lines: draw from a copy.
    const std::vector<std::string> lines = GetLines();
    float y = textHeight_;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        y -= painter_->MeasureHeight(*it) - kLineGap;
        if (y <= 0.0f) break;
        painter_->DrawLine(*it, {0.02f, y}, kTextColour);
    }
    painter_->QueueText({0.01f, backgroundHeight_ - painter_->GetLineHeight()}, input_);
    painter_->RenderQueued();
}

void Console::ResetForTests()
{
    Shutdown();
    fontName_.clear();
    toggleKey_ = kDefaultToggleKey;
    open_ = false;
    locked_ = false;
    echo_ = true;
    {
        std::lock_guard<std::mutex> lock(linesLock_);
        lines_.clear();
    }
    input_.clear();
    historyPosition_ = 0;
    backgroundHeight_ = 0.45f;
    textHeight_ = 0.35f;
    history_.clear();
    bindings_.clear();
    handlers_.clear();
    natives_.resize(2);
    painter_ = nullptr;
    HookLogger();
}

} // namespace console
