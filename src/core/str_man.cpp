/*
 * Maps text keys to localised UTF-16 texts and keeps the number of the current language.
 * LoadLanguage empties the table if needed, remembers the path and hands it to AddLangBin, which
 * fetches the bytes for AddLangData to parse; the file of the same name in the extra folder
 * follows the same way. The first text stored for a key stays, so the order of the reads decides
 * which file wins. Lookup copies a text out, and the static getters treat an empty one as missing
 * and fall back to a default or the key. g_instanceLock covers creating and dropping the instance,
 * not the table's contents.
 */
#include "core/str_man.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "core/log.h"
#include "core/string_utils.h"
#include "core/vfs.h"

namespace lang {

namespace {

// The position is the language number that FormatNumber switches on, so the order must not change.
// "indonesian" stands at 13 and 14; a search by name stops at 13, and 14 is reached only by
// number.
constexpr const char* kLanguageNames[kLanguageCount] = {
    "english", "danish",  "dutch",   "french",  "german",     "italian",    "japanese",
    "korean",  "portuguese", "polish", "spanish", "swedish",  "russian",    "indonesian",
    "indonesian", "tagalog", "malay", "thai",    "vietnamese",
};

// Relaxed order is enough, as the number is a single value and publishes no other data.
std::atomic<int32_t> g_currentLanguage{0};

std::mutex g_instanceLock;
std::unique_ptr<StrMan> g_instance;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Built from single bytes, so p needs no alignment and the host's byte order does not matter: 04
// 01 00 00 gives 4 + 256 = 260.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// count UTF-16LE units from p, cut at the first NUL unit.
std::u16string ReadUnits(const uint8_t* p, uint32_t count)
{
    std::u16string out;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const char16_t unit = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        if (unit == 0) break;
        out.push_back(unit);
    }
    return out;
}

// The last path component: after the last "/" or "\".
std::string LastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int32_t GetLanguageIndex(std::string_view name)
{
    for (int32_t i = 0; i < kLanguageCount; ++i) {
        const std::string_view entry(kLanguageNames[i]);
        // Compares only as many characters of name as the entry has, so "germany" matches
        // "german", while a name shorter than the entry cannot match.
        if (name.size() >= entry.size() && EqualsNoCase(name.substr(0, entry.size()), entry)) return i;
    }
    return 0;
}

const char* GetLanguageName(int32_t index)
{
    if (index < 0 || index >= kLanguageCount) return "";
    return kLanguageNames[index];
}

int32_t GetCurrentLanguageIndex() { return g_currentLanguage.load(std::memory_order_relaxed); }

void SetCurrentLanguageIndex(int32_t index)
{
    if (index < 0 || index >= kLanguageCount) index = 0;
    g_currentLanguage.store(index, std::memory_order_relaxed);
}

void SetCurrentLanguage(std::string_view name) { SetCurrentLanguageIndex(GetLanguageIndex(name)); }

// ---- StrMan ------------------------------------------------------------------------------

StrMan& StrMan::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!g_instance) g_instance = std::make_unique<StrMan>();
    return *g_instance;
}

void StrMan::ResetForTests()
{
    // Declared outside the locked block, so the old table is destroyed after the lock is released.
    std::unique_ptr<StrMan> old;
    {
        std::lock_guard<std::mutex> lock(g_instanceLock);
        old.swap(g_instance);
    }
    g_currentLanguage.store(0, std::memory_order_relaxed);
}

StrMan::StrMan()
{
    SetOwnsEntries(true);
    SetCaseInsensitive(true);
    SetLogDuplicates(false);
}

StrMan::~StrMan() = default;

std::u16string StrMan::Lookup(std::string_view key, const std::u16string& defaultText) const
{
    if (key.empty()) return defaultText;
    const StrEntry* entry = Find(key);
    return entry ? entry->text : defaultText;
}

std::u16string StrMan::LookupW(const std::u16string& key, const std::u16string& defaultText) const
{
    if (key.empty()) return defaultText;
    return Lookup(num::ToString(key), defaultText);
}

bool StrMan::AddText(const std::string& key, const std::u16string& text)
{
    if (key.empty() || text.empty() || Contains(key)) return false;
    auto* entry = new StrEntry;
    const size_t nul = text.find(u'\0');
    entry->text = nul == std::u16string::npos ? text : text.substr(0, nul);
    entry->key = key;
    if (!Add(key, entry)) {
        // The set refused the entry, so it still belongs to this function.
        delete entry;
        return false;
    }
    return true;
}

std::u16string StrMan::GetTextWithAltKey(const std::string& key, const std::string& altKey) const
{
    std::u16string text;
    if (!key.empty()) text = Lookup(key, std::u16string());
    if (!text.empty()) return text;
    if (!altKey.empty()) {
        text = Lookup(altKey, std::u16string());
        return text.empty() ? num::ToWString(altKey) : text;
    }
    return num::ToWString(key);
}

bool StrMan::AddLangBin(const std::string& path)
{
    vfs::FileData file;
    if (!vfs::VFS::GetInstance().GetFile(path, file) || file.data == nullptr) {
        LOG_MSG(MSG_ERROR) << "Unable to load Language file " << path << "!";
        return false;
    }
    return AddLangData(path, file.data, file.size);
}

