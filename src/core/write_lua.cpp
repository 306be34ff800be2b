/*
 * Turns values into Lua table text, and walks such text again once Lua has run it. On the writing
 * side the value writers build one line at the current depth and hand it to Emit, which remembers
 * a failed write until Close reports it. BeginTable and EndTable must be paired, since they alone
 * move the depth. On the reading side the value getters look in one current table, and a stack of
 * parents leads back out of nested ones. Iterations keep a second stack beside it, so they have to
 * be ended in the reverse order of their start.
 */
#include "core/write_lua.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "core/log.h"
#include "core/scripthelper.h"

namespace script {

namespace {

// Indentation for every depth, built once: the indent of depth d is the last d levels.
const std::string& Tabs()
{
    static const std::string tabs(WriteLua::kMaxIndent, '\t');
    return tabs;
}

// Three blanks a level, 765 in all for 255 levels; GetIndent's offset relies on the same factor.
const std::string& Spaces()
{
    static const std::string spaces(WriteLua::kMaxIndent * 3, ' ');
    return spaces;
}

template <class Int>
void AppendInt(std::string& out, Int value)
{
    // The longest value written here is a 64-bit one of 20 digits, so the conversion cannot run
    // out of room and its error code is not looked at.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

// "%f" in the C locale. Values printf would write as inf or nan are written as expressions
// that Lua reads back as the same value; a bare "inf" would read as an undefined name and
// "-nan" would stop the whole file from loading.
void AppendFloat(std::string& out, float value)
{
    if (std::isnan(value)) {
        out += "0/0";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "1e999" : "-1e999";
        return;
    }
    // The largest float has 39 digits before the point; with sign, point and six decimals that is
    // 47 characters. to_chars adds no terminator, so the text ends at result.ptr.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

bool IsReservedWord(const char* word)
{
    static const char* const kWords[] = {"and",   "break", "do",     "else", "elseif", "end",
                                         "false", "for",   "function", "if", "in",     "local",
                                         "nil",   "not",   "or",     "repeat", "return", "then",
                                         "true",  "until", "while"};
    for (const char* w : kWords) {
        if (std::strcmp(w, word) == 0) return true;
    }
    return false;
}

// Compares with ASCII ranges, so the answer does not depend on the locale and a byte of 0x80 or
// above is refused. "size_2" passes, while "2size", "end" and an empty key do not.
bool IsPlainName(const char* key)
{
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!key || !alpha(key[0])) return false;
    for (const char* p = key + 1; *p; ++p) {
        if (!alpha(*p) && !(*p >= '0' && *p <= '9')) return false;
    }
    return !IsReservedWord(key);
}

} // namespace

// ---- WriteLua ---------------------------------------------------------------------------------

WriteLua::~WriteLua() = default;

// One writer serves one file: Close leaves file_ set, so a later open is refused even when the
// first file is already closed.
bool WriteLua::Open(const std::string& path)
{
    if (file_) {
        LOG_MSG(MSG_WARNING) << "WriteLua file already open: unable to open at " << path;
        return false;
    }
    file_ = std::make_unique<util::FileIO>();
    failed_ = false;
    // Saved games and editor output: a failed or cut-short write keeps the file as it was.
    if (!file_->Open(path, util::FILE_WRITE | util::FILE_TEXT | util::FILE_REPLACE_SAFELY)) {
        LOG_MSG(MSG_WARNING) << "Unable to open WriteLua file at " << path;
        return false;
    }
    return true;
}

bool WriteLua::OpenMemory()
{
    if (file_) {
        LOG_MSG(MSG_WARNING) << "WriteLua file already open: unable to open at memory";
        return false;
    }
    file_ = std::make_unique<util::MemoryFile>();
    failed_ = false;
    return file_->Open("memory", util::FILE_WRITE | util::FILE_MEMORY);
}

// The file object is closed but not released, so GetFile still returns it afterwards.
bool WriteLua::Close()
{
    if (!IsWriting()) return !failed_;
    bool ok = !failed_;
    // The checked close is reached through the disk type. Its result counts as well, because the
    // last step can fail after every write has succeeded.
    if (auto* disk = dynamic_cast<util::FileIO*>(file_.get())) {
        if (!disk->CloseChecked()) ok = false;
    } else {
        file_->Close();
    }
    if (!ok) {
        LOG_MSG(MSG_WARNING) << "Unable to write WriteLua file " << file_->GetName();
    }
    return ok;
}

// Points into the tail of the shared string, so nothing is allocated. At depth 2 with tabs the
// offset is 255 - 2 = 253, which leaves two tabs before the terminator; with spaces it is 3 * 253
// = 759, which leaves six blanks.
const char* WriteLua::GetIndent() const
{
    const int levels = std::clamp(depth_, 0, kMaxIndent);
    if (useTabs_) return Tabs().c_str() + (kMaxIndent - levels);
    return Spaces().c_str() + 3 * (kMaxIndent - levels);
}

// Expects an open file, which the public writers check first. One failure sticks: later successful
// writes do not clear failed_, as the text already has a gap.
void WriteLua::Emit(const std::string& text)
{
    if (!file_->Write(text.data(), static_cast<uint32_t>(text.size()))) failed_ = true;
}

// Without a name the brace stands alone, as for a list element. The depth rises only after the
// brace is written, so the brace lines up with its name and the contents go one level further in.
void WriteLua::BeginTable(const char* name)
{
    if (!IsWriting()) return;
    if (name) {
        // Only a plain name can be assigned at the top level.
        LOG_CHECK(depth_ > 0 || IsPlainName(name));
        line_.assign(GetIndent());
        line_ += FormatKey(name);
        line_ += " =\n";
        Emit(line_);
    }
    line_.assign(GetIndent());
    line_ += "{\n";
    Emit(line_);
    ++depth_;
}

void WriteLua::EndTable(bool comma)
{
    if (!IsWriting()) return;
    // Lowered before the indent is taken, so the closing brace lines up with the opening one. A
    // table assigned at the top level needs comma = false, because Lua allows no comma after a
    // statement.
    depth_ = std::max(0, depth_ - 1);
    line_.assign(GetIndent());
    line_ += comma ? "},\n" : "}\n";
    Emit(line_);
}

// Overwrites line_, which is kept as a member to reuse its memory. The callers therefore build the
// value in a string of their own; passing line_ itself would lose it.
void WriteLua::WriteLine(const char* key, const std::string& value)
{
    line_.assign(GetIndent());
    line_ += FormatKey(key);
    line_ += " = ";
    line_ += value;
    line_ += ",\n";
    Emit(line_);
}

void WriteLua::WriteInt(const char* key, int32_t value)
{
    if (!IsWriting()) return;
    std::string text;
    AppendInt(text, value);
    WriteLine(key, text);
}

void WriteLua::WriteUInt(const char* key, uint32_t value)
{
    if (!IsWriting()) return;
    std::string text;
    AppendInt(text, value);
    WriteLine(key, text);
}

void WriteLua::WriteUInt64(const char* key, uint64_t value)
{
    if (!IsWriting()) return;
    std::string text;
    AppendInt(text, value);
    WriteLine(key, text);
}

// Goes through the same text as WriteFloat, so the two cannot drift apart: 0.0000001 is written as
// "0.000000" and comes back as 0.
float WriteLua::AsWritten(float value)
{
    // The expressions written for nan and infinity are for Lua to evaluate; from_chars would read
    // "0/0" as plain 0.
    if (!std::isfinite(value)) return value;
    std::string text;
    AppendFloat(text, value);
    double read = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), read);
    if (result.ec != std::errc()) return value;
    return static_cast<float>(read);
}

