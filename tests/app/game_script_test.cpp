// The language and font set-up and the output switches, over the application's recording
// services, a recording host for the services that do not exist yet, and font lists written
// into a temporary data folder.
#include "app/game_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "app/font_list.h"
#include "app_test_fakes.h"
#include "core/archive.h"
#include "core/string_utils.h"

using namespace apptest;

namespace {

// The logger's hook is a plain function pointer, so the captured text has to live outside the
// fixture. It grows until a test clears it.
std::string g_gameScriptLog;
void CaptureGameScriptLog(const char* text) { g_gameScriptLog += text; }

// The language files asked for, in order: each failed read logs its path; the last one read
// is the current file, holding its text.
std::vector<std::string> AskedScriptLanguageFiles()
{
    // A missing german file logs "Unable to load Language file localization/german.bin!", and the
    // text between the marker and the '!' gives localization/german.bin. Failed files come first
    // and a loaded one is added last, so the order is right only if nothing is tried after a
    // success.
    std::vector<std::string> asked;
    const std::string marker = "Unable to load Language file ";
    for (size_t at = g_gameScriptLog.find(marker); at != std::string::npos; at = g_gameScriptLog.find(marker, at + 1)) {
        const size_t start = at + marker.size();
        asked.push_back(g_gameScriptLog.substr(start, g_gameScriptLog.find('!', start) - start));
    }
    const lang::StrMan& table = lang::StrMan::GetInstance();
    // The language files written by the tests carry a FILE text, so an empty lookup means that no
    // file is loaded at present.
    if (!table.Lookup("FILE").empty()) asked.push_back(table.GetCurrentFile());
    return asked;
}

// Questions are answered from the public fields, which a test may change before a call.
// Notifications go through Record into the list that Called and CallsWith search.
class RecordingHost : public GameScript::Host {
public:
    std::string GetBaseLanguage(const std::string& language) override
    {
        // A language without an entry is its own base, so a test enters just the exceptions, such
        // as pt_br for portuguese.
        auto it = bases.find(language);
        return it == bases.end() ? language : it->second;
    }
    bool IsEastAsia(const std::string& language) override { return language == "japanese"; }
    int32_t GetCharSet(const std::string& base) override { return base == "russian" ? 204 : 0; }
    int32_t GetHeightMethod(const std::string&) override { return heightMethod; }
    int32_t GetLineSpace(const std::string&) override { return lineSpace; }
    int32_t CountKnownLanguages() override { return knownLanguages; }
    void RefreshTexts() override { Record("host.RefreshTexts"); }
    void SetUILanguage(const std::string& language) override { Record("host.SetUILanguage(" + language + ")"); }
    void ReloadImages() override { Record("host.ReloadImages"); }
    void SetEastAsian(bool on) override { Record(std::string("host.SetEastAsian(") + (on ? "1" : "0") + ")"); }
    // Through this call a test can look into a running font build: it comes for the font list and
    // for font files, and the archive policy in force at that moment is noted. The path is left
    // unchanged.
    void RedirectFilePath(std::string& path) override
    {
        // Stands for any allocation that fails while the fonts build.
        if (!exhaustedBy.empty() && path == exhaustedBy) throw std::bad_alloc();
        // The three lists grow together, so one index gives a path and the policy that went with
        // it. A path that throws is not recorded.
        redirected.push_back(path);
        cacheLimits.push_back(vfs::Archive::CacheLimit);
        copyOnGet.push_back(vfs::Archive::CopyOnGet);
    }
    void RefreshLocalizedTexts() override { Record("host.RefreshLocalizedTexts"); }
    void ApplyLanguage() override { Record("host.ApplyLanguage"); }
    void FreeSoundSetSamples() override { Record("host.FreeSoundSetSamples"); }
    void RefreshEffectFonts() override { Record("host.RefreshEffectFonts"); }

