#include "core/str_man.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "core/log.h"
#include "core/string_utils.h"

namespace lang {

namespace {

constexpr const char* kLanguageNames[kLanguageCount] = {
    "english", "danish",  "dutch",   "french",  "german",     "italian",    "japanese",
    "korean",  "portuguese", "polish", "spanish", "swedish",  "russian",    "indonesian",
    "indonesian", "tagalog", "malay", "thai",    "vietnamese",
};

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

} // namespace

int32_t GetLanguageIndex(std::string_view name)
{
    for (int32_t i = 0; i < kLanguageCount; ++i) {
        const std::string_view entry(kLanguageNames[i]);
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
        delete entry;
        return false;
    }
    return true;
}

bool StrMan::LoadLanguage(const std::string& path, bool force, bool append)
{
    const bool sameFile = EqualsNoCase(path, currentFile_);
    if (!force && sameFile) return true;
    if (!(append && !sameFile)) num::NamedSet<StrEntry*>::Clear();
    currentFile_ = path;
    if (loader_ == nullptr) {
        LOG_MSG(MSG_ERROR) << "Unable to load Language file " << path << "! (no language file reader)";
        return false;
    }
    return loader_(*this, path);
}

void StrMan::Reload()
{
    if (currentFile_.empty()) return;
    const std::string file = currentFile_;
    LoadLanguage(file, true, false);
}

void StrMan::Clear()
{
    num::NamedSet<StrEntry*>::Clear();
    currentFile_.clear();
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
        const size_t pos = text.find(marker);
        if (pos == std::u16string::npos) break;
        text.replace(pos, marker.size(), value);
    }
    return text;
}

} // namespace lang
