// The version tags of the running build: short words for the edition, the distribution
// channel and the platform. Data rows name the tags they belong to (sound banks, panel
// replacements, credits), and are used only when the running build has them.
#pragma once

#include <string>

#include "core/named_set.h"

namespace ui {
class UIWidget;
}

class UIVersionReplacer {
public:
    struct VersionEntry {
        std::string tag;
    };

    // The separators of a tag list.
    static constexpr const char* kListSeparators = ",;|+";

    // The process-wide tag set, empty until start-up fills it.
    static UIVersionReplacer& GetInstance();
    // Tests only: forget every tag.
    static void ResetForTests();

    // With replace, every tag goes first; otherwise a tag already there is not added again.
    void AddVersion(const std::string& tag, bool replace);
    // Whether the tag is set; "!tag" (longer than the "!" alone) is true when tag is not set.
    bool HasVersion(const std::string& tag) const;
    // Whether any tag of the list (split at ",;|+", blanks around each tag dropped) passes
    // HasVersion; false for an empty list.
    bool MatchVersions(const std::string& list) const;

    // Applies the edition replacements of "infos/ui_version.lua" to a loaded panel (its root
    // widget); the table is loaded on the first call. Null does nothing.
    void ProcessUIPanel(ui::UIWidget* root) const;

    size_t GetCount() const { return tags_.GetCount(); }

private:
    num::NamedSet<VersionEntry*> tags_;
};