    std::map<std::string, std::string> bases;
    // Used as the baseLineYType of a font whose description sets none.
    int32_t heightMethod = 2;
    int32_t lineSpace = 3;
    // Two is the smallest count at which fonts marked IsLocFont are built.
    int32_t knownLanguages = 2;
    // The path at which the build runs out of memory; empty switches this off.
    std::string exhaustedBy;
    std::vector<std::string> redirected;
    std::vector<uint32_t> cacheLimits;
    std::vector<bool> copyOnGet;
};

// The font set-up's calls: the descriptions it applied by name, what it removed, and the face of
// "Default" when the set-up ended.
class RecordingFonts : public fontlist::FontTarget {
public:
    void Begin() override { ++begins; }
    void RemoveFont(const std::string& name) override
    {
        // The name is noted even if no such font exists, so the list shows the order of the
        // requests and not what was really there.
        removed.push_back(name);
        fonts.erase(name);
    }
    void Apply(const fontlist::FontDescription& d, const fontlist::LanguageFonts& l) override
    {
        // A second description of the same name replaces the first.
        fonts[d.name] = d;
        language = l;
        // Shader tables live only as long as the set-up's script state.
        shaders[d.name] = {d.fillShader.IsTable(), d.outlineShader.IsTable()};
    }
    void End() override
    {
        // The face is taken at this moment, so a "Default" applied after End would not count. It
        // is empty if there is no such font by then.
        auto it = fonts.find("Default");
        defaultFace = it == fonts.end() ? std::string() : it->second.face;
    }
    // A font made before the set-up ran.
    void Add(const std::string& name, const std::string& face)
    {
        // Enters the font directly, without Begin, so begins does not change and the old font can
        // be told by its face.
        fontlist::FontDescription d;
        d.name = name;
        d.face = face;
        fonts[name] = d;
    }
    // Gives null for an unknown name. The pointer leads into the map and holds until that font is
    // erased or the map is replaced; adding other fonts does not disturb it.
    const fontlist::FontDescription* Named(const std::string& name) const
    {
        auto it = fonts.find(name);
        return it == fonts.end() ? nullptr : &it->second;
    }

    std::map<std::string, fontlist::FontDescription> fonts;
    std::vector<std::string> removed;
    std::map<std::string, std::pair<bool, bool>> shaders; // fill, outline
    fontlist::LanguageFonts language;
    std::string defaultFace;
    // Counts the set-ups that got as far as changing fonts; 0 shows that a list was given up
    // before a font was touched.
    int begins = 0;
};

// Each language set names its own default font by a face of its own.
const char* const kFontList = R"(
FONTS = {
  default = { { Name = "Default", Face = "Default Face" } },
  english = { { Name = "Default", Face = "English Face" } },
  english_small = { { Name = "Default", Face = "Small Face" } },
  french = { { Name = "Default", Face = "French Face" } },
  portuguese = { { Name = "Default", Face = "Portuguese Face" } },
  german = { MapTo = "latin" },
  latin = { { Name = "Default", Face = "Latin Face" } },
  polish = { MapTo = "nowhere" },
}
)";

// Static parts of the program are pointed at the host and fonts members here, so SetUp brings
// those parts into a known state first and TearDown resets them before the members die.
class GameScriptTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        util::Logger& log = util::Logger::GetInstance();
        // A level without kToMessageHook would be missing from g_gameScriptLog, and checks for its
        // messages would fail.
        for (int l = 0; l < util::Logger::kLevelCount; ++l)
            log.SetLevelFlags(l, util::Logger::kToFile | util::Logger::kToMessageHook);
        log.messageHook = &CaptureGameScriptLog;
        log.Init(dir.File("zel.log"), false);
        // Cleared after Init, so a test starts with an empty text whatever setting up the log
        // wrote.
        g_gameScriptLog.clear();
        GameScript::ResetForTests();
        GameScript::SetHost(&host);
        fontlist::SetFontTarget(&fonts);
        vfs::Archive::ResetPolicyForTests();
    }
    void TearDown() override
    {
        GameScript::ResetForTests();
        // The target is a member of this fixture, so the static pointer to it has to go before the
        // fixture does.
        fontlist::SetFontTarget(nullptr);
        vfs::Archive::ResetPolicyForTests();
        AppFixture::TearDown();
    }
    void WriteFonts(const std::string& text)
    {
        // A folder that is already there is accepted, so a test can write a new list several
        // times.
        std::filesystem::create_directories(dir.File("fonts"));
        testsupport::WriteText(dir.File("fonts/fonts.lua"), text);
    }
    const fontlist::FontDescription* FontNamed(const std::string& name) const { return fonts.Named(name); }

    RecordingHost host;
    RecordingFonts fonts;
};

