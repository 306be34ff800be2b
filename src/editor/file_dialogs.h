// The save and open dialogs the editors ask for a file name. The null default answers as a
// cancelled dialog; the game installs the in-engine dialog, tests a scripted one.
#pragma once

#include <string>

#include "core/installable.h"

namespace editor {

class FileDialogs : public num::Installable<FileDialogs> {
public:
    virtual ~FileDialogs() = default;
    // Both return a data-folder name, or "" when cancelled.
    virtual std::string SaveFileDialog(const std::string&, const std::string&, const std::string&,
                                       const std::string&)
    {
        return std::string();
    }
    virtual std::string OpenFileDialog(const std::string&, const std::string&, const std::string&,
                                       const std::string&)
    {
        return std::string();
    }
};

} // namespace editor
