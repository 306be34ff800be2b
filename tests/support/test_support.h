// Shared helpers for the unit tests.
#pragma once

#include <string>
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

private:
    std::string path_;
};

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
// The repository root, for fixtures under data/ or tests/.
std::string SourceDir();

} // namespace testsupport
