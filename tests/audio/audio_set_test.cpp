// Sound banks: loading rows with their defaults and version tags, the three ways of choosing a
// variant, pitch, localised files, broken variants, and the demo bank in data/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/app_test_fakes.h"
#include "audio/audio_set.h"
#include "core/random.h"
#include "core/sound_random.h"
#include "audio/audio_test_fixture.h"

using testsupport::AudioFixture;
using testsupport::LogCapture;

namespace {

class AudioSetTest : public AudioFixture {
protected:
    audio::AudioSet& Bank()
    {
        audio::AudioSet* bank = audio->GetSoundBank();
        EXPECT_NE(bank, nullptr);
        return *bank;
    }
    // The file of each play of the name, in order.
    std::vector<std::string> PlayedFiles(const std::string& name, const std::vector<int>& levels)
    {
        const size_t before = audio->Calls("sample").size();
        for (int level : levels) Bank().PlayEffect(name, level);
        std::vector<std::string> out;
        const auto plays = audio->Calls("sample");
        for (size_t i = before; i < plays.size(); ++i) out.push_back(plays[i].name);
        return out;
    }
    void WriteSounds(std::initializer_list<const char*> names)
    {
        for (const char* name : names) WriteData(name, std::string("bytes of ") + name);
    }
};

TEST_F(AudioSetTest, ByLevelChoiceFallsBackToTheFirstVariant)
{
    WriteSounds({"sounds/low.wav", "sounds/mid.wav", "sounds/high.wav"});
    InitWithBank("SoundBank = { { Name = 'chime', Filename = 'sounds/low.wav', Level = -1 },"
                 "              { Name = 'chime', Filename = 'sounds/mid.wav', Level = 2 },"
                 "              { Name = 'chime', Filename = 'sounds/high.wav', Level = 4 } }");
    EXPECT_EQ(Bank().Find("chime")->mode, audio::AudioSubset::kByLevel);
    struct Case {
        int level;
        const char* file;
    };
    const Case cases[] = {{-1, "sounds/low.wav"}, {0, "sounds/low.wav"},  {1, "sounds/low.wav"},
                          {2, "sounds/mid.wav"},  {3, "sounds/mid.wav"},  {4, "sounds/high.wav"},
                          {9, "sounds/high.wav"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(PlayedFiles("chime", {c.level}), std::vector<std::string>{c.file});
    }
}

TEST_F(AudioSetTest, CyclicAndRandomChoice)
{
    WriteSounds({"sounds/t1.wav", "sounds/t2.wav", "sounds/t3.wav"});
    InitWithBank("SoundBank = { { Name = 'tick', Filename = 'sounds/t1.wav', Cyclic = true },"
                 "              { Name = 'TICK', Filename = 'sounds/t2.wav' },"
                 "              { Name = 'tick', Filename = 'sounds/t3.wav' },"
                 "              { Name = 'pop', Filename = 'sounds/t1.wav' },"
                 "              { Name = 'pop', Filename = 'sounds/t2.wav' },"
                 "              { Name = 'pop', Filename = 'sounds/t3.wav' } }");
    // Names of any case form one entry; a later row without a mode keeps the cyclic one.
    EXPECT_EQ(Bank().GetCount(), 2u);
    EXPECT_EQ(Bank().Find("tick")->variants.size(), 3u);
    EXPECT_EQ(PlayedFiles("tick", {5, 5, 5, 5}), (std::vector<std::string>{"sounds/t1.wav", "sounds/t2.wav",
                                                                           "sounds/t3.wav", "sounds/t1.wav"}));
    const std::vector<std::string> random = PlayedFiles("pop", std::vector<int>(60, -1));
    const std::set<std::string> seen(random.begin(), random.end());
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AudioSetTest, PitchIsARateFactorAroundNormalSpeed)
{
    WriteSounds({"sounds/a.wav"});
    InitWithBank("SoundBank = { { Name = 'range', Filename = 'sounds/a.wav', PitchRandMin = 0.9, PitchRandMax = 1.1 },"
                 "              { Name = 'spread', Filename = 'sounds/a.wav', PitchRand = 0.2 },"
                 "              { Name = 'spread_eq', Filename = 'sounds/a.wav', PitchRand = 0.2,"
                 "                PitchRandMin = 1, PitchRandMax = 1 },"
                 "              { Name = 'plain', Filename = 'sounds/a.wav' } }");
    struct Case {
        const char* name;
        float low;
        float high;
    };
    const Case cases[] = {{"range", 0.9f, 1.1f}, {"spread", 0.8f, 1.2f}, {"spread_eq", 0.8f, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio->calls.clear();
        for (int i = 0; i < 100; ++i) Bank().PlayEffect(c.name, -1);
        const auto pitches = audio->Calls("pitch");
        ASSERT_EQ(pitches.size(), 100u);
        int below = 0, above = 0;
        for (const auto& p : pitches) {
            EXPECT_GE(p.volume, c.low);
            EXPECT_LE(p.volume, c.high);
            below += p.volume < 1.0f;
            above += p.volume > 1.0f;
        }
        // Both sides of normal speed come out.
        EXPECT_GT(below, 10);
        EXPECT_GT(above, 10);
    }
    audio->calls.clear();
    Bank().PlayEffect("plain", -1);
    EXPECT_TRUE(audio->Calls("pitch").empty());
}

// Whether a sound plays can follow the mixer's real time; its draws must not move the game's
// seeded randoms, or the machine's speed would change a seeded day.
TEST_F(AudioSetTest, RandomVariantsAndPitchesLeaveTheGamesDrawsAlone)
{
    WriteSounds({"sounds/t1.wav", "sounds/t2.wav"});
    InitWithBank("SoundBank = { { Name = 'pop', Filename = 'sounds/t1.wav', PitchRand = 0.1 },"
                 "              { Name = 'pop', Filename = 'sounds/t2.wav', PitchRandMin = 0.9, PitchRandMax = 1.1 } }");
    num::SeedRand15(11);
    num::ResetRandomForTests(12);
    const int32_t rand15 = num::Rand15();
    const uint32_t twister = num::GetRandom().NextUInt();
    num::SeedRand15(11);
    num::ResetRandomForTests(12);
    audio->calls.clear();
    for (int i = 0; i < 20; ++i) Bank().PlayEffect("pop", -1);
    EXPECT_EQ(audio->Calls("pitch").size(), 20u);
    EXPECT_EQ(num::Rand15(), rand15);
    EXPECT_EQ(num::GetRandom().NextUInt(), twister);

    // The sounds' own draws repeat from their seed.
    const auto picks = [&] {
        num::SeedSoundRandom(5, 6);
        audio->calls.clear();
        for (int i = 0; i < 20; ++i) Bank().PlayEffect("pop", -1);
        std::vector<std::string> files;
        for (const auto& call : audio->Calls("sample")) files.push_back(call.name);
        return files;
    };
    EXPECT_EQ(picks(), picks());
}

TEST_F(AudioSetTest, VersionTagsChooseRows)
{
    WriteSounds({"sounds/a.wav"});
    UIVersionReplacer::GetInstance().AddVersion("pc", false);
    InitWithBank("SoundBank = { { Name = 'none', Filename = 'sounds/a.wav' },"
                 "              { Name = 'pc', Filename = 'sounds/a.wav', Version = 'pc' },"
                 "              { Name = 'mac', Filename = 'sounds/a.wav', Version = 'mac' },"
                 "              { Name = 'notmac', Filename = 'sounds/a.wav', Version = '!mac' },"
                 "              { Name = 'either', Filename = 'sounds/a.wav', Version = 'mac|PC' },"
                 "              { Name = 'notpc', Filename = 'sounds/a.wav', Version = '!pc' } }");
    for (const char* kept : {"none", "pc", "notmac", "either"}) EXPECT_NE(Bank().Find(kept), nullptr) << kept;
    for (const char* skipped : {"mac", "notpc"}) EXPECT_EQ(Bank().Find(skipped), nullptr) << skipped;
    EXPECT_EQ(Bank().Find("pc")->version, "pc");
}

TEST_F(AudioSetTest, RowsTakeTheirDefaultsAndThePreloadRule)
{
    WriteSounds({"sounds/forced.wav", "sounds/follow.wav", "sounds/never.wav"});
    WriteData("sounds/big.wav", std::string(3000, 'x'));
    const char* bank = "SoundBank = { { Name = 'forced', Filename = 'sounds/forced.wav', ForceCache = 1 },"
                       "              { Name = 'follow', Filename = 'sounds/follow.wav' },"
                       "              { Name = 'big', Filename = 'sounds/big.wav' },"
                       "              { Name = 'never', Filename = 'sounds/never.wav', ForceCache = 0 },"
                       "              { Name = 'gone', Filename = 'sounds/gone.wav', ForceCache = 1 },"
                       "              'not a row', { } }";
    struct Case {
        bool preload;
        std::vector<std::string> loads;
        const char* summary;
    };
    const Case cases[] = {
        // A count, not a warning.
        {false, {"sounds/forced.wav"}, "Audio files 6(0kb)  [MSG_LOAD]"},
        {true, {"sounds/forced.wav", "sounds/follow.wav", "sounds/big.wav"}, "Audio files 6(2kb)  [MSG_LOAD]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preload);
        audio->ReleaseAll();
        LogCapture::Clear();
        const size_t before = audio->Loads().size();
        InitWithBank(bank, c.preload);
        const auto loads = audio->Loads();
        EXPECT_EQ(std::vector<std::string>(loads.begin() + static_cast<long>(before), loads.end()), c.loads);
        EXPECT_TRUE(LogCapture::Contains(c.summary)) << LogCapture::Text();
        // A row that cannot be preloaded stays, unbroken, with id 0.
        EXPECT_TRUE(LogCapture::Contains("SFX: error loading sample sounds/gone.wav"));
        const audio::AudioVariant& gone = Bank().Find("gone")->variants[0];
        EXPECT_EQ(gone.sampleId, 0u);
        EXPECT_FALSE(gone.broken);
    }
    const audio::AudioVariant& follow = Bank().Find("follow")->variants[0];
    EXPECT_EQ(follow.baseName, "follow");
    EXPECT_FLOAT_EQ(follow.volume, 1.0f);
    EXPECT_EQ(follow.level, -1);
    EXPECT_EQ(follow.forceCache, -1);
    EXPECT_FALSE(follow.localised);
    // The unnamed empty row forms the entry "".
    EXPECT_NE(Bank().Find(""), nullptr);
}

TEST_F(AudioSetTest, AVariantThatCannotPlayIsMarkedBrokenOnce)
{
    InitWithBank("SoundBank = { { Name = 'gone', Filename = 'sounds/gone.wav' } }");
    LogCapture::Clear();
    EXPECT_EQ(Bank().PlayEffect("gone", -1), audio::AudioSet::kNoEffect);
    EXPECT_TRUE(Bank().Find("gone")->variants[0].broken);
    EXPECT_TRUE(LogCapture::Contains("SFX: error playing sample gone, couldn't find file sounds/gone.wav"));
    LogCapture::Clear();
    WriteSounds({"sounds/gone.wav"});
    EXPECT_EQ(Bank().PlayEffect("gone", -1), audio::AudioSet::kNoEffect);
    EXPECT_EQ(LogCapture::Text(), "");
    EXPECT_EQ(Bank().PlayEffect("unknown", -1), audio::AudioSet::kNoEffect);
    // A refused play (volume threshold) answers 0, not the "no effect" value.
    WriteSounds({"sounds/quiet.wav"});
    audio->ReleaseAll();
    InitWithBank("SoundBank = { { Name = 'quiet', Filename = 'sounds/quiet.wav', SoundBias = 0.05 } }");
    EXPECT_EQ(Bank().PlayEffect("quiet", -1), 0);
}

TEST_F(AudioSetTest, AMissingBankLeavesItEmpty)
{
    audio->Init("sounds/nobank.lua", false);
    EXPECT_TRUE(LogCapture::Contains("Unable to load audio-set sounds/nobank.lua!"));
    ASSERT_NE(audio->GetSoundBank(), nullptr);
    EXPECT_EQ(audio->GetSoundBank()->GetCount(), 0u);
    WriteSounds({"sounds/click.wav"});
    EXPECT_NE(audio->PlaySound("sounds/click.wav", 1.0f, 0.0f), 0u);
}

// The save store of a running application, holding a language.
class AudioSetLanguageTest : public AudioSetTest {
protected:
    void TearDown() override
    {
        application.reset();
        app::ResetServicesForTests();
        AudioSetTest::TearDown();
    }
    void StartApplication(const std::string& language)
    {
        auto* window = new apptest::FakeWindow(dir.Path());
        application = std::make_unique<apptest::TestApp>(window, dir.File("zel.log"));
        application->LoadConfig("config.ini");
        SetLanguage(language);
    }
    void SetLanguage(const std::string& language)
    {
        GameRMSHeader& header = application->GetGameRMS()->GetHeader();
        std::snprintf(header.language, sizeof(header.language), "%s", language.c_str());
    }
    std::unique_ptr<apptest::TestApp> application;
};

TEST_F(AudioSetLanguageTest, LocalisedVariantsPlayFromTheLanguageFolder)
{
    WriteSounds({"sfx/hello.ogg", "english/hello.ogg", "german/hello.ogg", "hi.ogg", "german/hi.ogg"});
    InitWithBank("SoundBank = { { Name = 'hello', Filename = 'sfx/hello.ogg', Localized = true },"
                 "              { Name = 'hi', Filename = 'hi.ogg', Localized = true },"
                 "              { Name = 'plain', Filename = 'sfx/hello.ogg' } }");
    const audio::AudioVariant& hello = Bank().Find("hello")->variants[0];
    // No save store: the file as written.
    EXPECT_EQ(Bank().GetLocalisedPath(hello), "sfx/hello.ogg");

    StartApplication("german");
    struct Case {
        const char* language;
        const char* hello;
        const char* hi;
    };
    const Case cases[] = {
        {"german", "german/hello.ogg", "german/hi.ogg"},
        {"english", "english/hello.ogg", "english/hi.ogg"},
        // A language name that is not a plain word never becomes part of a path.
        {"../..", "sfx/hello.ogg", "hi.ogg"},
        {"german/../../x", "sfx/hello.ogg", "hi.ogg"},
        {"", "sfx/hello.ogg", "hi.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguage(c.language);
        EXPECT_EQ(Bank().GetLocalisedPath(hello), c.hello);
        EXPECT_EQ(Bank().GetLocalisedPath(Bank().Find("hi")->variants[0]), c.hi);
        EXPECT_EQ(Bank().GetLocalisedPath(Bank().Find("plain")->variants[0]), "sfx/hello.ogg");
    }

    // A language change makes the localised variant look its file up again.
    SetLanguage("german");
    EXPECT_EQ(PlayedFiles("hello", {-1}), std::vector<std::string>{"german/hello.ogg"});
    EXPECT_EQ(PlayedFiles("plain", {-1}), std::vector<std::string>{"sfx/hello.ogg"});
    SetLanguage("english");
    EXPECT_EQ(PlayedFiles("hello", {-1}), std::vector<std::string>{"german/hello.ogg"});
    audio->RefreshLanguage();
    EXPECT_EQ(Bank().Find("plain")->variants[0].sampleId, num::HashName("sfx/hello.ogg", true));
    EXPECT_EQ(PlayedFiles("hello", {-1}), std::vector<std::string>{"english/hello.ogg"});
}

TEST_F(AudioSetLanguageTest, ALocalisedSoundMissingInOneLanguagePlaysAgainInAnother)
{
    // Only the english file exists: in german the variant breaks, back in english it plays.
    WriteSounds({"english/hello.ogg"});
    InitWithBank("SoundBank = { { Name = 'hello', Filename = 'sfx/hello.ogg', Localized = true },"
                 "              { Name = 'gone', Filename = 'sfx/gone.ogg' } }");
    StartApplication("german");
    EXPECT_EQ(Bank().PlayEffect("hello", -1), audio::AudioSet::kNoEffect);
    EXPECT_EQ(Bank().PlayEffect("gone", -1), audio::AudioSet::kNoEffect);
    SetLanguage("english");
    audio->RefreshLanguage();
    EXPECT_EQ(PlayedFiles("hello", {-1}), std::vector<std::string>{"english/hello.ogg"});
    // A file that is missing whatever the language stays broken.
    EXPECT_TRUE(Bank().Find("gone")->variants[0].broken);
}

// The demo bank in data/: it parses, and every file it names is one of the demo sounds.
TEST_F(AudioSetLanguageTest, TheDemoBankNamesOnlyDemoFiles)
{
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    // The demo sounds are what the tools/sounds recipes write ("out <path>").
    std::set<std::string> demoFiles;
    for (const auto& recipe : std::filesystem::directory_iterator(testsupport::SourceDir() + "/tools/sounds")) {
        std::ifstream in(recipe.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("out ", 0) == 0) demoFiles.insert(line.substr(4));
        }
    }
    ASSERT_TRUE(demoFiles.count("sounds/pop_2.ogg"));
    audio->Init("sounds/soundbank.lua", false);
    EXPECT_FALSE(LogCapture::Contains("Unable to load")) << LogCapture::Text();
    audio::AudioSet& bank = Bank();
    // The salon plays the coins, till, upgrade and event sounds by these names.
    for (const char* name : {"button_press", "button_over", "textbox_new_text", "pop", "chime", "tick", "hum",
                             "greeting", "coin1", "coin9", "till", "product_upgrade", "EventItemCompleted",
                             "EventCompleted"}) {
        EXPECT_NE(bank.Find(name), nullptr) << name;
    }
    EXPECT_EQ(bank.Find("pop")->variants.size(), 3u);
    EXPECT_EQ(bank.Find("pop")->mode, audio::AudioSubset::kRandom);
    EXPECT_EQ(bank.Find("chime")->mode, audio::AudioSubset::kByLevel);
    EXPECT_EQ(bank.Find("tick")->mode, audio::AudioSubset::kCyclic);

    StartApplication("english");
    for (const char* language : {"english", "german"}) {
        SetLanguage(language);
        for (const auto& [key, entry] : bank) {
            for (const audio::AudioVariant& variant : entry->variants) {
                EXPECT_EQ(demoFiles.count(bank.GetLocalisedPath(variant)), 1u)
                    << entry->name << " -> " << bank.GetLocalisedPath(variant);
            }
        }
    }
}

}  // namespace
