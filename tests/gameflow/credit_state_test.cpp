// The rolling credits: slots spread over the entry time, one line entering every entry time /
// slot count and crossing in the entry time, the list handed out in order and wrapping, header
// marks and styles, version conditions, credit tags, music, the return widget and the
// failures (no file, no panel, no lines).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "audio/recording_audio.h"
#include "gameflow/screens/credit_state.h"
#include "gameflow_env.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_version_replacer.h"
#include "ui/ui_widget.h"

using testsupport::LogCapture;

namespace {

constexpr float kCreditsStep = 1.0f / 64.0f;  // exact in binary, so the timers hit 0 exactly
constexpr const char* kCreditsFile = "scripts/test_credits.lua";

// Four slots, the second the tallest; "Credits5" lies past the gap and is no slot.
const char* const kCreditsPanel = R"(
Panel = { Name = "credits", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "Credits0", Pos = { 0.1, 1 }, Size = { 0.8, 0.05 }, Localize = false },
  { Name = "Credits1", Pos = { 0.2, 1 }, Size = { 0.6, 0.08 }, Localize = false },
  { Name = "Credits2", Pos = { 0.1, 1 }, Size = { 0.8, 0.05 }, Localize = false },
  { Name = "Credits3", Pos = { 0.1, 1 }, Size = { 0.8, 0.05 }, Localize = false },
  { Name = "Credits5", Pos = { 0.1, 1 }, Size = { 0.8, 0.3 }, Localize = false },
  { Name = "ReturnWidget", Pos = { 0.8, 0.9 }, Size = { 0.1, 0.05 }, Localize = false },
  { Name = "TimePlayed", Pos = { 0, 0 }, Size = { 0.1, 0.05 }, Text = "old", Localize = false },
} }
)";

class CreditsSoundMap : public audio::AudioData {
public:
    std::vector<std::string> music{"menu_theme", "credits_theme", "credits_sting"};
    std::string GetMusicFolder() override { return "music/"; }
    int32_t GetStartupMusic() override { return -1; }
    int32_t GetMusicCount() override { return static_cast<int32_t>(music.size()); }
    int32_t GetStingCount() override { return 0; }
    int32_t GetSoundCount() override { return 0; }
    int32_t GetLoopCount() override { return 0; }
    std::string GetMusicName(int32_t i) override
    {
        return i >= 0 && i < GetMusicCount() ? music[static_cast<size_t>(i)] : std::string();
    }
    std::string GetStingName(int32_t) override { return {}; }
    std::string GetSoundName(int32_t) override { return {}; }
    std::string GetLoopName(int32_t) override { return {}; }
};

class RecordingCreditState : public gameflow::CreditState {
public:
    using gameflow::CreditState::CreditState;
    void OnReturn() override { ++returns; }
    void OnLastLineShown() override { ++lastLinesShown; }
    void OnCycleFinished() override { ++cyclesFinished; }
    void FormatEntry(ScrollSlot* slot, int32_t kind) override
    {
        formatted.push_back(kind);
        gameflow::CreditState::FormatEntry(slot, kind);
    }

    int returns = 0;
    int lastLinesShown = 0;
    int cyclesFinished = 0;
    std::vector<int32_t> formatted;
};

void CreditsEchoTag(std::u16string& out, const std::string& parameter, void* user)
{
    out = u"<" + std::u16string(parameter.begin(), parameter.end()) + u">";
    if (user) ++*static_cast<int*>(user);
}

class CreditStateTest : public gameflowenv::GameflowEnv {
protected:
    void SetUp() override
    {
        GameflowEnv::SetUp();
        UIVersionReplacer::ResetForTests();
        gameflow::CreditTagManager::Instance().Clear();
        WriteData("ui/credits.ui", kCreditsPanel);
    }
    void TearDown() override
    {
        state.reset();
        audio::AudioManager::ResetForTests();
        gameflow::CreditTagManager::Instance().Clear();
        UIVersionReplacer::ResetForTests();
        GameflowEnv::TearDown();
    }

    void WriteData(const std::string& name, const std::string& text) { data_.Write(name, text); }
    void RemoveData(const std::string& name) { std::filesystem::remove(data_.File(name)); }

