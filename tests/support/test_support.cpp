#include "support/test_support.h"

#include <cstdint>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/log.h"

namespace testsupport {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zeltest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const
{
    return path_ + "/" + name;
}

void TempDir::Write(const std::string& name, const std::string& text) const
{
    const std::filesystem::path path = File(name);
    std::filesystem::create_directories(path.parent_path());
    WriteText(path.string(), text);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> DemoTextKeys(const std::string& language)
{
    std::set<std::string> keys;
    std::istringstream in(ReadText(SourceDir() + "/tools/lang/" + language + ".txt"));
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (!line.empty() && line[0] != '#' && tab != std::string::npos) keys.insert(line.substr(0, tab));
    }
    return keys;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string SourceDir()
{
    return ZEL_SOURCE_DIR;
}

std::string LangUnits(const std::u16string& units)
{
    std::string out;
    const auto n = static_cast<uint32_t>(units.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    for (char16_t u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

std::string LangRecord(const std::u16string& key, const std::u16string& text)
{
    return LangUnits(key) + LangUnits(text);
}

std::string LangFile(const std::vector<std::pair<std::u16string, std::u16string>>& records)
{
    std::string out = "bcol";
    for (const auto& [key, text] : records) out += LangRecord(key, text);
    return out;
}

namespace {

void AppendToCapture(const char* text)
{
    LogCapture::Text() += text;
}

} // namespace

void LogCapture::Start(const std::string& dir)
{
    util::Logger& log = util::Logger::GetInstance();
    log.ResetForTests();
    for (int l = 0; l < util::Logger::kLevelCount; ++l) {
        log.SetLevelFlags(l, util::Logger::kToFile | util::Logger::kToMessageHook);
    }
    log.messageHook = &AppendToCapture;
    log.Init(dir + "/zel.log", false);
    Clear();
}

void LogCapture::Stop()
{
    util::Logger::GetInstance().ResetForTests();
}

std::string& LogCapture::Text()
{
    static std::string text;
    return text;
}

} // namespace testsupport

// Tests keep every shared library loaded to the end: the GL driver that SDL loads and unloads
// leaks a little by design, and once unloaded its leaks can no longer be traced to it, so the
// driver suppressions in tests/lsan.supp could not apply.
extern "C" int dlclose(void*)
{
    return 0;
}

// Mesa and LLVM keep allocations of their own until the process ends; this also covers a test
// program started by hand, without tests/lsan.supp in LSAN_OPTIONS.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libLLVM\nleak:libgallium\nleak:swrast_dri\nleak:libGLX_mesa\nleak:libEGL_mesa\nleak:dri\n"
           "leak:libglapi\n";
}