bool StrMan::AddLangData(const std::string& name, const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 4 || data[0] != 'b' || data[1] != 'c' || data[2] != 'o' || data[3] != 'l') {
        LOG_MSG(MSG_ERROR) << "Unable to load Language file " << name << "!";
        return false;
    }

    size_t pos = 4;
    uint32_t longest = 0;
    bool damaged = false;
    // A bare tag is an empty language, not a damaged one.
    while (pos < size) {
        // pos stays at or below size, so size - pos cannot wrap, and each length is checked
        // against the rest before pos moves past it. A record of key "A" and text "Hi" takes 4 + 2
        // + 4 + 4 = 14 bytes.
        if (size - pos < 4) {
            damaged = true;
            break;
        }
        const uint32_t keyUnits = ReadU32(data + pos);
        pos += 4;
        if (pos == size) break; // a trailing length with nothing after it ends the file quietly
        if (keyUnits >= kMaxUnits || size - pos < 2 * static_cast<size_t>(keyUnits)) {
            damaged = true;
            break;
        }
        const uint8_t* keyBytes = data + pos;
        pos += 2 * static_cast<size_t>(keyUnits);

        if (size - pos < 4) {
            damaged = true;
            break;
        }
        const uint32_t textUnits = ReadU32(data + pos);
        pos += 4;
        if (textUnits >= kMaxUnits) {
            damaged = true;
            break;
        }
        // Counts the length of a text even when its key is already present and the text is not
        // stored.
        if (textUnits > longest) longest = textUnits;
        if (size - pos < 2 * static_cast<size_t>(textUnits)) {
            damaged = true;
            break;
        }
        const uint8_t* textBytes = data + pos;
        pos += 2 * static_cast<size_t>(textUnits);

        // A record with an empty key or text is stepped over; pos has already passed it.
        if (keyUnits > 0 && textUnits > 0) {
            const std::string key = num::ToString(ReadUnits(keyBytes, keyUnits));
            if (!Contains(key)) {
                auto* entry = new StrEntry;
                entry->text = ReadUnits(textBytes, textUnits);
                entry->key = key;
                if (!Add(key, entry)) delete entry;
            }
        }
    }
    if (damaged) LOG_MSG(MSG_ERROR) << "Error in reading Loc file!";

    // Gets the longest length of this file, not of the whole table, and is not called when the
    // file had no text.
    if (longestTextListener_ != nullptr && longest > 0) longestTextListener_(static_cast<int32_t>(longest));
    return true;
}

bool StrMan::LoadLanguage(const std::string& path, bool force, bool append)
{
    const bool sameFile = EqualsNoCase(path, currentFile_);
    if (!force && sameFile) return true;
    // Rereading the same file empties the table even with append, because the old texts would win
    // over the new ones. The base Clear is named since StrMan::Clear would also forget the extra
    // folder.
    if (!(append && !sameFile)) num::NamedSet<StrEntry*>::Clear();
    currentFile_ = path;
    const bool loaded = AddLangBin(path);
    // The extra folder only adds what the language file lacks: the first text of a key wins.
    if (!extraPrefix_.empty()) AddLangBin(extraPrefix_ + LastComponent(path));
    return loaded;
}

void StrMan::AddExtraLangFile(const std::string& prefix)
{
    if (!extraPrefix_.empty() && EqualsNoCase(extraPrefix_, prefix)) return;
    extraPrefix_ = prefix;
    // Without a current file the prefix is only kept, and the next LoadLanguage reads from it.
    if (!currentFile_.empty() && !extraPrefix_.empty()) AddLangBin(extraPrefix_ + LastComponent(currentFile_));
}

void StrMan::Reload()
{
    if (currentFile_.empty()) return;
    // A copy, as LoadLanguage assigns to currentFile_ while it still uses its path argument.
    const std::string file = currentFile_;
    LoadLanguage(file, true, false);
}

void StrMan::Clear()
{
    num::NamedSet<StrEntry*>::Clear();
    currentFile_.clear();
    extraPrefix_.clear();
}

std::string StrMan::GetTextA(const std::string& key, const std::string& defaultText)
{
    if (key.empty()) return std::string();
    const std::u16string text = GetInstance().Lookup(key, std::u16string());
    if (!text.empty()) return num::ToString(text);
    return defaultText.empty() ? key : defaultText;
}

std::u16string StrMan::GetTextOrDefault(const std::string& key, const std::string& defaultText)
{
    if (key.empty()) return std::u16string();
    std::u16string text = GetInstance().Lookup(key, std::u16string());
    if (!text.empty()) return text;
    return num::ToWString(defaultText.empty() ? key : defaultText);
}

std::u16string StrMan::GetTextFormattedList(const std::string& key, const std::vector<std::string>& params)
{
    std::u16string text = GetInstance().Lookup(key, std::u16string());
    if (text.empty()) return num::ToWString(key);

    const std::u16string marker(kParamMarker);
    for (const std::string& param : params) {
        const std::u16string value = GetTextOrDefault(param, std::string());
        if (value.empty()) break;
        // Searches from the start each time, so the next parameter takes the first marker left:
        // "%PARAM% of %PARAM%" with the untranslated 3 and 10 becomes "3 of 10". A marker inside
        // an inserted text is filled by the next parameter.
        const size_t pos = text.find(marker);
        if (pos == std::u16string::npos) break;
        text.replace(pos, marker.size(), value);
    }
    return text;
}

} // namespace lang
