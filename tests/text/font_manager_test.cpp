// The font registry, the font list applied to it by the application's font set-up, shader
// definitions, device loss and the queue of debug texts, over made-up fonts that record what
// they are asked.
#include "text/font_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/font_list.h"
#include "app/game_script.h"
#include "core/state_holder.h"
#include "core/vfs.h"
#include "fake_font.h"
#include "support/test_support.h"
#include "text/bitmap_font.h"

namespace {

// Stands in for a real font: it notes what the manager asks of it and answers with values a test
// can set, so the manager's own decisions can be checked without rendering.
class RecordingFont : public FakeFont {
public:
    using Font::DrawText;
    // Keeps text, position and colour in three parallel vectors, where the same index means the
    // same call; box and flags are ignored.
    void DrawText(const std::u16string& text, const math::Vec2& position, const math::Vec2&, int32_t,
                  num::ColorARGB colour, int32_t = 0) override
    {
        drawn.push_back(text);
        positions.push_back(position);
        colours.push_back(colour);
    }
    // Answers with the preset size whatever the text, and leaves the position argument untouched,
    // so centring can be worked out by hand.
    void MeasureText(const std::u16string&, const math::Vec2&, math::Vec2&, math::Vec2& outSize, int32_t,
                     int32_t*) override
    {
        outSize = measured;
    }
    // Notes the face name as it was passed, then lets the base class do the opening so that height
    // and face name are really stored. The recorded name keeps its capitals, while GetFaceName
    // later answers in lower case.
    bool OpenFace(const std::string& faceName, int32_t width, int32_t height, int32_t weight, int32_t,
                  bool shadow) override
    {
        opened.push_back(faceName);
        return Font::OpenFace(faceName, width, height, weight, 0, shadow);
    }
    void ReleaseDeviceData() override { ++releases; }
    // Spoils both spacing values on purpose: if they are right after a reload, the manager must
    // have put them back.
    bool Recreate() override
    {
        ++recreates;
        lineSpace = -1; // a reload that forgets the spacing
        lineOffset = -1;
        return true;
    }
    void Flush() override { ++flushes; }

    std::vector<std::u16string> drawn;
    std::vector<math::Vec2> positions;
    std::vector<num::ColorARGB> colours;
    std::vector<std::string> opened;
    math::Vec2 measured{0.0f, 0.0f};
    int releases = 0;
    int recreates = 0;
    int flushes = 0;
};

class FontManagerTest : public ::testing::Test {
protected:
    // The manager, the script and the file system are singletons that outlive a test, so each is
    // reset first. The data root has to point at the temporary directory before a list is loaded,
    // and the manager needs its factory before the list creates fonts.
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        std::filesystem::create_directories(dir.File("fonts"));
        GameScript::ResetForTests();
        manager().ResetForTests();
        // The factory captures this fixture, so it must not be called once the fixture is gone.
        manager().SetFreetypeFactoryForTests([this](const std::string& name) {
            auto* font = new RecordingFont;
            // Counts every font made, even ones the manager later removes. The pointers are not
            // owned here and may outlast their fonts, so go through Named to reach a live one.
            made.push_back({name, font});
            return font;
        });
        fontlist::SetFontTarget(&manager());
    }
    void TearDown() override
    {
        // Detaches the font list from the manager before the manager is reset.
        fontlist::SetFontTarget(nullptr);
        manager().ResetForTests();
        GameScript::ResetForTests();
        vfs::VFS::ResetForTests();
    }
    static FontManager& manager() { return FontManager::GetInstance(); }
    // Follows aliases as GetFont does, and gives null both for an unknown name and for a font that
    // is not a RecordingFont.
    RecordingFont* Named(const std::string& name) { return dynamic_cast<RecordingFont*>(manager().GetFont(name)); }
    Font* AddFont(const std::string& name)
    {
        return manager().AddFreetypeFont(name, "face", 0, 20, false, false, 500, 0, 0);
    }
    // Overwrites the same file on each call and loads it by its path relative to the data root, so
    // a second call acts like a changed list or a switch of language.
    void ApplyList(const std::string& text, const std::string& language = "english")
    {
        testsupport::WriteText(dir.File("fonts/fonts.lua"), text);
        GameScript::ResetFonts("fonts/fonts.lua", language, "");
    }