void WriteLua::WriteFloat(const char* key, float value)
{
    if (!IsWriting()) return;
    std::string text;
    AppendFloat(text, value);
    WriteLine(key, text);
}

void WriteLua::WriteVec2(const char* key, const math::Vec2& value)
{
    if (!IsWriting()) return;
    // Components go without keys, so their order in the text is what tells x from y.
    std::string text = "{ ";
    AppendFloat(text, value.x);
    text += ", ";
    AppendFloat(text, value.y);
    text += " }";
    WriteLine(key, text);
}

void WriteLua::WriteVec4(const char* key, const math::Vec4& value)
{
    if (!IsWriting()) return;
    std::string text = "{ ";
    AppendFloat(text, value.x);
    text += ", ";
    AppendFloat(text, value.y);
    text += ", ";
    AppendFloat(text, value.z);
    text += ", ";
    AppendFloat(text, value.w);
    text += " }";
    WriteLine(key, text);
}

void WriteLua::WriteString(const char* key, const std::string& value)
{
    if (!IsWriting()) return;
    WriteLine(key, QuoteString(value));
}

void WriteLua::WriteWideString(const char* key, const std::u16string& value)
{
    if (!IsWriting()) return;
    // Converted first and quoted second, so the escapes apply to the bytes that really land in the
    // file.
    WriteLine(key, QuoteString(num::ToString(value)));
}

