// Shared helpers for the unit tests.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A fresh folder under the system temp folder, removed (with its contents) on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    // path_ + "/" + name
    std::string File(const std::string& name) const;
    // Writes the text as the file `name` inside the folder, making its folders as needed.
    void Write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
// The repository root, for fixtures under data/ or tests/.
std::string SourceDir();
// The keys of a demo language file tools/lang/<language>.txt ("KEY<tab>text" lines, "#" a comment).
std::set<std::string> DemoTextKeys(const std::string& language);

// Compiled language file bytes: little-endian u32 length then UTF-16LE units.
std::string LangUnits(const std::u16string& units);
// One record: key then text, each as LangUnits.
std::string LangRecord(const std::u16string& key, const std::u16string& text);
// "bcol" followed by the records of each (key, text) pair.
std::string LangFile(const std::vector<std::pair<std::u16string, std::u16string>>& records);

// Sends every log level to a log file and to an in-memory text that tests read. The logger's
// hook is a plain function, so there is one captured text for the whole process.
class LogCapture {
public:
    // Resets the logger, routes all levels to dir/zel.log and to Text(), then empties Text().
    static void Start(const std::string& dir);
    // Resets the logger: no file, no hook.
    static void Stop();
    static std::string& Text();
    static void Clear() { Text().clear(); }
    static bool Contains(const std::string& text) { return Text().find(text) != std::string::npos; }
};

// LogCapture for the lifetime of the object, into a temp folder of its own.
class ScopedLogCapture : public LogCapture {
public:
    ScopedLogCapture() { Start(dir_.Path()); }
    ~ScopedLogCapture() { Stop(); }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

private:
    TempDir dir_;
};

} // namespace testsupport