    testsupport::TempDir dir;
    testsupport::ScopedLogCapture log;
    std::vector<std::pair<std::string, RecordingFont*>> made;
};

TEST_F(FontManagerTest, AliasesResolveOnFirstUseAndAgainAfterTheirTargetIsRemoved)
{
    // Null only says that the target is unknown so far; the alias is stored all the same, as the
    // lookup after adding "Big" shows.
    EXPECT_EQ(manager().AddAlias("Title", "Big"), nullptr);
    EXPECT_EQ(manager().GetFont("title"), nullptr); // the target does not exist yet

    Font* big = AddFont("Big");
    ASSERT_NE(big, nullptr);
    // Names are compared without regard to case: "Title", "title" and "TITLE" are one entry.
    EXPECT_EQ(manager().GetFont("TITLE"), big);
    // A name already there is returned and nothing is added.
    EXPECT_EQ(manager().AddAlias("Big", "Other"), big);
    EXPECT_EQ(manager().AddFreetypeFont("big", "another face", 0, 30, false, false, 500, 0, 0), big);
    // One alias and one font; the two repeated additions of "Big" left no entry behind.
    EXPECT_EQ(manager().GetCount(), 2u);

    manager().RemoveFont("Big");
    EXPECT_EQ(manager().GetFont("Title"), nullptr) << "no alias keeps a removed font";
    Font* again = AddFont("Big");
    EXPECT_EQ(manager().GetFont("Title"), again);

    // Empty names and faces make nothing; an alias circle answers null instead of looping.
    EXPECT_EQ(manager().AddFreetypeFont("", "face", 0, 20, false, false, 500, 0, 0), nullptr);
    EXPECT_EQ(manager().AddFreetypeFont("NoFace", "", 0, 20, false, false, 500, 0, 0), nullptr);
    manager().AddAlias("A", "B");
    manager().AddAlias("B", "A");
    EXPECT_EQ(manager().GetFont("A"), nullptr);
}

TEST_F(FontManagerTest, FontListBuildsFontsWithTheirKeys)
{
    ApplyList(R"(
FONTS = { english = {
  { Name = "Default", Face = "Sans", File = "SansFile", Height = 24, Hinting = 5, Highlight = { 0, 0, 1, 1 } },
  { Name = "Hinted", Face = "Sans", Hinting = 3, LineSpace = 7, LinePreOffset = 2, BaseLineYType = 1,
    Border = true, BorderColor = { 1, 0, 0, 1 }, BorderThickness = 2, Color = { 0, 1, 0, 1 },
    Highlights = { { 1, 0, 0, 1 }, { 0, 1, 0 } } },
  { Name = "Both", MapTo = "Default", Bitmap = "fonts/pixel.lua", Highlight = { 1, 1, 1, 1 } },
  { Name = "Negative", Face = "Sans", Hinting = -1 },
} }
)");
    RecordingFont* plain = Named("Default");
    ASSERT_NE(plain, nullptr);
    // Hinting is kept at 3 for "Hinted", while 5 here and -1 for "Negative" both end as 0.
    EXPECT_EQ(plain->hinting, 0) << "4 and more give 0";
    // Made on the file, then opened once, by face: a second open would read the face and build
    // its glyph texture again.
    EXPECT_EQ(plain->opened, (std::vector<std::string>{"Sans"}));
    EXPECT_EQ(plain->GetHeight(), 24);
    EXPECT_EQ(plain->lineSpace, 0) << "the language's";
    // The list gives red, green, blue, alpha as fractions and the font stores ARGB: { 0, 0, 1, 1 }
    // becomes FF 00 00 FF.
    EXPECT_EQ(plain->highlightColour, 0xFF0000FFu);
    // Nothing here calls SetDefaultFont; applying the list made the entry named "Default" the
    // default font.
    EXPECT_EQ(manager().GetDefaultFont(), plain);

    RecordingFont* hinted = Named("Hinted");
    ASSERT_NE(hinted, nullptr);
    EXPECT_EQ(hinted->hinting, 3);
    EXPECT_EQ(hinted->lineSpace, 7);
    EXPECT_EQ(hinted->lineOffset, 2);
    EXPECT_EQ(hinted->heightMethod, 1);
    EXPECT_TRUE(hinted->outline);
    EXPECT_EQ(hinted->outlineColour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(hinted->outlineWidth, 2.0f);
    EXPECT_FLOAT_EQ(hinted->colour.y, 1.0f);
    // "Hinted" sets only the plural "Highlights", which fills the colour list and leaves the
    // single highlight colour alone.
    EXPECT_EQ(hinted->highlightColour, 0xFFFFFF00u) << "the default highlight";
    // The second colour has just three numbers, and its missing alpha counts as 1, giving
    // 0xFF00FF00.
    EXPECT_EQ(hinted->highlightColours, (std::vector<num::ColorARGB>{0xFFFF0000u, 0xFF00FF00u}));
    EXPECT_EQ(Named("Negative")->hinting, 0);

    // "MapTo" beats "Bitmap": an alias, and its keys leave the target alone.
    const FontManager::FontEntry* both = manager().FindEntry("Both");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->aliasTarget, "Default");
    EXPECT_EQ(manager().GetFont("Both"), plain);
    // Had the alias passed its own "Highlight" on, this would now be 0xFFFFFFFF.
    EXPECT_EQ(plain->highlightColour, 0xFF0000FFu);
    EXPECT_FALSE(plain->IsBitmapFont());
}