TEST_F(GameScriptTest, FontSetIsChosenByLanguageSuffixBaseLanguageAndMapTo)
{
    WriteFonts(kFontList);
    host.bases["pt_br"] = "portuguese";

    struct Case {
        const char* language;
        const char* suffix;
        const char* face; // empty: no set fits and the fonts stay as they were
        const char* error;
    };
    // english with _small finds english_small, but there is no french_small, so french is used.
    // pt_br has no set of its own and takes that of its base language, portuguese. german leads to
    // latin through MapTo, and an empty language takes default. klingon has no set at all. polish
    // maps to a set that does not exist, so the error names the target, nowhere, and not polish.
    const Case cases[] = {
        {"english", "", "English Face", ""},
        {"english", "_small", "Small Face", ""},
        {"french", "_small", "French Face", ""},
        {"pt_br", "", "Portuguese Face", ""},
        {"german", "", "Latin Face", ""},
        {"", "", "Default Face", ""},
        {"klingon", "", "", "No active language klingon!"},
        {"polish", "", "", "No active language nowhere!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + c.suffix);
        // SetFontTarget was given the address of fonts; assigning a new value keeps that address,
        // so the registration stays valid.
        fonts = RecordingFonts();
        fonts.Add("Default", "Before");
        g_gameScriptLog.clear();
        GameScript::ResetFonts("fonts/fonts.lua", c.language, c.suffix);
        ASSERT_NE(FontNamed("Default"), nullptr);
        if (*c.face) {
            EXPECT_EQ(FontNamed("Default")->face, c.face);
            // The new face must be in place when End runs, not just after the whole call has
            // returned.
            EXPECT_EQ(fonts.defaultFace, c.face);
        } else {
            // Without a Begin the set was looked up, and found missing, before a font was removed.
            EXPECT_EQ(fonts.begins, 0);
            EXPECT_EQ(FontNamed("Default")->face, "Before");
            EXPECT_NE(g_gameScriptLog.find(std::string("Unable to load font data fonts/fonts.lua. ") + c.error),
                      std::string::npos)
                << g_gameScriptLog;
        }
    }
}

TEST_F(GameScriptTest, DemoFontListBuildsEveryLanguage)
{
    // From here the list comes from the data folder in the source tree, not from the temporary
    // folder.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    for (const char* language : {"english", "german", ""}) {
        SCOPED_TRACE(language);
        fonts = RecordingFonts();
        g_gameScriptLog.clear();
        GameScript::ResetFonts("fonts/fonts.lua", language, "");
        EXPECT_EQ(g_gameScriptLog.find("[MSG_ERROR]"), std::string::npos) << g_gameScriptLog;
        for (const char* name : {"Default", "SmallFont", "TinyFont", "gamefont", "Title", "Score", "verdana"}) {
            EXPECT_NE(FontNamed(name), nullptr) << name;
        }
        EXPECT_FALSE(fonts.defaultFace.empty());
        ASSERT_NE(FontNamed("verdana"), nullptr);
        EXPECT_EQ(FontNamed("verdana")->mapTo, "Default");
        ASSERT_NE(FontNamed("Score"), nullptr);
        EXPECT_FALSE(FontNamed("Score")->bitmap.empty());
        ASSERT_NE(FontNamed("Title"), nullptr);
        EXPECT_EQ(fonts.shaders["Title"], std::make_pair(true, true));
        // Every face the list names is shipped under that base name (copied at build time).
        for (const auto& [name, d] : fonts.fonts) {
            // A mapped font or a bitmap font needs no face file, so it is left out.
            if (!d.mapTo.empty() || !d.bitmap.empty()) continue;
            // A description without File takes its lower-cased face as the file, so both names
            // must be one of the three.
            for (const std::string& file : {d.file, num::ToLowerCopy(d.face)}) {
                EXPECT_TRUE(file == "dejavusans" || file == "dejavusans-bold" || file == "dejavusansmono")
                    << name << " " << file;
            }
        }
    }
}

