#include "ui/ui_version_replacer.h"

#include <memory>

#include "core/string_utils.h"

UIVersionReplacer& UIVersionReplacer::GetInstance()
{
    static UIVersionReplacer instance;
    return instance;
}

void UIVersionReplacer::ResetForTests()
{
    GetInstance().tags_.Clear();
}

void UIVersionReplacer::AddVersion(const std::string& tag, bool replace)
{
    if (replace) {
        tags_.Clear();
    } else if (tags_.Contains(tag)) {
        return;
    }
    auto entry = std::make_unique<VersionEntry>();
    entry->tag = tag;
    if (tags_.Add(tag, entry.get())) entry.release();
}

bool UIVersionReplacer::HasVersion(const std::string& tag) const
{
    if (tag.size() > 1 && tag[0] == '!') return !tags_.Contains(tag.substr(1));
    return tags_.Contains(tag);
}

bool UIVersionReplacer::MatchVersions(const std::string& list) const
{
    // Blanks around a tag are not part of it: "stream, pc" names pc. Kept whole, a list written
    // with blanks after its commas would match nothing past its first tag.
    for (const std::string& part : num::Split(list, kListSeparators, true)) {
        if (HasVersion(part)) return true;
    }
    return false;
}