TEST_F(FontManagerTest, ApplyingTheListAgainRemakesFontsAndReResolvesAliases)
{
    // Both languages use the same names with different faces, so the face tells which list a font
    // came from.
    const char* list = R"(
FONTS = {
  english = { { Name = "Default", Face = "Sans" }, { Name = "Body", MapTo = "Default" } },
  german = { { Name = "Default", Face = "Serif" }, { Name = "Body", MapTo = "Default" } },
}
)";
    ApplyList(list, "english");
    Font* first = manager().GetFont("Body");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFaceName(), "sans");
    manager().PrintfFont(first, {0.1f, 0.1f}, "%s", "queued before the switch");

    ApplyList(list, "german");
    Font* second = manager().GetFont("Body");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetFaceName(), "serif");
    EXPECT_EQ(manager().GetDefaultFont(), second);
    // One font for each application of the list; the "Body" alias makes none.
    EXPECT_EQ(made.size(), 2u);
    // The queued text lost its removed font and falls back to the default.
    ASSERT_EQ(manager().GetQueue().size(), 1u);
    EXPECT_EQ(manager().GetQueue()[0].font, nullptr);
}

TEST_F(FontManagerTest, LocalisationFontsAndTheLanguageLineSpace)
{
    struct RecordingHost : GameScript::Host {
        int32_t GetLineSpace(const std::string&) override { return 4; }
        int32_t GetHeightMethod(const std::string&) override { return 2; }
        int32_t CountKnownLanguages() override { return known; }
        int32_t known = 1;
    } host;
    GameScript::SetHost(&host);
    const char* list = R"(FONTS = { english = {
  { Name = "Loc", Face = "Sans", IsLocFont = true },
  { Name = "Spaced", Face = "Sans" },
  { Name = "Own", Face = "Sans", LineSpace = 9, BaseLineYType = 1 },
} })";
    ApplyList(list);
    EXPECT_EQ(manager().GetFont("Loc"), nullptr);
    // "Spaced" has no keys of its own and takes the host's 4 and 2, while "Own" keeps its 9 and 1.
    EXPECT_EQ(Named("Spaced")->lineSpace, 4);
    EXPECT_EQ(Named("Spaced")->heightMethod, 2);
    EXPECT_EQ(Named("Own")->lineSpace, 9);
    EXPECT_EQ(Named("Own")->heightMethod, 1);
    // With one known language the localisation font was left out; with two, the same list creates
    // it.
    host.known = 2;
    ApplyList(list);
    EXPECT_NE(manager().GetFont("Loc"), nullptr);
    // The host lives on this function's stack, so it must be detached before the function returns.
    // The checks above are EXPECT ones, which do not return early and skip this.
    GameScript::SetHost(nullptr);
}

