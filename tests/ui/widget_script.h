// Widget tests share these: a Lua chunk run in a data state of its own, a widget's Save as the
// chunk "W = { ... }", pointer records and an event recorder for bound delegates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/math_vector.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "platform/mouse.h"
#include "ui/ui_widget.h"

namespace widgetscript {

// The constructor runs the text at once, so test Ok before reading globals. The objects handed out
// by Global and W live in this chunk's own Lua state; keep the chunk alive while they are in use.
class LuaChunk {
public:
    explicit LuaChunk(const std::string& text)
    {
        vfs::FileData file;
        file.name = "widget.ui";
        file.Assign(text.data(), static_cast<uint32_t>(text.size()));
        ok_ = script::ScriptHelper::DoBlock(state_.Get(), file);
    }
    bool Ok() const { return ok_; }
    script::LuaObject Global(const char* name) const { return script::ScriptHelper::GetGlobal(state_.Get(), name); }
    script::LuaObject W() const { return Global("W"); }

private:
    script::ScopedState state_;
    bool ok_ = false;
};

// Wraps the widget's Save in a table named W, so the text can be run by LuaChunk and read back
// through its W method.
inline std::string SaveText(ui::UIWidget& widget)
{
    script::WriteLua writer;
    EXPECT_TRUE(writer.OpenMemory());
    writer.BeginTable("W");
    EXPECT_TRUE(widget.Save(writer));
    writer.EndTable(false);
    auto* file = static_cast<util::MemoryFile*>(writer.GetFile());
    // Copied by length and before Close, because the buffer belongs to the writer's file.
    std::string text(reinterpret_cast<const char*>(file->GetBuffer()), file->GetSize());
    writer.Close();
    return text;
}

// Everything but the position keeps the defaults of MouseState.
inline input::MouseState At(const math::Vec2& position)
{
    input::MouseState state;
    state.position = position;
    return state;
}

inline input::GestureEvent Button(int32_t code)
{
    input::GestureEvent button;
    button.code = code;
    return button;
}

// Record is static and gets its log as an untyped pointer, so it can be bound as a plain callback.
// The bound object must be an EventLog that outlives the binding, as the cast checks nothing.
struct EventLog {
    std::vector<int32_t> events;
    static void Record(void* object, int32_t event, ui::UIWidget*)
    {
        static_cast<EventLog*>(object)->events.push_back(event);
    }
};

} // namespace widgetscript