    // A credits file of the given lines (Lua string literals) and further text.
    void WriteCredits(const std::vector<std::string>& lines, const std::string& more = "")
    {
        std::string text = "CREDITS = {";
        for (const std::string& line : lines) text += " \"" + line + "\",";
        WriteData(kCreditsFile, text + " }\n" + more);
    }
    RecordingCreditState& Enter()
    {
        if (!state) state = std::make_unique<RecordingCreditState>(nullptr, kCreditsFile);
        state->OnEnter();
        return *state;
    }
    std::string TextOf(size_t slot) const { return state->GetSlots().at(slot).widget->GetText(); }
    float YOf(size_t slot) const { return state->GetSlots().at(slot).widget->GetScreenPosition().y; }

    testsupport::ScopedLogCapture log_;
    std::unique_ptr<RecordingCreditState> state;
};

// Four slots with the entry time 7 s: at the start slot 0 stands at the top with line 0 and
// slots 1 to 3 are spread below it; the first update sends slot 0 round with line 4, and from
// then on a slot comes in at the bottom each time 1.75 s have run out (the step in which its
// time drops below zero) and reaches the top 7 s after it came in.
TEST_F(CreditStateTest, FourSlotsGiveALineEvery175SecondsCrossingInSeven)
{
    WriteCredits({"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9"});
    RecordingCreditState& s = Enter();
    ASSERT_EQ(s.GetSlots().size(), 4u);
    const float remaining[] = {0.0f, 1.75f, 3.5f, 5.25f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.GetSlots()[i].timer.remaining, remaining[i]) << i;
        EXPECT_FLOAT_EQ(s.GetSlots()[i].timer.duration, 7.0f) << i;
        EXPECT_EQ(TextOf(i), "L" + std::to_string(i));
    }
    EXPECT_EQ(s.GetNextLine(), 4);
    const float endY = s.GetEndY();
    EXPECT_FLOAT_EQ(endY, -s.GetSlots()[1].widget->GetSize().y);  // the tallest slot
    EXPECT_FLOAT_EQ(s.GetStartY(), 1.0f);

    // Steps at which each slot came in, in order, and the line it brought.
    std::vector<std::pair<int, size_t>> entries;
    std::vector<std::string> shown;
    for (int step = 1; step <= 1000; ++step) {
        s.Update(kCreditsStep);
        for (size_t i = 0; i < 4; ++i) {
            if (s.GetSlots()[i].timer.remaining != s.GetSlots()[i].timer.duration) continue;
            entries.emplace_back(step, i);
            shown.push_back(TextOf(i));
            EXPECT_FLOAT_EQ(YOf(i), 1.0f) << "enters at the bottom";
        }
        if (step == 1) {
            EXPECT_EQ(TextOf(0), "L4");
        }
    }
    ASSERT_GE(entries.size(), 6u);
    EXPECT_EQ(entries[0], std::make_pair(1, size_t{0}));
    // 1.75 s is 112 steps; a timer at exactly 0 still runs, so each entry comes a step later.
    EXPECT_EQ(entries[1], std::make_pair(113, size_t{1}));
    EXPECT_EQ(entries[2], std::make_pair(225, size_t{2}));
    EXPECT_EQ(entries[3], std::make_pair(337, size_t{3}));
    EXPECT_EQ(entries[4], std::make_pair(450, size_t{0}));  // 448 steps of 7 s after step 1, plus one
    EXPECT_EQ(entries[5], std::make_pair(562, size_t{1}));
    EXPECT_EQ(shown[0], "L4");
    EXPECT_EQ(shown[1], "L5");
    EXPECT_EQ(shown[4], "L8");
}

// A slot rises linearly from the bottom to the top in exactly the entry time; its x stays.
TEST_F(CreditStateTest, ALineCrossesFromStartYToEndYInTheEntryTime)
{
    WriteCredits({"A", "B", "C", "D", "E"});
    RecordingCreditState& s = Enter();
    const float x = s.GetSlots()[0].widget->GetScreenPosition().x;
    s.Update(kCreditsStep);  // slot 0 comes in
    EXPECT_FLOAT_EQ(YOf(0), 1.0f);
    const float endY = s.GetEndY();
    for (int step = 1; step <= 448; ++step) {
        s.Update(kCreditsStep);
        if (step == 224) {
            EXPECT_NEAR(YOf(0), 1.0f + 0.5f * (endY - 1.0f), 1e-5f);
        }
    }
    EXPECT_NEAR(YOf(0), endY, 1e-6f);  // 7 s later: at the top, its time exactly used up
    EXPECT_FLOAT_EQ(s.GetSlots()[0].widget->GetScreenPosition().x, x);
    s.Update(kCreditsStep);
    EXPECT_FLOAT_EQ(YOf(0), 1.0f);  // and round again
}