void WriteLua::Printf(const char* format, ...)
{
    if (!IsWriting() || !format) return;
    va_list args;
    va_start(args, format);
    std::string text = num::FormatStringV(format, args);
    va_end(args);
    Emit(text);
}

void WriteLua::PrintfIndented(const char* format, ...)
{
    if (!IsWriting() || !format) return;
    va_list args;
    va_start(args, format);
    std::string text = num::FormatStringV(format, args);
    va_end(args);
    // The indent is added once, so a text with line breaks of its own has only its first line
    // indented.
    line_.assign(GetIndent());
    line_ += text;
    line_ += '\n';
    Emit(line_);
}

// Every byte reads back as it was written: a backslash is escaped (not turned into "/"), and a text
// of any length is written whole (dropping a long one without a word would lose it on the next load).
std::string WriteLua::QuoteString(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char ch : text) {
        // With a signed char, bytes from 0x80 up would be negative and pass the test for control
        // characters below; as unsigned they are copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                // Always three digits, so a digit that follows cannot join the escape.
                out += '\\';
                // Byte 27 gives 0, 2 and 7, written as \027.
                out += static_cast<char>('0' + c / 100);
                out += static_cast<char>('0' + (c / 10) % 10);
                out += static_cast<char>('0' + c % 10);
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

std::string WriteLua::FormatKey(const char* key)
{
    // Null is not a plain name, so this return never builds a string from a null pointer.
    if (IsPlainName(key)) return key;
    return "[" + QuoteString(key ? key : "") + "]";
}

// ---- ReadLua ----------------------------------------------------------------------------------

ReadLua::~ReadLua() { CloseOwnedState(); }

// Iterators and table objects belong to the state, so they are dropped before it is destroyed. A
// state that is not owned is only forgotten.
void ReadLua::CloseOwnedState()
{
    iterators_.clear();
    tableStack_.clear();
    SetCurrent(LuaObject());
    if (ownsState_) ScriptHelper::DestroyState(state_);
    state_ = nullptr;
    ownsState_ = false;
}

// The previous state is given up before the new file runs, so a failed load leaves the reader
// without a state, not on the old one. The new state becomes the reader's own only after the
// script has succeeded.
bool ReadLua::Open(const std::string& path, uint32_t flags)
{
    PopAll();
    CloseOwnedState();
    lua_State* L = ScriptHelper::NewState(false);
    if (L && (flags & kReserveStack)) lua_checkstack(L, kStackReserve);
    if (!L || !ScriptHelper::DoFile(L, path, (flags & kKeepCase) != 0)) {
        LOG_MSG(MSG_ERROR) << "\t Error loading script file " << path;
        ScriptHelper::DestroyState(L);
        return false;
    }
    state_ = L;
    ownsState_ = true;
    SetCurrent(LuaObject::Globals(L));
    return true;
}

void ReadLua::Attach(lua_State* L, bool own)
{
    // Attaching the same state again must not destroy it; then only the ownership changes and the
    // position returns to the globals.
    if (L != state_) CloseOwnedState();
    state_ = L;
    ownsState_ = L != nullptr && own;
    PopAll();
}

// On failure the position is unchanged, so PopTable belongs only to a call that returned true. Off
// a table there is no parent to return to, and none is pushed.
bool ReadLua::PushTable(const char* name)
{
    if (!name || !state_) return false;
    const bool onTable = current_.IsTable();
    LuaObject next = onTable ? current_.GetByName(name) : ScriptHelper::GetGlobal(state_, name);
    if (!next.IsTable()) return false;
    if (onTable) tableStack_.push_back(current_);
    SetCurrent(std::move(next));
    return true;
}

// Every change of current_ goes through here, because the cached pair count has to be dropped with
// the old table.
void ReadLua::SetCurrent(LuaObject value)
{
    current_ = std::move(value);
    currentSize_ = -1;
}

// Callers count from 0 and Lua from 1, so i = 0 enters element [1].
bool ReadLua::PushTableIndex(int i)
{
    if (i < 0 || !current_.IsTable() || GetTableSize() < i + 1) return false;
    LuaObject element = current_.GetByIndex(i + 1);
    if (!element.IsTable()) return false;
    tableStack_.push_back(current_);
    SetCurrent(std::move(element));
    return true;
}

bool ReadLua::PopTable()
{
    if (tableStack_.empty()) return false;
    // Moved out before pop_back, which destroys the slot.
    SetCurrent(std::move(tableStack_.back()));
    tableStack_.pop_back();
    return true;
}

void ReadLua::PopAll()
{
    iterators_.clear();
    tableStack_.clear();
    SetCurrent(state_ ? LuaObject::Globals(state_) : LuaObject());
}

// Nothing is pushed until every check has passed, so a false return needs no EndTableIteration.
bool ReadLua::StartTableIteration(int startIndex)
{
    if (!current_.IsTable()) return false;
    auto iterator = std::make_unique<LuaTableIterator>(current_);
    if (!iterator->IsValid()) return false;
    for (int i = 0; i < startIndex; ++i) {
        if (!iterator->Next()) {
            LOG_MSG(MSG_ERROR) << "Invalid StartIndex " << startIndex << " for table iteration";
            return false;
        }
    }
    // The first element is fetched by index and the later ones come from the iterator, so the two
    // agree only for a list whose pairs are walked in index order.
    LuaObject element = current_.GetByIndex(startIndex + 1);
    if (!element.IsTable()) return false;
    iterators_.push_back(std::move(iterator));
    tableStack_.push_back(current_);
    SetCurrent(std::move(element));
    return true;
}

// Swaps current_ without touching tableStack_, where the iterated table waits. Entries that are
// not tables are skipped. False leaves the iteration open, so EndTableIteration is still due.
bool ReadLua::NextTableEntry()
{
    if (iterators_.empty()) return false;
    LuaTableIterator& iterator = *iterators_.back();
    while (iterator.Next()) {
        if (iterator.GetValue().IsTable()) {
            SetCurrent(iterator.GetValue());
            return true;
        }
    }
    return false;
}

bool ReadLua::EndTableIteration()
{
    if (iterators_.empty()) return false;
    iterators_.pop_back();
    // Takes off one level, so tables entered inside an entry must be popped before the iteration
    // ends.
    PopTable();
    return true;
}

void ReadLua::GetInt(const char* key, int32_t& out, int32_t def) const
{
    out = ScriptHelper::GetTableInt(current_, key, def);
}

void ReadLua::GetFloat(const char* key, float& out, float def) const
{
    out = ScriptHelper::GetTableFloat(current_, key, def);
}

void ReadLua::GetVec2(const char* key, math::Vec2& out, const math::Vec2& def) const
{
    out = ScriptHelper::GetTableVec2(current_, key, def);
}

void ReadLua::GetString(const char* key, std::string& out, const std::string& def) const
{
    // A std::string must not be built from a null pointer, so a null key is replaced first.
    out = ScriptHelper::GetTableString(current_, key ? std::string(key) : std::string(), def);
}

int ReadLua::GetTableSize() const
{
    // Loaders ask once per element: counted once per table, not once per question.
    if (currentSize_ < 0) {
        currentSize_ = current_.GetCount();
        if (currentSize_ > kMaxListEntries) {
            LOG_MSG(MSG_WARNING) << "Table of " << currentSize_ << " entries cut at " << kMaxListEntries;
            currentSize_ = kMaxListEntries;
        }
    }
    return currentSize_;
}

} // namespace script
