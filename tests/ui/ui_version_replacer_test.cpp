// The version tags of the running build: single tags, negation and tag lists.
#include <gtest/gtest.h>

#include "ui/ui_service.h"
#include "ui/ui_version_replacer.h"

namespace {

// The tags live in one shared object, so it is emptied before and after each test to keep tags
// from leaking into others. The reference is taken once and used across resets, which relies on a
// reset emptying that object and not replacing it.
class VersionTagsTest : public ::testing::Test {
protected:
    void SetUp() override { UIVersionReplacer::ResetForTests(); }
    void TearDown() override { UIVersionReplacer::ResetForTests(); }
    UIVersionReplacer& tags = UIVersionReplacer::GetInstance();
};

TEST_F(VersionTagsTest, SingleTagsAndNegation)
{
    struct Case {
        const char* tag;
        bool withPc;
        bool withoutTags;
    };
    const Case cases[] = {
        {"pc", true, false},
        {"PC", true, false},   // tags compare without regard to case
        {"!pc", false, true},
        {"!Pc", false, true},
        {"mac", false, false},
        {"!mac", true, true},
        {"!", false, false},   // "!" alone is a tag of its own
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each row is checked twice from a clean start: first with no tags, then with only "pc".
        // "!mac" holds both times because "mac" is never added.
        UIVersionReplacer::ResetForTests();
        EXPECT_EQ(tags.HasVersion(c.tag), c.withoutTags);
        tags.AddVersion("pc", false);
        EXPECT_EQ(tags.HasVersion(c.tag), c.withPc);
    }
    // With "!" added as a tag it is found as such, not read as the negation of an empty name.
    tags.AddVersion("!", false);
    EXPECT_TRUE(tags.HasVersion("!"));
}

TEST_F(VersionTagsTest, ListsMatchWhenAnyPartMatches)
{
    struct Case {
        const char* list;
        bool expected;
    };
    tags.AddVersion("pc", false);
    // Comma, semicolon, bar and plus separate parts, and blanks around a part are ignored. Empty
    // parts match nothing, so ",,," is false, while "!stream" is true because that tag is absent.
    const Case withPc[] = {
        {"", false},          {"stream,!pc", false}, {"stream,pc", true}, {"stream;pc", true},
        {"stream|pc", true},  {"stream+pc", true},   {",,,", false},      {"mac/pc", false},  // "/" does not split
        {"!stream", true},    {"stream, pc", true},  {" pc ", true},       {"stream,\t!pc", false},
    };
    for (const Case& c : withPc) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(tags.MatchVersions(c.list), c.expected);
    }
    // The same list failed in the table; now its first part matches, though "!pc" still does not.
    tags.AddVersion("stream", false);
    EXPECT_TRUE(tags.MatchVersions("stream,!pc"));
}

TEST_F(VersionTagsTest, AddKeepsOneEntryAndReplaceClearsTheRest)
{
    tags.AddVersion("pc", false);
    tags.AddVersion("PC", false);
    tags.AddVersion("stream", false);
    // "PC" is the same tag as "pc", so three calls leave two entries.
    EXPECT_EQ(tags.GetCount(), 2u);
    // Passing true empties the set before the new tag goes in.
    tags.AddVersion("mac", true);
    EXPECT_EQ(tags.GetCount(), 1u);
    EXPECT_TRUE(tags.HasVersion("mac"));
    EXPECT_FALSE(tags.HasVersion("pc"));
}

TEST_F(VersionTagsTest, TheUiServiceFeedsTheTags)
{
    ui::UIService service;
    // The tag is added through the base interface and must arrive in the shared object that the
    // fixture reads.
    app::UIService& asApp = service;
    asApp.AddVersionTag("survey");
    asApp.AddVersionTag("survey");
    EXPECT_TRUE(tags.HasVersion("survey"));
    EXPECT_EQ(tags.GetCount(), 1u);
}

}  // namespace
