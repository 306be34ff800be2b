// The engine's own text format: Lua table constructors, one "key = value," a line.
// WriteLua writes it; ReadLua runs such a file and walks its nested tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/lua_state.h"
#include "core/math_vector.h"
#include "core/string_utils.h"

namespace script {

class WriteLua {
public:
    // Indentation stops growing at this depth.
    static constexpr int kMaxIndent = 255;

    WriteLua() = default;
    ~WriteLua();
    WriteLua(const WriteLua&) = delete;
    WriteLua& operator=(const WriteLua&) = delete;

    // A disk file in text mode, written beside the path and put in its place by Close (the old
    // file stays when any write fails). After a failed open the writer keeps the unopened file
    // and refuses further opens.
    bool Open(const std::string& path);
    // Writes to a memory file named "memory"; GetFile gives it to the caller.
    bool OpenMemory();
    // False when some of the text did not reach the file.
    bool Close();
    util::AbstractFile* GetFile() { return file_.get(); }

    // Opens "name =" and "{" (the name line only when a name is given), one level deeper.
    void BeginTable(const char* name);
    // One level out (never below 0), then "}," or "}".
    void EndTable(bool comma = true);

    void WriteInt(const char* key, int32_t value);
    void WriteUInt(const char* key, uint32_t value);
    void WriteUInt64(const char* key, uint64_t value);
    // Six decimals; always the C locale.
    void WriteFloat(const char* key, float value);
    // What WriteFloat's text reads back as (Lua reads a double, the readers keep a float): a
    // value held as this is saved and loaded any number of times without changing.
    static float AsWritten(float value);
    void WriteVec2(const char* key, const math::Vec2& value);
    void WriteVec4(const char* key, const math::Vec4& value);
    // Escaped so that the text reads back byte for byte.
    void WriteString(const char* key, const std::string& value);
    void WriteWideString(const char* key, const std::u16string& value);

    // Formatted text as it is (no indentation, no line end); numbers in the C locale.
    void Printf(const char* format, ...) ZEL_PRINTF_FORMAT(2, 3);
    // Indentation, the formatted text and a line end.
    void PrintfIndented(const char* format, ...) ZEL_PRINTF_FORMAT(2, 3);
    // The indentation of the current depth.
    const char* GetIndent() const;

    int GetDepth() const { return depth_; }
    bool GetUseTabs() const { return useTabs_; }
    // Three spaces a level instead of one tab.
    void SetUseTabs(bool on) { useTabs_ = on; }

    // The text of a string as a Lua literal, quotes included.
    static std::string QuoteString(const std::string& text);
    // A key as Lua writes it in a table constructor: a plain name as it is, anything else
    // (a reserved word, spaces, a leading digit) as ["..."].
    static std::string FormatKey(const char* key);

private:
    bool IsWriting() const { return file_ && file_->IsOpen(); }
    void WriteLine(const char* key, const std::string& value);
    void Emit(const std::string& text);

    std::unique_ptr<util::AbstractFile> file_;
    int depth_ = 0;
    bool useTabs_ = true;
    bool failed_ = false;
    std::string line_;
};

class ReadLua {
public:
    // Open flags.
    static constexpr uint32_t kKeepCase = 1;
    static constexpr uint32_t kReserveStack = 4;
    static constexpr int kStackReserve = 50;

    ReadLua() = default;
    ~ReadLua();
    ReadLua(const ReadLua&) = delete;
    ReadLua& operator=(const ReadLua&) = delete;

    // Runs the file into a state of its own and stands on the globals table.
    bool Open(const std::string& path, uint32_t flags = 0);
    // Reads a state that is already loaded; own makes the reader close it.
    void Attach(lua_State* L, bool own);

    // Enters the field name of the current table (or the global, off a table).
    bool PushTable(const char* name);
    // Enters element [i + 1] of the current table.
    bool PushTableIndex(int i);
    bool PopTable();
    void PopAll();

    bool StartTableIteration(int startIndex);
    bool NextTableEntry();
    bool EndTableIteration();

    void GetInt(const char* key, int32_t& out, int32_t def) const;
    void GetFloat(const char* key, float& out, float def) const;
    void GetVec2(const char* key, math::Vec2& out, const math::Vec2& def) const;
    void GetString(const char* key, std::string& out, const std::string& def) const;
    // Key/value pairs of the current table, at most kMaxListEntries (a log line when cut);
    // 0 when it is not a table.
    int GetTableSize() const;

    lua_State* GetState() const { return state_; }
    const LuaObject& GetCurrent() const { return current_; }

private:
    void CloseOwnedState();
    void SetCurrent(LuaObject value);

    lua_State* state_ = nullptr;
    bool ownsState_ = false;
    LuaObject current_;
    // The pair count of current_, -1 until asked.
    mutable int currentSize_ = -1;
    std::vector<LuaObject> tableStack_;
    std::vector<std::unique_ptr<LuaTableIterator>> iterators_;
};

} // namespace script