TEST_F(FontManagerTest, ShaderDefinitionsTakeOneTwoOrFourFloats)
{
    script::StateHolder holder;
    testsupport::WriteText(dir.File("shader.lua"), R"(
Definition = { shaderpackage = "glow", one = 0.5, pair = { 1, 2 }, four = { 1, 2, 3, 4 }, single = { 7 },
               three = { 1, 2, 3 }, five = { 1, 2, 3, 4, 5 }, word = "x", mixed = { 1, "2" } }
)");
    ASSERT_TRUE(holder.Load("shader.lua"));
    std::string package;
    std::vector<ShaderParam> parameters;
    // Refused parameters do not make the whole definition fail: the call still answers true and
    // delivers the valid ones.
    ASSERT_TRUE(FontManager::ReadShaderDefinition("Title", holder.GetTable("Definition"), package, parameters));
    EXPECT_EQ(package, "glow");

    struct Case {
        const char* name;
        int32_t type; // -1: refused
        float last;
    };
    const Case cases[] = {
        {"one", ShaderParam::kFloat, 0.5f},   {"pair", ShaderParam::kFloat2, 2.0f},
        {"four", ShaderParam::kFloat4, 4.0f}, {"single", ShaderParam::kFloat, 7.0f},
        {"three", -1, 0.0f},                  {"five", -1, 0.0f},
        {"word", -1, 0.0f},                   {"mixed", -1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShaderParam* found = nullptr;
        for (const ShaderParam& p : parameters) {
            if (p.name == c.name) found = &p;
        }
        const std::string message =
            std::string("Parameter in definition for Title.") + c.name + " is invalid (must be float or array of floats)";
        if (c.type < 0) {
            EXPECT_EQ(found, nullptr);
            EXPECT_TRUE(log.Contains(message));
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->type, c.type);
        // Compares the last component, which shows that the whole array was read. The index relies
        // on kFloat2 and kFloat4 having the values 2 and 4, so "pair" looks at values[1] and
        // "four" at values[3].
        EXPECT_FLOAT_EQ(found->values[c.type == ShaderParam::kFloat ? 0 : c.type - 1], c.last);
        EXPECT_FALSE(log.Contains(message));
    }
    // An object without a table is the case where the whole definition is refused.
    EXPECT_FALSE(FontManager::ReadShaderDefinition("Title", script::LuaObject(), package, parameters));
}

TEST_F(FontManagerTest, DeviceLossReleasesAndReloadsRealFontsOnce)
{
    Font* a = AddFont("A");
    Font* b = AddFont("B");
    manager().AddAlias("AliasOfA", "A");
    ASSERT_EQ(manager().GetFont("AliasOfA"), a);
    // These values are set on the live font, not in a list, so the reload has to carry them over
    // from the font itself.
    a->lineSpace = 5;
    a->lineOffset = 3;

    manager().ReleaseFonts();
    EXPECT_EQ(Named("A")->releases, 1) << "not again through its alias";
    EXPECT_EQ(Named("B")->releases, 1);

    manager().ReloadFonts();
    EXPECT_EQ(Named("A")->recreates, 0) << "nothing is reloaded without a default font";
    manager().SetDefaultFont(b);
    manager().ReloadFonts();
    // One and not two, because the earlier ReloadFonts without a default font did nothing.
    EXPECT_EQ(Named("A")->recreates, 1);
    EXPECT_EQ(Named("B")->recreates, 1);
    EXPECT_EQ(a->lineSpace, 5);
    EXPECT_EQ(a->lineOffset, 3);
}

TEST_F(FontManagerTest, RenderCacheDrawsQueuedTextsWithTheDefaultFontOrAStandIn)
{
    manager().Printf({0.1f, 0.2f}, "%d", 1);
    manager().RenderCache();
    EXPECT_TRUE(log.Contains("Invalid default font!"));
    EXPECT_TRUE(log.Contains("No valid fonts!!"));
    // The queue is emptied even though no font could draw the text, so texts do not pile up.
    EXPECT_TRUE(manager().GetQueue().empty());

    AddFont("Other");
    AddFont("SmallFont");
    // The first half already logged both messages; without clearing, the EXPECT_FALSE below would
    // fail.
    log.Clear();
    manager().currentColour = 0xFF112233u;
    // The "%s%n" comes in as an argument and must be drawn as it stands. Formatting the finished
    // text a second time would read it as conversions.
    manager().Printf({0.1f, 0.2f}, "score %d of %s", 7, "%s%n");
    manager().PrintfColor({0.3f, 0.4f}, 0xFF00FF00u, "plain");
    manager().RenderCache();
    EXPECT_TRUE(log.Contains("Invalid default font!"));
    EXPECT_FALSE(log.Contains("No valid fonts!!"));
    RecordingFont* small = Named("SmallFont");
    // "SmallFont" is chosen over "Other", although "Other" was added first, and it stays as the
    // default font afterwards.
    EXPECT_EQ(manager().GetDefaultFont(), small);
    EXPECT_EQ(small->drawn, (std::vector<std::u16string>{u"score 7 of %s%n", u"plain"}));
    // Printf uses currentColour, PrintfColor the colour it is given.
    EXPECT_EQ(small->colours, (std::vector<num::ColorARGB>{0xFF112233u, 0xFF00FF00u}));
    // Two texts in the same font share one flush.
    EXPECT_EQ(small->flushes, 1);
    // Drawing the queue sets the current colour back to opaque white, so a caller must set it
    // again for the next round.
    EXPECT_EQ(manager().currentColour, 0xFFFFFFFFu);
    EXPECT_TRUE(Named("Other")->drawn.empty());

    // Longer texts are cut to the buffer.
    const std::string longText(5000, 'x');
    manager().Printf({0.0f, 0.0f}, "%s", longText.c_str());
    ASSERT_EQ(manager().GetQueue().size(), 1u);
    // The limit is one below the buffer size, which leaves room for the closing zero; 5000
    // characters are meant to exceed it.
    EXPECT_EQ(manager().GetQueue()[0].text.size(), FontManager::kFormatBuffer - 1);
}

TEST_F(FontManagerTest, CentredTextsAreMovedByHalfTheirMeasuredSize)
{
    AddFont("Default");
    // PrintfCentered takes no font, so a default must be in place for it to measure with.
    manager().SetDefaultFont(manager().GetFont("Default"));
    Named("Default")->measured = {0.2f, 0.05f};
    manager().PrintfCentered({0.5f, 0.5f}, "centred");
    ASSERT_EQ(manager().GetQueue().size(), 1u);
    // Half the measured size is taken off each coordinate: 0.5 - 0.2 / 2 = 0.4 across and 0.5 -
    // 0.05 / 2 = 0.475 down.
    EXPECT_FLOAT_EQ(manager().GetQueue()[0].position.x, 0.4f);
    EXPECT_FLOAT_EQ(manager().GetQueue()[0].position.y, 0.475f);
}

TEST_F(FontManagerTest, BitmapFontsAreKeptEvenWhenTheirDescriptionDoesNotLoad)
{
    // The file does not exist, yet a font comes back and holds the name; a caller cannot tell a
    // failed load from the pointer, only from the log.
    Font* font = manager().AddBitmapFont("Digits", "fonts/missing.lua");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsBitmapFont());
    EXPECT_TRUE(log.Contains("Unable to load font file fonts/missing.lua!"));
    // The name is already taken, whatever its case, so the first font is returned and the new path
    // does not replace its description.
    EXPECT_EQ(manager().AddBitmapFont("digits", "fonts/other.lua"), font);
}

} // namespace