// The list is handed out in order and starts again after its last line: the cycle count goes
// up when a slot takes the last line, and the cycle-finished hook runs when that slot comes
// round again.
TEST_F(CreditStateTest, TheListWrapsAndCountsCycles)
{
    WriteCredits({"L0", "L1", "L2", "L3", "L4", "L5"});
    RecordingCreditState& s = Enter();
    EXPECT_EQ(s.GetCycles(), 0);
    EXPECT_EQ(s.GetLastLineSlot(), nullptr);
    s.Update(kCreditsStep);  // slot 0: L4
    for (int i = 0; i < 112; ++i) s.Update(kCreditsStep);  // slot 1: L5, the last
    EXPECT_EQ(TextOf(1), "L5");
    EXPECT_EQ(s.GetCycles(), 1);
    EXPECT_EQ(s.lastLinesShown, 1);
    EXPECT_EQ(s.GetLastLineSlot(), &s.GetSlots()[1]);
    EXPECT_EQ(s.GetNextLine(), 0);
    for (int i = 0; i < 112; ++i) s.Update(kCreditsStep);  // slot 2: L0
    EXPECT_EQ(TextOf(2), "L0");
    EXPECT_EQ(s.cyclesFinished, 0);
    for (int i = 0; i < 2 * 113 + 2 * 112; ++i) s.Update(kCreditsStep);
    EXPECT_EQ(s.cyclesFinished, 1);  // slot 1 came round again
    EXPECT_EQ(TextOf(1), "L3");
    EXPECT_EQ(s.GetLastLineSlot(), nullptr);

    // As many lines as slots: the rotation's start alone hands out the whole list.
    WriteCredits({"A", "B", "C", "D"});
    s.OnExit();
    s.OnEnter();
    EXPECT_EQ(s.GetCycles(), 1);
    EXPECT_EQ(s.GetLastLineSlot(), &s.GetSlots()[3]);
    s.Update(kCreditsStep);
    EXPECT_EQ(TextOf(0), "A");
}

TEST_F(CreditStateTest, HeaderMarksAreRemovedAndGiveTheKind)
{
    struct Case {
        const char* entry;
        const char* text;
        int32_t kind;
    };
    const Case cases[] = {
        {"#Big", "Big", gameflow::CreditState::LINE_BIG_HEADER},
        {"*Small", "Small", gameflow::CreditState::LINE_SMALL_HEADER},
        {"#", "", gameflow::CreditState::LINE_BIG_HEADER},
        {"*", "", gameflow::CreditState::LINE_SMALL_HEADER},
        {"*#both", "#both", gameflow::CreditState::LINE_SMALL_HEADER},
        {"plain # and *", "plain # and *", gameflow::CreditState::LINE_NORMAL},
        {" #not first", " #not first", gameflow::CreditState::LINE_NORMAL},
        {"", "", gameflow::CreditState::LINE_NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        gameflow::CreditState::CreditLine line;
        ASSERT_TRUE(gameflow::CreditState::ParseLine(c.entry, line));
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_TRUE(line.generated.empty());
    }
}

// A bracketed version tag keeps the line only when the build has the tag ("!" negates); the
// lines after a dropped one move up in order.
TEST_F(CreditStateTest, VersionTagsDecideWhichLinesStay)
{
    UIVersionReplacer::GetInstance().AddVersion("vt", false);
    WriteCredits({"first", "edition[vt]", "other edition[qm]", "not other[!qm]", "not this[!vt]", "last"});
    RecordingCreditState& s = Enter();
    std::vector<std::string> texts;
    for (const auto& line : s.GetLines()) texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "edition", "not other", "last"}));
    EXPECT_EQ(TextOf(0), "first");
    EXPECT_EQ(TextOf(1), "edition");
    EXPECT_EQ(TextOf(2), "not other");
    EXPECT_EQ(TextOf(3), "last");
}