TEST_F(GameScriptTest, DescriptionsBuildFontsWithTheirDefaults)
{
    // Plain gives little more than a name and a face, to bring out the defaults. Styled sets most
    // fields itself, Pixel uses a bitmap, Title maps to another font, and the last description
    // lacks a name.
    WriteFonts(R"(
FONTS = { english = {
  { Name = "Plain", Face = "Serif Face", Hinting = 7 },
  { Name = "Styled", Face = "Sans", File = "Fonts/Sans.TTF", Width = 9, Height = 30, Weight = 700,
    HasDropShadow = true, Hinting = 3, BaseLineYType = 1, Border = true, BorderColor = { 1, 0, 0, 1 },
    BorderThickness = 2.5, Color = { 0, 1, 0, 1 }, LineSpace = 11, LinePreOffset = 4,
    Highlight = { 0, 0, 1, 1 }, Highlights = { { 1, 0, 0, 1 }, "not a colour" },
    FillShader = { Name = "glow" }, OutlineShader = { Name = "edge" } },
  { Name = "Pixel", Bitmap = "fonts/pixel.txt", LineSpace = 5, LinePreOffset = 2 },
  { Name = "Title", MapTo = "Styled", Highlight = { 1, 1, 1, 0 } },
  { Face = "No Name" },
} }
)");
    GameScript::ResetFonts("fonts/fonts.lua", "english", "");

    // The language's settings go with every description.
    EXPECT_EQ(fonts.language.charSet, 0);
    EXPECT_EQ(fonts.language.heightMethod, 2);
    EXPECT_EQ(fonts.language.lineSpace, 3);

    const fontlist::FontDescription* plain = FontNamed("Plain");
    ASSERT_NE(plain, nullptr);
    // The list asks for 7 and gets 0, whereas the 3 of Styled further down is kept.
    EXPECT_EQ(plain->hinting, 0);
    // Height 20, weight 500 and width 0 are what a description gets when it leaves these fields
    // out.
    EXPECT_EQ(plain->height, 20);
    EXPECT_EQ(plain->weight, 500);
    EXPECT_EQ(plain->width, 0);
    EXPECT_EQ(plain->file, "serif face"); // the face, lower-cased
    // This flag tells a missing LineSpace from one that was set, as Styled does with 11.
    EXPECT_FALSE(plain->hasLineSpace);
    EXPECT_EQ(plain->baseLineYType, 2); // the language's height method
    EXPECT_EQ(plain->highlight.z, 0.0f);
    EXPECT_TRUE(plain->highlights.empty());
    EXPECT_EQ(plain->borderThickness, 1.0f);
    EXPECT_EQ(fonts.shaders["Plain"], std::make_pair(false, false));

    const fontlist::FontDescription* styled = FontNamed("Styled");
    ASSERT_NE(styled, nullptr);
    // A given File is lower-cased in folder, name and extension alike, while Face keeps its
    // capitals.
    EXPECT_EQ(styled->file, "fonts/sans.ttf");
    EXPECT_EQ(styled->face, "Sans");
    EXPECT_EQ(styled->width, 9);
    EXPECT_EQ(styled->height, 30);
    EXPECT_EQ(styled->weight, 700);
    EXPECT_TRUE(styled->hasDropShadow);
    EXPECT_EQ(styled->hinting, 3);
    EXPECT_EQ(styled->baseLineYType, 1);
    EXPECT_TRUE(styled->border);
    EXPECT_FLOAT_EQ(styled->borderColor.x, 1.0f);
    EXPECT_FLOAT_EQ(styled->borderThickness, 2.5f);
    EXPECT_FLOAT_EQ(styled->color.y, 1.0f);
    EXPECT_TRUE(styled->hasLineSpace);
    EXPECT_EQ(styled->lineSpace, 11);
    EXPECT_EQ(styled->linePreOffset, 4);
    // The entry that is not a colour still takes its place, so it counts towards the two.
    ASSERT_EQ(styled->highlights.size(), 2u);
    EXPECT_FLOAT_EQ(styled->highlights[0].y, 0.0f);
    EXPECT_FLOAT_EQ(styled->highlights[1].y, 1.0f); // not a colour: every value 1
    EXPECT_EQ(fonts.shaders["Styled"], std::make_pair(true, true));

    const fontlist::FontDescription* pixel = FontNamed("Pixel");
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(pixel->bitmap, "fonts/pixel.txt");
    EXPECT_EQ(pixel->lineSpace, 5);
    EXPECT_EQ(pixel->linePreOffset, 2);

    const fontlist::FontDescription* title = FontNamed("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->mapTo, "Styled");

    // The description without a name is logged, and it does not appear among the removed names
    // below.
    EXPECT_NE(g_gameScriptLog.find("has no name"), std::string::npos);
    EXPECT_TRUE(fonts.defaultFace.empty()); // the list has no "Default"
    // Every named description is removed first, in list order.
    EXPECT_EQ(fonts.removed, (std::vector<std::string>{"Plain", "Styled", "Pixel", "Title"}));
    // CallsWith picks these two out of the recorded calls: the localized texts are refreshed once,
    // and after them the effect fonts once.
    EXPECT_EQ(CallsWith({"host.RefreshLocalizedTexts", "host.RefreshEffectFonts"}),
              (std::vector<std::string>{"host.RefreshLocalizedTexts", "host.RefreshEffectFonts"}));
}

TEST_F(GameScriptTest, LocalisationFontsNeedMoreThanOneLanguageButAreAlwaysRemoved)
{
    WriteFonts(R"(FONTS = { english = { { Name = "Asian", Face = "Asian Face", IsLocFont = true } } })");
    for (int32_t known : {0, 1, 2}) {
        SCOPED_TRACE(known);
        host.knownLanguages = known;
        // Put in again in each pass, so there is something to remove and the face "Old" would give
        // away a removal that did not happen.
        fonts.Add("Asian", "Old");
        GameScript::ResetFonts("fonts/fonts.lua", "english", "");
        const fontlist::FontDescription* font = FontNamed("Asian");
        // With 0 or 1 known languages the old font goes and nothing replaces it; with 2 it is
        // built anew.
        if (known > 1) {
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(font->face, "Asian Face");
        } else {
            EXPECT_EQ(font, nullptr);
        }
    }
}

TEST_F(GameScriptTest, BrokenFontListsLeaveTheFontsAndTheArchivePolicyAsTheyWere)
{
    // The policy is set to recognisable values before the lists run, so a policy that is not put
    // back after a failure shows up.
    vfs::Archive::KeepCached = false;
    vfs::Archive::CacheLimit = 77;
    vfs::Archive::CopyOnGet = true;
    fonts.Add("Default", "Before");

    struct Case {
        const char* label;
        const char* text; // null: no file
        const char* error;
    };
    const Case cases[] = {
        {"missing file", nullptr, "Unable to load font data fonts/fonts.lua!"},
        {"syntax error", "FONTS = {", "Unable to load font data fonts/fonts.lua!"},
        {"no FONTS", "FONT = {}", "Unable to load font data fonts/fonts.lua. No active FONTS object!"},
        {"FONTS of another kind", "FONTS = 'english'", "No active FONTS object!"},
        {"set of another kind", "FONTS = { english = 4 }", "No active language english!"},
    };
    // Neither the fonts nor the policy is set up again between the cases, so a change made by one
    // case would also show in those after it.
    for (const Case& c : cases) {
        // Without this, a row that writes no file could read the list of an earlier row.
        std::filesystem::remove_all(dir.File("fonts"));
        if (c.text) WriteFonts(c.text);
        g_gameScriptLog.clear();
        GameScript::ResetFonts("fonts/fonts.lua", "english", "");
        EXPECT_NE(g_gameScriptLog.find(c.error), std::string::npos) << c.label << "\n" << g_gameScriptLog;
        ASSERT_NE(FontNamed("Default"), nullptr) << c.label;
        EXPECT_EQ(FontNamed("Default")->face, "Before") << c.label;
        EXPECT_EQ(fonts.begins, 0) << c.label;
        EXPECT_FALSE(vfs::Archive::KeepCached) << c.label;
        EXPECT_EQ(vfs::Archive::CacheLimit, 77u) << c.label;
        EXPECT_TRUE(vfs::Archive::CopyOnGet) << c.label;
    }

    // While the fonts build, pack entries stay cached and are handed out without a copy.
    host.redirected.clear();
    WriteFonts(R"(FONTS = { english = { { Name = "Default", Face = "F" } } })");
    GameScript::ResetFonts("fonts/fonts.lua", "english", "");
    // The list itself is asked for first. The second path is the face "F" in lower case, which
    // stands in for the File the description leaves out.
    ASSERT_EQ(host.redirected, (std::vector<std::string>{"fonts/fonts.lua", "f"}));
    // back() is the sample taken for "f", in the middle of the build: 30 * 1024 * 1024 = 31457280
    // in place of the 77 set above.
    EXPECT_EQ(host.cacheLimits.back(), 31457280u);
    EXPECT_FALSE(host.copyOnGet.back());
    // Once the build is over the caller's limit is back.
    EXPECT_EQ(vfs::Archive::CacheLimit, 77u);
}

TEST_F(GameScriptTest, FontListsAreReadByTheirRealEntriesAndWhole)
{
    // A 321-byte set whose # may answer 536870912, with highlights of the same shape.
    std::string sparse = "{[1]=0,[2]=0";
    // k doubles from 4 to 536870912, which adds 28 keys. Key 3 stays missing, so the unbroken run
    // from 1 ends at 2. In Lua, # may answer with any key that has nothing right behind it, and in
    // this table that is true of 2 and of each key added here.
    for (long long k = 4; k <= 536870912; k *= 2) sparse += ",[" + std::to_string(k) + "]=0";
    sparse += "}";
    // The constructor text is pasted twice to get two separate tables, one for the descriptions
    // and one for the colours.
    WriteFonts("local s = " + sparse + R"(
local h = )" + sparse + R"(
s[1] = { Name = "A", Face = "F", Highlights = h }
s[2] = { Name = "B", Face = "F" }
s[4] = { Name = "C", Face = "F" }
h[1] = { 1, 0, 0, 1 }
h[2] = { 0, 1, 0, 1 }
FONTS = { english = s }
)");
    GameScript::ResetFonts("fonts/fonts.lua", "english", "");
    ASSERT_NE(FontNamed("A"), nullptr);
    // h[1] and h[2] are read; h[4] and those after it lie past the gap at 3.
    EXPECT_EQ(FontNamed("A")->highlights.size(), 2u);
    EXPECT_NE(FontNamed("B"), nullptr);
    // C sits at 4, past the same gap, even though the table's # may reach beyond it.
    EXPECT_EQ(FontNamed("C"), nullptr);

    // Long lists are read whole: 300 descriptions of 100 colours each.
    fonts.fonts.clear();
    WriteFonts(R"(local h = {} for i = 1, 100 do h[i] = { 1, 1, 1, 1 } end
local s = {} for i = 1, 300 do s[i] = { Name = "F" .. i, Face = "F", Highlights = h } end
FONTS = { english = s }
)");
    g_gameScriptLog.clear();
    GameScript::ResetFonts("fonts/fonts.lua", "english", "");
    // The last font and its full number of colours show that neither list was shortened.
    ASSERT_NE(FontNamed("F300"), nullptr);
    EXPECT_EQ(FontNamed("F300")->highlights.size(), 100u);
    EXPECT_EQ(g_gameScriptLog.find("cut at"), std::string::npos) << g_gameScriptLog;
}

TEST_F(GameScriptTest, SkippedFontEntriesAndBigGlyphsAreLogged)
{
    // Entry 2 is skipped but does not end the list, since B and E after it are built. The missing
    // entry 5 does end it, so C at 6 and D at 9 are dropped, with a line in the log for each.
    WriteFonts(R"(local s = {}
s[1] = { Name = "A", Face = "F", Height = 1024, Width = 1024 }
s[2] = "not a font"
s[3] = { Name = "B", Face = "F", Height = 1025 }
s[4] = { Name = "E", Face = "F", Height = 200 }
s[6] = { Name = "C", Face = "F" }
s[9] = { Name = "D", Face = "F" }
FONTS = { english = s }
)");
    g_gameScriptLog.clear();
    GameScript::ResetFonts("fonts/fonts.lua", "english", "");
    ASSERT_NE(FontNamed("A"), nullptr);
    ASSERT_NE(FontNamed("B"), nullptr);
    ASSERT_NE(FontNamed("E"), nullptr);
    // 1024 is still allowed, so A keeps its size without a message, while B's 1025 is cut to 1024.
    EXPECT_EQ(FontNamed("A")->height, 1024);
    EXPECT_EQ(FontNamed("B")->height, 1024);
    EXPECT_EQ(FontNamed("E")->height, 200) << "a large title font is kept";
    EXPECT_EQ(FontNamed("C"), nullptr);
    EXPECT_EQ(FontNamed("D"), nullptr);
    // A row with logged false demands that the line is absent. The size is written width first: B
    // sets no Width, hence 0 x 1025.
    const struct {
        const char* line;
        bool logged;
    } cases[] = {
        {"FONTS.english in fonts/fonts.lua: entry 2 is not a table and is skipped", true},
        {"FONTS.english in fonts/fonts.lua: entry 6 lies past a gap and is skipped", true},
        {"FONTS.english in fonts/fonts.lua: entry 9 lies past a gap and is skipped", true},
        {"Font B in fonts/fonts.lua: glyph size 0 x 1025 cut to at most 1024", true},
        {"Font A in fonts/fonts.lua: glyph size", false},
    };
    for (const auto& c : cases) EXPECT_EQ(g_gameScriptLog.find(c.line) != std::string::npos, c.logged) << c.line;
}

TEST_F(GameScriptTest, RunningOutOfMemoryEndsTheFontBuildOnly)
{
    vfs::Archive::CacheLimit = 77;
    WriteFonts(R"(FONTS = { english = { { Name = "A", Face = "ok" }, { Name = "B", Face = "huge" } } })");
    // The host throws when asked for "huge", the file name taken from B's face, by which time A
    // has been built.
    host.exhaustedBy = "huge";
    GameScript::ResetFonts("fonts/fonts.lua", "english", "");
    EXPECT_NE(g_gameScriptLog.find("Unable to load font data fonts/fonts.lua. Out of memory!"), std::string::npos) << g_gameScriptLog;
    // A font finished before the memory ran out stays in place.
    EXPECT_NE(FontNamed("A"), nullptr);
    // The limit is restored even though an exception ended the build.
    EXPECT_EQ(vfs::Archive::CacheLimit, 77u);
}

TEST_F(GameScriptTest, LanguageFilesComeFromTheApplicationOrThePathGiven)
{
    MakeApp();
    WriteLanguageFiles({"localization/french.bin", "lang/special.bin"});
    struct Case {
        const char* name;
        const char* path; // empty: nothing is loaded
        bool loads;
    };
    // A bare name such as french becomes localization/french.bin, while a name ending in .bin is
    // used as the path it is. Names containing .. are turned down before a file is tried, even
    // localization/../localization/french.bin, which would lead to an existing file. A space or an
    // empty name is turned down too. other.bin and german are tried and fail because the files do
    // not exist.
    const Case cases[] = {
        {"french", "localization/french.bin", true},
        {"lang/special.bin", "lang/special.bin", true},
        {"other.bin", "other.bin", false},
        {"../localization/french.bin", "", false},
        {"localization/../localization/french.bin", "", false},
        {"german", "localization/german.bin", false},
        {"bad name", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_gameScriptLog.clear();
        Calls().clear();
        // Otherwise a file loaded in an earlier case would still answer the FILE lookup and be
        // counted as asked for.
        lang::StrMan::GetInstance().Clear();
        EXPECT_EQ(GameScript::LoadLanguageFile(c.name), c.loads);
        if (*c.path) EXPECT_EQ(AskedScriptLanguageFiles(), std::vector<std::string>{c.path});
        else EXPECT_TRUE(AskedScriptLanguageFiles().empty());
        // The host hears of a new language only after a load that worked.
        EXPECT_EQ(Called("host.RefreshTexts"), c.loads);
        EXPECT_EQ(Called("host.ApplyLanguage"), c.loads);
    }
}

TEST_F(GameScriptTest, SetupLanguageFallsBackToTheDefaultAndBuildsItsFonts)
{
    WriteFonts(kFontList);
    TestApp& application = MakeApp();
    // No german file is written, which is what sends that request to the default.
    WriteLanguageFiles({"localization/english.bin", "localization/french.bin", "localization/japanese.bin"});
    application.LoadConfig("config.ini");
    ASSERT_NE(application.GetGameRMS(), nullptr);

    struct Case {
        const char* requested;
        const char* language;
        // Expected where a load was tried and failed, not where the name itself was turned down.
        bool warned;
        bool eastAsian;
        const char* face;
    };
    // French is lower-cased and found. german is a usable name without a file, so the failed load
    // is logged before english takes over. The last two names are not usable as a language, so
    // english is taken without a load being tried for them. In the japanese row the empty face
    // goes unused.
    const Case cases[] = {
        {"French", "french", false, false, "French Face"},
        {"japanese", "japanese", false, true, ""},
        {"german", "english", true, false, "English Face"},
        {"../../etc/passwd", "english", false, false, "English Face"},
        {"english')os.exit()--", "english", false, false, "English Face"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        g_gameScriptLog.clear();
        Calls().clear();
        GameScript::SetupLanguage(c.requested, "");
        // The store must hold the language really in use, not the one requested.
        EXPECT_EQ(std::string(application.GetGameRMS()->GetLanguage()), c.language);
        EXPECT_TRUE(Called(std::string("host.SetUILanguage(") + c.language + ")"));
        EXPECT_TRUE(Called(std::string("host.SetEastAsian(") + (c.eastAsian ? "1" : "0") + ")"));
        EXPECT_EQ(g_gameScriptLog.find("Could not load language") != std::string::npos, c.warned);
        // Compared in lower case, so French turning into french does not count as a fallback.
        if (std::string(c.language) != num::ToLowerCopy(c.requested)) {
            EXPECT_NE(g_gameScriptLog.find("Defaulting to default language english"), std::string::npos);
        }
        EXPECT_EQ(GameScript::GetCurrentBaseLanguage(), c.language);
        if (std::string(c.language) == "japanese") {
            // The list has no japanese set: the fonts stay as the previous language built them.
            EXPECT_NE(g_gameScriptLog.find("No active language japanese!"), std::string::npos);
        } else {
            ASSERT_NE(FontNamed("Default"), nullptr);
            EXPECT_EQ(FontNamed("Default")->face, c.face);
        }
    }
}

// A window whose output switches are recorded.
class SwitchingWindow : public FakeWindow {
public:
    using FakeWindow::FakeWindow;
    // Just the flag changes and the call is noted with its size, for instance
    // window.SetFullscreen(1024x576); no real output is switched.
    void SetFullscreen(uint32_t w, uint32_t h) override
    {
        Record("window.SetFullscreen(" + std::to_string(w) + "x" + std::to_string(h) + ")");
        fullscreen_ = true;
    }
    void SetWindowed(uint32_t w, uint32_t h) override
    {
        Record("window.SetWindowed(" + std::to_string(w) + "x" + std::to_string(h) + ")");
        fullscreen_ = false;
    }
};

TEST_F(GameScriptTest, WindowedOutputNeedsRoomForTheSmallestWindow)
{
    // Before an application exists both questions are answered with false, and the switch to
    // fullscreen has to return quietly.
    EXPECT_FALSE(GameScript::SwitchToWindowed()); // no application
    EXPECT_FALSE(GameScript::IsWindowFullscreen());
    GameScript::SwitchToFullscreen();

    // The test keeps its own pointer, to change the desktop and the borders after the application
    // has been given the window.
    auto* switching = new SwitchingWindow(dir.Path());
    window = switching;
    application = std::make_unique<TestApp>(switching, dir.File("zel.log"));
    application->LoadConfig("config.ini");
    GameRMS* store = application->GetGameRMS();
    ASSERT_NE(store, nullptr);

    struct Case {
        uint32_t desktopWidth, desktopHeight, borderWidth, borderHeight;
        bool fits;
    };
    // The smallest window is 800 x 600 plus its borders. With borders of 8 and 30 that needs 808 x
    // 630, so a desktop of exactly that size fits, while 807 in width or 629 in height is one
    // short and refused.
    const Case cases[] = {
        {800, 600, 0, 0, true},
        {1920, 1080, 8, 30, true},
        {808, 630, 8, 30, true},
        {807, 630, 8, 30, false},
        {808, 629, 8, 30, false},
        {640, 480, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktopWidth) + "x" + std::to_string(c.desktopHeight));
        switching->SetDesktop(c.desktopWidth, c.desktopHeight);
        switching->borderWidth = c.borderWidth;
        switching->borderHeight = c.borderHeight;
        // The room is measured against the smallest window and not against this size: on the 800 x
        // 600 desktop the switch still asks for 1024x576.
        switching->SetSize(1024, 576);
        flow.prompts.clear();
        Calls().clear();

        // Each case starts from fullscreen, so a refused switch shows as staying there.
        GameScript::SwitchToFullscreen();
        EXPECT_TRUE(Called("window.SetFullscreen(1024x576)"));
        EXPECT_TRUE(store->IsFullscreen());
        EXPECT_TRUE(GameScript::IsWindowFullscreen());

        EXPECT_EQ(GameScript::SwitchToWindowed(), c.fits);
        EXPECT_EQ(Called("window.SetWindowed(1024x576)"), c.fits);
        // The stored setting follows the mode really reached, so a refusal leaves it at
        // fullscreen.
        EXPECT_EQ(store->IsFullscreen(), !c.fits);
        EXPECT_EQ(GameScript::IsWindowFullscreen(), !c.fits);
        // A refusal puts up one prompt, recorded as title, text and button parted by bars, with
        // the minimum size in brackets after the text.
        EXPECT_EQ(flow.prompts, c.fits ? std::vector<std::string>{}
                                       : std::vector<std::string>{"RESOLUTION_TOO_SMALL|RESOLUTION_TOO_SMALL_TXT[800 x 600]|OK_TXT"});
    }

    // The minimum is the application's: a game that raises it is refused below it.
    app::minWindowedWidth = 1024;
    app::minWindowedHeight = 768;
    // Without borders, 1023 is one short of the raised width and 1024 just fits; the height of 768
    // meets the minimum both times.
    for (const uint32_t desktopWidth : {1023u, 1024u}) {
        switching->SetDesktop(desktopWidth, 768);
        switching->borderWidth = switching->borderHeight = 0;
        flow.prompts.clear();
        const bool fits = desktopWidth == 1024u;
        EXPECT_EQ(GameScript::SwitchToWindowed(), fits) << desktopWidth;
        EXPECT_EQ(flow.prompts, fits ? std::vector<std::string>{}
                                     : std::vector<std::string>{"RESOLUTION_TOO_SMALL|RESOLUTION_TOO_SMALL_TXT[1024 x 768]|OK_TXT"});
    }
    // The minimum is global and outlives this test, so 800 x 600 is put back for the tests that
    // follow.
    app::minWindowedWidth = 800;
    app::minWindowedHeight = 600;
}

} // namespace