// Without "FONTS" headers are yellowish and normal lines white; with styles the widget takes
// the style's font, the text scale times the style's scale and its colour; a style that is
// not a table keeps its values.
TEST_F(CreditStateTest, StylesFormatEachKind)
{
    WriteCredits({"#Big", "*Small", "Normal", "x"});
    RecordingCreditState& s = Enter();
    EXPECT_EQ(s.formatted, (std::vector<int32_t>{2, 1, 0, 0}));
    const num::ColorARGB yellowish = num::MakeColorARGB(1.0f, 1.0f, 0.5f, 1.0f);
    const num::ColorARGB white = num::MakeColorARGB(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(s.GetSlots()[0].widget->GetTextField().GetColor(), yellowish);
    EXPECT_EQ(s.GetSlots()[1].widget->GetTextField().GetColor(), yellowish);
    EXPECT_EQ(s.GetSlots()[2].widget->GetTextField().GetColor(), white);

    WriteCredits({"#Big", "*Small", "Normal", "x"},
                 "FONTS = { BigHeader = { Font = 'Title', Scale = 2, Color = { 1, 0, 0, 1 } },"
                 "          SmallHeader = 'not a table',"
                 "          Default = { Font = 'Body' } }");
    s.SetTextScale(0.5f);
    s.OnExit();
    s.OnEnter();
    EXPECT_EQ(s.GetStyle(2).font, "Title");
    EXPECT_FLOAT_EQ(s.GetStyle(2).scale, 2.0f);
    EXPECT_TRUE(s.GetStyle(1).font.empty());
    EXPECT_EQ(s.GetStyle(0).font, "Body");
    EXPECT_FLOAT_EQ(s.GetStyle(0).scale, 1.0f);
    ui::UIWidget* big = s.GetSlots()[0].widget;
    EXPECT_EQ(big->GetFontName(), "Title");
    EXPECT_FLOAT_EQ(big->GetFontScale(), 1.0f);  // 0.5 x 2
    EXPECT_EQ(big->GetTextField().GetColor(), num::MakeColorARGB(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(s.GetSlots()[1].widget->GetTextField().GetColor(), yellowish);
    EXPECT_EQ(s.GetSlots()[2].widget->GetFontName(), "Body");
    EXPECT_FLOAT_EQ(s.GetSlots()[2].widget->GetFontScale(), 0.5f);
    EXPECT_EQ(s.GetSlots()[2].widget->GetTextField().GetColor(), white);
}

// A registered tag turns "name:parameter" (any case) into its text, which the slot shows; an
// unregistered name leaves the plain text.
TEST_F(CreditStateTest, CreditTagsGenerateTheShownText)
{
    int calls = 0;
    ASSERT_TRUE(gameflow::CreditTagManager::Instance().AddTag("echo", &CreditsEchoTag, &calls));
    EXPECT_FALSE(gameflow::CreditTagManager::Instance().AddTag("ECHO", &CreditsEchoTag, nullptr));
    EXPECT_FALSE(gameflow::CreditTagManager::Instance().AddTag("none", nullptr, nullptr));
    WriteCredits({"Echo:hello", "*echo", "Music: Dario", "echo"});
    RecordingCreditState& s = Enter();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(s.GetLines()[0].generated, u"<hello>");
    EXPECT_EQ(TextOf(0), "<hello>");
    EXPECT_EQ(TextOf(1), "<>");
    EXPECT_EQ(s.GetLines()[1].kind, gameflow::CreditState::LINE_SMALL_HEADER);
    EXPECT_TRUE(s.GetLines()[2].generated.empty());
    EXPECT_EQ(TextOf(2), "Music: Dario");
    EXPECT_EQ(TextOf(3), "<>");
}

// The first entry binds the panel once: the return widget calls the hook, the time-played
// widget is cleared and then shows the time; a second entry makes no second set of slots,
// reads the file again and starts from its first line.
TEST_F(CreditStateTest, EnteringBindsOnceAndRestartsTheRotation)
{
    WriteCredits({"A", "B", "C", "D", "E", "F"});
    RecordingCreditState& s = Enter();
    ASSERT_NE(s.GetReturnWidget(), nullptr);
    ASSERT_NE(s.GetTimePlayedWidget(), nullptr);
    EXPECT_FALSE(s.IsFirstEntry());
    EXPECT_EQ(s.GetTimePlayedWidget()->GetText(), "00:00");
    ASSERT_FALSE(s.GetPanels().empty());
    EXPECT_TRUE(s.GetPanels().front()->IsVisible());
    s.GetReturnWidget()->FireEvent(14);
    EXPECT_EQ(s.returns, 1);
    for (int i = 0; i < 500; ++i) s.Update(kCreditsStep);
    EXPECT_GT(s.GetCycles(), 0);

    s.OnExit();
    EXPECT_EQ(s.GetNextLine(), 0);
    EXPECT_EQ(s.GetLastLineSlot(), nullptr);
    WriteCredits({"new 0", "new 1", "new 2", "new 3", "new 4"});
    s.OnEnter();
    EXPECT_EQ(s.GetSlots().size(), 4u);
    EXPECT_EQ(s.GetCycles(), 0);
    EXPECT_EQ(TextOf(0), "new 0");
    EXPECT_EQ(s.GetNextLine(), 4);
    s.GetReturnWidget()->FireEvent(14);
    EXPECT_EQ(s.returns, 2);
}

TEST_F(CreditStateTest, FailuresLeaveTheScreenStanding)
{
    // No credits file: logged, the slots keep their text.
    WriteCredits({"A", "B", "C", "D", "E"});
    RecordingCreditState& s = Enter();
    RemoveData(kCreditsFile);
    s.OnExit();
    s.OnEnter();
    EXPECT_TRUE(LogCapture::Contains("Unable to load Credits !"));
    EXPECT_TRUE(s.GetLines().empty());
    EXPECT_EQ(TextOf(0), "A");
    s.Update(kCreditsStep);
    EXPECT_EQ(TextOf(0), "A");
    EXPECT_FLOAT_EQ(YOf(0), 1.0f);  // still moved

    // No "CREDITS" (or not a list): no lines, nothing shown, slots still move.
    WriteData(kCreditsFile, "CREDITS = 'a string'");
    s.OnExit();
    s.OnEnter();
    EXPECT_TRUE(s.GetLines().empty());
    for (int i = 0; i < 200; ++i) s.Update(kCreditsStep);
    EXPECT_EQ(s.GetCycles(), 0);

    // No panel: the assert line, no slots, updates do nothing harmful.
    LogCapture::Clear();
    ui::UIManager::Instance().ResetForTests();
    RemoveData("ui/credits.ui");
    RecordingCreditState bare(nullptr, kCreditsFile);
    WriteCredits({"A"});
    bare.OnEnter();
    EXPECT_TRUE(LogCapture::Contains("--- PROGRAMMER ASSERT!!! ---"));
    EXPECT_TRUE(bare.GetSlots().empty());
    EXPECT_EQ(bare.GetReturnWidget(), nullptr);
    bare.Update(kCreditsStep);
    bare.ShowLine(0);
    bare.ShowLine(-1);
    EXPECT_EQ(bare.GetNextLine(), 0);
    bare.OnExit();
}

// "Music" is asked for and may start at once; with a "Sting" the sting starts at once and the
// music waits for it.
TEST_F(CreditStateTest, MusicAndStingPlayOnEntering)
{
    testsupport::RecordingAudio backEnd;
    audio::Audio::Install(&backEnd);
    WriteData("sounds/segments.lua", "AudioSegments = {}");
    for (const char* file : {"music/menu_theme.ogg", "music/credits_theme.ogg", "music/credits_sting.ogg"}) {
        WriteData(file, "bytes");
    }
    audio::AudioManager& manager = audio::AudioManager::GetInstance();
    ASSERT_TRUE(manager.Load(new CreditsSoundMap, true, true));
    backEnd.SetMusicVolume(70);
    // The music files the back end was asked to play, in order.
    auto played = [&] {
        std::vector<std::string> names;
        for (const auto& call : backEnd.calls) {
            if (call.op == "music" || call.op == "music_faded") names.push_back(call.name);
        }
        return names;
    };

    WriteCredits({"A"}, "AUDIO = { Music = 'credits_theme' }");
    RecordingCreditState& s = Enter();
    EXPECT_EQ(s.GetCreditMusic(), "credits_theme");
    EXPECT_EQ(played(), (std::vector<std::string>{"music/credits_theme.ogg"}));
    EXPECT_EQ(manager.GetCurrentTrack(), 1);

    s.OnExit();
    manager.SetMusicByName("menu_theme", true);
    WriteCredits({"A"}, "AUDIO = { Sting = 'credits_sting', Music = 'credits_theme' }");
    s.OnEnter();
    // The sting plays at once; the music is only asked for and waits for the sting's end.
    EXPECT_EQ(played(), (std::vector<std::string>{"music/credits_theme.ogg", "music/menu_theme.ogg",
                                                  "music/credits_sting.ogg"}));
    EXPECT_EQ(manager.GetCurrentTrack(), 1);
    audio::AudioManager::ResetForTests();
    audio::Audio::Install(nullptr);
}

} // namespace
