// The text field: layout, localised and masked text, the key table, typing with filters and
// the length limit, key repeat over given frame times, clipboard copy and paste, caret
// placement and the glyph-animation queue. A fixed-advance font (10 pixels a character, 20
// high) on a 1000 x 1000 screen makes one character 0.01 wide.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "audio/recording_audio.h"
#include "core/str_man.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "platform/clipboard.h"
#include "support/draw_box.h"
#include "text/fake_font.h"
#include "text/font_manager.h"
#include "ui/ui_text_field.h"

namespace {

using ui::UITextField;

// Stands in for the audio device: each PlaySound call adds the sound's name to a list, in call
// order, and volume and delay are ignored. Tests compare that list with kKeySound to see whether a
// key clicked.
class SoundLog : public testsupport::RecordingAudio {
public:
    uint32_t PlaySound(const std::string& name, float volume, float delay) override
    {
        sounds.push_back(name);
        return 0;
    }
    std::vector<std::string> sounds;
};

// Fixture that replaces what a field reaches outside itself: the screen size, default font, audio
// device, SDL modifier state and the three hooks. The fakes are members of the fixture, so
// TearDown has to unhook them before the fixture is destroyed.
class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::SetScreenSize(1000, 1000);
        FontManager::GetInstance().SetDefaultFont(&font);
        audio::Audio::Install(&audio);
        // SDL keeps the modifier state globally. A Shift left down by an earlier test would change
        // what Insert does and make the name filter refuse digits.
        SDL_SetModState(KMOD_NONE);
        // The hooks answer, in order: does this field have the text focus, what to do with an
        // event it fires, and is its widget in the middle of a timed step. Tests steer the first
        // and third through focus and movers, and read the second from events.
        UITextField::SetHooksForTests(UITextField::Hooks{
            [this](const UITextField& f) { return &f == focus; },
            [this](const UITextField&, int32_t event) { events.push_back(event); },
            [this](const UITextField&) { return movers; },
        });
    }
    void TearDown() override
    {
        // The lambdas capture this fixture by pointer and the hooks are static, so they must be
        // emptied here. Otherwise the next field to ask for its focus would call into a destroyed
        // object.
        UITextField::SetHooksForTests({});
        audio::Audio::Install(nullptr);
        FontManager::GetInstance().SetDefaultFont(nullptr);
        SDL_SetModState(KMOD_NONE);
    }

    // An editable, left-aligned field of 0.5 x 0.04 inside its borders, holding text.
    void MakeEditable(UITextField& f, const std::u16string& text)
    {
        // SetEditable comes before SetText so that the text is never looked up as a localisation
        // key. Setting focus last makes the focus hook answer true for this field, which the key
        // repeat timer needs to run.
        f.SetFont("any");
        f.SetHJust("left");
        f.SetVJust("top");
        f.SetArea({0.0f, 0.0f}, {0.51f, 0.05f});
        f.SetEditable(true);
        f.SetText(text);
        focus = &f;
    }
    // Puts the caret at from, or selects from..to. Home and the Right presses go through OnKey, so
    // they fire events and play sounds like real keys; tests that count either clear the logs
    // after calling this.
    void Select(UITextField& f, int32_t from, int32_t to)
    {
        f.SelectAll();
        // Select by keys from a known place: Home, then the mouse is not needed.
        f.OnKey(UITextField::kKeyHome);
        // Home has put the caret at 0 and each Right moves it one character on, so from presses
        // land on from. For a plain caret this needs no knowledge of where the text is drawn.
        for (int32_t i = 0; i < from; ++i) f.OnKey(UITextField::kKeyRight);
        if (to != from) SetSelection(f, from, to);
    }
    // A drag over the characters: each character is 0.01 wide from x = 0.005 (the border).
    void SetSelection(UITextField& f, int32_t from, int32_t to)
    {
        const float y = 0.015f;
        // The extra 0.001 puts each point in the left half of its character, where the caret lands
        // before that character. For 1 to 3 the points are x = 0.016 and 0.036, inside characters
        // 1 and 3, which selects 1..3. It assumes left-justified text on the first line.
        f.SelectRange({0.005f + 0.01f * static_cast<float>(from) + 0.001f, y},
                      {0.005f + 0.01f * static_cast<float>(to) + 0.001f, y});
    }

    FakeFont font;
    SoundLog audio;
    const UITextField* focus = nullptr;
    bool movers = false;
    std::vector<int32_t> events;
};

// ---- Layout and text ---------------------------------------------------------------------------

TEST_F(TextFieldTest, LayoutPlacesTheTextByJustification)
{
    // Three characters of 10 pixels measure 31 x 21, one pixel more than their advances each way.
    // That extra pixel is part of the right, bottom and centre positions below: right gives 0.1 +
    // 0.49 - 0.031 - 0.005 = 0.554.
    UITextField f;
    f.SetFont("any");
    f.SetText(u"abc"); // measured 31 x 21 pixels
    struct Case {
        const char* h;
        const char* v;
        float x;
        float y;
    };
    // Area from (0.1, 0.2), 0.5 x 0.1 before the borders, so 0.49 x 0.09 inside.
    const Case cases[] = {
        {"left", "top", 0.1f + 0.005f, 0.2f + 0.005f},
        {"right", "bottom", 0.1f + 0.49f - 0.031f - 0.005f, 0.2f + 0.09f - 0.021f - 0.005f},
        {"center", "center", 0.1f + (0.49f - 0.031f) / 2, 0.2f + (0.09f - 0.021f) / 2},
        {"RIGHT", "Middle", 0.1f + 0.49f - 0.031f - 0.005f, 0.2f + (0.09f - 0.021f) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.h) + " " + c.v);
        f.SetHJust(c.h);
        f.SetVJust(c.v);
        f.SetArea({0.1f, 0.2f}, {0.5f, 0.1f});
        EXPECT_NEAR(f.GetTextPos().x, c.x, 1e-5f);
        EXPECT_NEAR(f.GetTextPos().y, c.y, 1e-5f);
    }
    // Right-justified text in a widget 0.5 wide ends three borders before the widget's edge.
    f.SetHJust("right");
    f.SetArea({0.0f, 0.0f}, {0.5f, 0.1f});
    // The area loses two borders, 0.5 - 0.01 = 0.49, and right justification keeps one more free,
    // so the text ends at 0.485.
    EXPECT_NEAR(f.GetTextPos().x + f.GetTextSize().x, 0.5f - 3 * 0.005f, 1e-5f);
}

// Words are matched without regard to case. A word that does not belong to the axis, or an empty
// one, gives 0, and a number without a name of its own reads back as "center".
TEST(TextFieldJust, WordsAndNumbers)
{
    EXPECT_EQ(UITextField::ParseHJust("Left"), 1);
    EXPECT_EQ(UITextField::ParseHJust("right"), 2);
    EXPECT_EQ(UITextField::ParseHJust("top"), 0); // not a horizontal word
    EXPECT_EQ(UITextField::ParseVJust("TOP"), 1);
    EXPECT_EQ(UITextField::ParseVJust("bottom"), 2);
    EXPECT_EQ(UITextField::ParseVJust(""), 0);
    EXPECT_STREQ(UITextField::GetHJustName(2), "right");
    EXPECT_STREQ(UITextField::GetVJustName(1), "top");
    EXPECT_STREQ(UITextField::GetVJustName(7), "center");
}

// The field keeps two texts: the source as it was set and the text looked up from it. An editable
// field shows its source unchanged, since what the user types must not turn into a translation.
TEST_F(TextFieldTest, LocalisesOnlyFieldsThatAreNotEditable)
{
    // The string manager is shared by the whole process and TearDown does not take this entry out
    // again, so the key has to be one that no other test uses as plain text.
    lang::StrMan::GetInstance().AddText("field_test_title", u"Hello");
    UITextField f;
    f.SetFont("any");
    f.SetText(u"field_test_title");
    EXPECT_EQ(f.GetText(), u"Hello");
    EXPECT_EQ(f.GetSourceText(), u"field_test_title");

    f.SetEditable(true);
    // Turning editing on is followed by Refresh, which works the text out again from the kept
    // source. That is why the key comes back although GetText had already returned the
    // translation.
    f.Refresh();
    EXPECT_EQ(f.GetText(), u"field_test_title");

    UITextField plain;
    plain.SetLocalize(false);
    plain.SetText(u"field_test_title");
    EXPECT_EQ(plain.GetText(), u"field_test_title");
    UITextField unknown;
    unknown.SetText(u"no such key here");
    EXPECT_EQ(unknown.GetText(), u"no such key here");
}

// The real text and the drawn text are held apart: GetText still returns "abc" while the render
// text has one X per character. Both have to keep the same length, as caret positions index either
// of them.
TEST_F(TextFieldTest, PasswordFieldsDrawOneXPerCharacter)
{
    UITextField f;
    f.SetPassword(true);
    MakeEditable(f, u"abc");
    EXPECT_EQ(f.GetText(), u"abc");
    EXPECT_EQ(f.GetRenderText(), u"XXX");
    f.OnChar(u'd');
    EXPECT_EQ(f.GetRenderText(), u"XXXX");
}

// A scale of zero is final: the later call with 2.0 changes nothing. For other scales the inverse
// is 1 / scale, so 0.5 gives 2.
TEST_F(TextFieldTest, ScaleSetToZeroStays)
{
    UITextField f;
    f.SetFontScale(0.5f);
    EXPECT_FLOAT_EQ(f.GetInverseScale(), 2.0f);
    f.SetFontScale(0.0f);
    f.SetFontScale(2.0f);
    EXPECT_EQ(f.GetFontScale(), 0.0f);
}

// Turning multi-line editing on also turns on editing and the word filter, but turning it off
// undoes neither of the others. SetEditable(false) is the call that clears the word filter as
// well.
TEST_F(TextFieldTest, EditFlagsGoTogether)
{
    UITextField f;
    f.SetMultiLineEditable(true);
    EXPECT_TRUE(f.IsEditable());
    EXPECT_TRUE(f.FiltersWords());
    f.SetMultiLineEditable(false);
    EXPECT_TRUE(f.IsEditable()); // false clears only the multi-line flag
    f.SetEditable(false);
    EXPECT_FALSE(f.FiltersWords());
}

// ---- Key table ---------------------------------------------------------------------------------

TEST_F(TextFieldTest, KeyTable)
{
    // Each row starts from "hello" with the caret or selection at from..to, presses one key and
    // gives the expected text and range. Backspace on 1..4 removes "ell" and leaves "ho" with the
    // caret at 1; Left and Right on 2..5 drop the selection and go to its start or its end.
    struct Case {
        const char* what;
        int32_t from;
        int32_t to; // selection end; equal to from for a plain caret
        uint32_t key;
        std::u16string text;
        int32_t caret;
        int32_t end;
    };
    constexpr int32_t kTextInput = UITextField::kEventTextInput;
    const Case cases[] = {
        {"backspace in the middle", 3, 3, UITextField::kKeyBackspace, u"helo", 2, 2},
        {"backspace at the start", 0, 0, UITextField::kKeyBackspace, u"hello", 0, 0},
        {"backspace on a selection", 1, 4, UITextField::kKeyBackspace, u"ho", 1, 1},
        {"delete in the middle", 1, 1, UITextField::kKeyDelete, u"hllo", 1, 1},
        {"delete at the end", 5, 5, UITextField::kKeyDelete, u"hello", 5, 5},
        {"delete on a selection", 1, 4, UITextField::kKeyDelete, u"ho", 1, 1},
        {"home", 3, 3, UITextField::kKeyHome, u"hello", 0, 0},
        {"end", 1, 1, UITextField::kKeyEnd, u"hello", 5, 5},
        {"left", 3, 3, UITextField::kKeyLeft, u"hello", 2, 2},
        {"left at the start", 0, 0, UITextField::kKeyLeft, u"hello", 0, 0},
        {"left on a selection", 2, 5, UITextField::kKeyLeft, u"hello", 2, 2},
        {"right", 3, 3, UITextField::kKeyRight, u"hello", 4, 4},
        {"right at the end", 5, 5, UITextField::kKeyRight, u"hello", 5, 5},
        {"right on a selection", 2, 5, UITextField::kKeyRight, u"hello", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UITextField f;
        MakeEditable(f, u"hello");
        Select(f, c.from, c.to);
        // These check the starting range itself. Without them a wrong range from Select would show
        // up as a failure of the key under test.
        ASSERT_EQ(f.GetCaretIndex(), c.from);
        ASSERT_EQ(f.GetSelectionEnd(), c.to);
        // Select has pressed Home and perhaps Right, which left events and sounds behind. Clearing
        // both here leaves just those of the key under test.
        events.clear();
        audio.sounds.clear();
        f.OnKey(c.key);
        EXPECT_EQ(f.GetText(), c.text);
        EXPECT_EQ(f.GetCaretIndex(), c.caret);
        EXPECT_EQ(f.GetSelectionEnd(), c.end);
        // Every key of the table fires text_input, also when it changed nothing.
        EXPECT_EQ(events, std::vector<int32_t>{kTextInput});
        EXPECT_EQ(audio.sounds, std::vector<std::string>{UITextField::kKeySound});
    }
}

// With nothing to remove, Backspace must neither step the caret below 0 nor skip its event, so
// listeners hear of the key all the same.
TEST_F(TextFieldTest, BackspaceOnAnEmptyTextStillFiresTextInput)
{
    UITextField f;
    MakeEditable(f, u"");
    f.OnKey(UITextField::kKeyBackspace);
    EXPECT_EQ(f.GetText(), u"");
    EXPECT_EQ(events, std::vector<int32_t>{UITextField::kEventTextInput});
}

TEST_F(TextFieldTest, EnterFiresTextEnterAndNeverTextInput)
{
    UITextField f;
    MakeEditable(f, u"hello");
    f.OnKey(UITextField::kKeyEnter);
    EXPECT_EQ(events, std::vector<int32_t>{UITextField::kEventTextEnter});
    EXPECT_EQ(f.GetText(), u"hello");

    // A widget in the middle of a timed step ignores Enter.
    events.clear();
    // The third hook now reports a timed step in progress, so the same key fires no event at all.
    movers = true;
    f.OnKey(UITextField::kKeyEnter);
    EXPECT_TRUE(events.empty());
}

// Three groups of keys: Shift and Ctrl alone make neither sound nor event, a key outside the table
// makes the sound only, and the table keys make both. Letters get into the text through OnChar,
// not OnKey.
TEST_F(TextFieldTest, ModifierKeysAloneAreSilentAndOtherKeysFireNothing)
{
    UITextField f;
    MakeEditable(f, u"hello");
    f.OnKey(UITextField::kKeyShift);
    f.OnKey(UITextField::kKeyCtrl);
    EXPECT_TRUE(audio.sounds.empty());
    f.OnKey('A'); // not in the table: the sound only
    EXPECT_EQ(audio.sounds, std::vector<std::string>{UITextField::kKeySound});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(f.GetText(), u"hello");
}

// ---- Typing --------------------------------------------------------------------------------------

TEST_F(TextFieldTest, TypingInsertsAtTheCaret)
{
    UITextField f;
    MakeEditable(f, u"hllo");
    Select(f, 1, 1);
    events.clear();
    f.OnChar(u'e');
    EXPECT_EQ(f.GetText(), u"hello");
    EXPECT_EQ(f.GetCaretIndex(), 2);
    EXPECT_EQ(f.GetSelectionEnd(), 2);
    EXPECT_EQ(events, std::vector<int32_t>{UITextField::kEventCharInput});
}

// SelectAll leaves the caret at 0 and the selection end at the length, so the typed x replaces all
// five characters. EndEdit then moves the caret to the end although Home had just put it at 0.
TEST_F(TextFieldTest, SettingTextOrEndingAnEditPutsTheCaretAtTheEnd)
{
    UITextField f;
    MakeEditable(f, u"hello");
    EXPECT_EQ(f.GetCaretIndex(), 5);
    EXPECT_EQ(f.GetSelectionEnd(), 5);
    f.SelectAll();
    EXPECT_EQ(f.GetCaretIndex(), 0);
    f.OnChar(u'x');
    EXPECT_EQ(f.GetText(), u"x");
    f.OnKey(UITextField::kKeyHome);
    f.EndEdit();
    EXPECT_EQ(f.GetSourceText(), u"x");
    EXPECT_EQ(f.GetCaretIndex(), 1);
    EXPECT_EQ(f.GetSelectionEnd(), 1);
}

TEST_F(TextFieldTest, MaxInputKeepsTypingOutButASelectionIsStillReplaced)
{
    UITextField f;
    // The limit counts characters already in the text: with five in place the sixth, f, is
    // refused, yet its char_input event is still sent.
    f.SetMaxInput(5);
    MakeEditable(f, u"");
    for (char16_t c : std::u16string(u"abcdef")) f.OnChar(c);
    EXPECT_EQ(f.GetText(), u"abcde");
    // The refused sixth character still fired char_input.
    EXPECT_EQ(events.size(), 6u);

    SetSelection(f, 1, 3);
    ASSERT_EQ(f.GetCaretIndex(), 1);
    ASSERT_EQ(f.GetSelectionEnd(), 3);
    // The text is already at its limit of 5, but the selected "bc" goes first: 5 - 2 + 1 = 4
    // characters, so X is accepted and the caret ends after it at 2.
    f.OnChar(u'X');
    EXPECT_EQ(f.GetText(), u"aXde");
    EXPECT_EQ(f.GetCaretIndex(), 2);
}

TEST_F(TextFieldTest, TextThatNoLongerFitsIsCutFromItsEnd)
{
    // 0.97 x 0.5 - 0.01 = 0.475 wide: 47 characters measure 0.471, 48 measure 0.481.
    UITextField f;
    // The caret is at the end after SetText, so b becomes character 47 and still fits. The c would
    // be character 48, is over the width and is cut off again, which leaves the caret at 47.
    MakeEditable(f, std::u16string(46, u'a'));
    f.OnChar(u'b');
    EXPECT_EQ(f.GetText().size(), 47u);
    f.OnChar(u'c');
    EXPECT_EQ(f.GetText(), std::u16string(46, u'a') + u"b");
    EXPECT_EQ(f.GetSourceText(), f.GetText());
    EXPECT_EQ(f.GetCaretIndex(), 47);
}

TEST_F(TextFieldTest, NameFilter)
{
    struct Case {
        char16_t ch;
        bool shift;
        bool accepted;
    };
    // The refused '@', '[', '`' and '{' are the direct neighbours of A-Z and a-z in the character
    // table, so a range that is one too wide fails here. The last four are letters outside plain
    // ASCII and are refused as well.
    const Case cases[] = {
        {u'a', false, true},  {u'Z', true, true},       {u'7', false, true},   {u'7', true, false},
        {u'0', false, true},  {u'9', false, true},      {u' ', false, false},  {u'_', false, false},
        {u'@', false, false}, {u'[', false, false},     {u'`', false, false},  {u'{', false, false},
        {0x00E9, false, false}, {0x00C0, false, false}, {0x0100, false, false}, {0x0416, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ch));
        // The filter takes the Shift state from SDL and not from the character alone, so the state
        // is set for each row: 7 passes without Shift and is refused with it.
        SDL_SetModState(c.shift ? KMOD_LSHIFT : KMOD_NONE);
        EXPECT_EQ(ui::AcceptNameCharacter(c.ch), c.accepted);
    }

    UITextField f;
    f.SetCharFilter(ui::AcceptNameCharacter);
    MakeEditable(f, u"");
    SDL_SetModState(KMOD_NONE);
    // Of "a 7!" the space and the exclamation mark are dropped, and so is the accented letter
    // after them. Two events for five characters: a character the filter refuses fires nothing,
    // whereas one refused by the length limit does.
    for (char16_t c : std::u16string(u"a 7!")) f.OnChar(c);
    f.OnChar(0x00E9);
    EXPECT_EQ(f.GetText(), u"a7");
    // A refused character fires nothing.
    EXPECT_EQ(events.size(), 2u);
}

// The check is off by default, so the first accented letter goes in although the font has no glyph
// for it. Switching the check on applies to characters typed from then on; the letter already in
// the text stays.
TEST_F(TextFieldTest, GlyphCheckRefusesCharactersTheFontCannotDraw)
{
    UITextField f;
    MakeEditable(f, u"");
    f.OnChar(0x00E9);
    EXPECT_EQ(f.GetText(), u"\u00e9");
    f.SetGlyphCheck(true);
    f.OnChar(0x00E8);
    f.OnChar(u'x');
    EXPECT_EQ(f.GetText(), u"\u00e9x");
}

// ---- Caret --------------------------------------------------------------------------------------

TEST_F(TextFieldTest, CaretAtPoints)
{
    UITextField f;
    MakeEditable(f, u"hello"); // characters from x = 0.005, 0.01 each
    struct Case {
        float x;
        int32_t caret;
    };
    // Character i covers 0.005 + 0.01 i up to 0.01 more, and the caret goes before or after it
    // depending on which half is hit. 0.026 is in the left half of character 2 and gives 2; 0.031
    // is past its middle at 0.030 and gives 3.
    const Case cases[] = {
        {0.0f, 0},     {-0.2f, 0},     {0.006f, 0}, // left of the text or in the left half of "h"
        {0.012f, 1},   {0.026f, 2},    {0.031f, 3},  // right halves move past the character
        {0.052f, 5},   {0.054f, 5},    {0.4f, 5},    // right of the end: the length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        f.SetCaretAtPoint({c.x, 0.015f});
        EXPECT_EQ(f.GetCaretIndex(), c.caret);
        EXPECT_EQ(f.GetSelectionEnd(), c.caret);
    }
    // A drag backwards selects the same range as one forwards.
    f.SelectRange({0.043f, 0.015f}, {0.012f, 0.015f});
    // The drag starts at 0.043, past the middle of character 3, which gives 4, and ends at 0.012,
    // which gives 1. The two are put in order, so the caret index is never greater than the
    // selection end.
    EXPECT_EQ(f.GetCaretIndex(), 1);
    EXPECT_EQ(f.GetSelectionEnd(), 4);
}

TEST_F(TextFieldTest, CaretGeometry)
{
    UITextField f;
    MakeEditable(f, u"hello");
    Select(f, 2, 2);
    // Caret offsets are measured from the start of the text, not from the widget's edge: two
    // characters make 0.02, without the border of 0.005.
    EXPECT_NEAR(f.GetCaretOffset().x, 0.02f, 1e-5f);
    EXPECT_NEAR(f.GetCaretSize().x, 0.01f, 1e-5f); // 10 pixels
    EXPECT_GT(f.GetCaretSize().y, 0.0f);
    f.OnKey(UITextField::kKeyEnd);
    EXPECT_NEAR(f.GetCaretOffset().x, 0.05f, 1e-5f);

    // A selection: the caret spans it.
    SetSelection(f, 1, 4);
    EXPECT_NEAR(f.GetCaretOffset().x, 0.01f, 1e-5f);
    EXPECT_NEAR(f.GetCaretSize().x, 0.03f, 1e-5f);

    // Centred text: the caret stands half its width further left.
    UITextField centred;
    MakeEditable(centred, u"hello");
    // This has to follow MakeEditable, which sets left justification itself.
    centred.SetHJust("center");
    Select(centred, 2, 2);
    EXPECT_NEAR(centred.GetCaretOffset().x, 0.02f - 0.005f, 1e-5f);
}

// Presses random keys, types, drags and clicks, and checks after each step that 0 <= caret <=
// selection end <= length, and that the drawn text is as long as the real one. Indexing the text
// by caret or selection relies on this.
TEST_F(TextFieldTest, CaretStaysInsideTheTextWhateverTheKeys)
{
    const uint32_t keys[] = {UITextField::kKeyBackspace, UITextField::kKeyDelete, UITextField::kKeyLeft,
                             UITextField::kKeyRight,     UITextField::kKeyHome,   UITextField::kKeyEnd,
                             UITextField::kKeyUp,        UITextField::kKeyDown,   'x'};
    // The fixed seed repeats the same run on every start, so a failing step number can be reached
    // again in the debugger.
    std::mt19937 random(7);
    UITextField f;
    f.SetMaxInput(12);
    MakeEditable(f, u"abc def");
    for (int step = 0; step < 2000; ++step) {
        // 0 to 8 choose one of the nine keys, 9 types a letter, 10 drags and 11 clicks. Drag ends
        // go up to 13 and clicks up to x = 0.199, beyond the 12 characters the limit allows, so
        // points right of the text are covered too.
        const uint32_t pick = random() % 12;
        if (pick < 9) f.OnKey(keys[pick]);
        else if (pick == 9) f.OnChar(static_cast<char16_t>(u'a' + random() % 26));
        else if (pick == 10) SetSelection(f, static_cast<int32_t>(random() % 14), static_cast<int32_t>(random() % 14));
        else f.SetCaretAtPoint({static_cast<float>(random() % 200) / 1000.0f, 0.015f});
        const int32_t length = static_cast<int32_t>(f.GetText().size());
        ASSERT_LE(0, f.GetCaretIndex()) << step;
        ASSERT_LE(f.GetCaretIndex(), f.GetSelectionEnd()) << step;
        ASSERT_LE(f.GetSelectionEnd(), length) << step;
        ASSERT_EQ(f.GetRenderText().size(), f.GetText().size()) << step;
    }
}

// ---- Key repeat ------------------------------------------------------------------------------------

TEST_F(TextFieldTest, HeldBackspaceRepeatsAfterOneSecondThenEveryFifth)
{
    UITextField f;
    MakeEditable(f, std::u16string(40, u'a'));
    // Frames of 1/64 s add up exactly: the first repeat comes on frame 65, the next 13 frames
    // (0.203 s) later.
    const float frame = 1.0f / 64.0f;
    f.OnKey(UITextField::kKeyBackspace);
    std::vector<int> deletedAt;
    // Taken after the first press, which deletes a character at once; the list then holds only the
    // frames in which a repeat deleted something.
    size_t length = f.GetText().size();
    for (int n = 1; n <= 100; ++n) {
        // The timer starts at 1 second. After 64 frames of 1/64 s it is exactly 0, which is not
        // yet enough, so frame 65 repeats. The next wait of 0.2 s needs 12.8 frames, hence 13: 65,
        // 78, 91, and 104 would lie outside the loop.
        f.TickRepeat(frame);
        f.OnKeyRepeat(UITextField::kKeyBackspace);
        if (f.GetText().size() != length) {
            deletedAt.push_back(n);
            length = f.GetText().size();
        }
    }
    EXPECT_EQ(deletedAt, (std::vector<int>{65, 78, 91}));
}

// The press itself still deletes one character without the focus, but 200 ticks of 0.1 s leave the
// timer at its full second, so not one repeat follows.
TEST_F(TextFieldTest, RepeatTimerRunsOnlyWithTheTextFocus)
{
    UITextField f;
    MakeEditable(f, u"abc");
    focus = nullptr;
    f.OnKey(UITextField::kKeyBackspace);
    for (int n = 0; n < 200; ++n) {
        f.TickRepeat(0.1f);
        f.OnKeyRepeat(UITextField::kKeyBackspace);
    }
    EXPECT_EQ(f.GetText(), u"ab");
    EXPECT_FLOAT_EQ(f.GetRepeatTimer().remaining, 1.0f);
}

// ---- Clipboard ---------------------------------------------------------------------------------------

class TextFieldClipboardTest : public TextFieldTest {
protected:
    void SetUp() override
    {
        // SDL's clipboard needs the video subsystem, so the tests are skipped where none can
        // start. GTEST_SKIP returns from here before the base SetUp has run, and GoogleTest calls
        // TearDown all the same; the video flag tells it that there is nothing to undo.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
        video = true;
        TextFieldTest::SetUp();
    }
    void TearDown() override
    {
        if (!video) return;
        // Undone in the reverse order of SetUp, and SDL_QuitSubSystem pairs with the one
        // successful SDL_InitSubSystem, as SDL counts these calls.
        TextFieldTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Pastes with Shift+Insert. The field reads Shift from SDL's state, so it is down just for the
    // key press. The ASSERT leaves only this helper when it fails; the calling test goes on with
    // its own checks.
    void Paste(UITextField& f, const std::u16string& clip)
    {
        ASSERT_TRUE(input::CopyToClipboard(clip));
        SDL_SetModState(KMOD_LSHIFT);
        f.OnKey(UITextField::kKeyInsert);
        SDL_SetModState(KMOD_NONE);
    }
    std::string Clipboard()
    {
        std::string text;
        input::PasteFromClipboard(text);
        return text;
    }
    bool video = false;
};

TEST_F(TextFieldClipboardTest, PasteAppendsAtTheEndAndPassesLikeTyping)
{
    struct Case {
        const char* what;
        int32_t maxInput;
        bool nameFilter;
        std::u16string clip;
        std::u16string expected;
    };
    // Characters refused by the filter do not use up the limit: "-d-e-f" on "abc" with a limit of
    // 5 skips the dashes, takes d and e and stops at f.
    const Case cases[] = {
        {"appended at the end, not at the caret", 256, false, u"XY", u"abcXY"},
        {"capped at the limit", 5, false, u"defgh", u"abcde"},
        {"exactly to the limit", 6, false, u"def", u"abcdef"},
        // Shift is down for Shift+Insert, so the name filter keeps digits out of a paste.
        {"filtered", 256, true, u"d 1!\u00e9e", u"abcde"},
        {"filtered and capped", 5, true, u"-d-e-f", u"abcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UITextField f;
        f.SetMaxInput(c.maxInput);
        if (c.nameFilter) f.SetCharFilter(ui::AcceptNameCharacter);
        MakeEditable(f, u"abc");
        // With the caret at 1, inserting there would give "aXYbc"; the expected "abcXY" shows that
        // a paste goes to the end wherever the caret is.
        Select(f, 1, 1);
        events.clear();
        Paste(f, c.clip);
        EXPECT_EQ(f.GetText(), c.expected);
        EXPECT_EQ(f.GetCaretIndex(), static_cast<int32_t>(c.expected.size()));
        // However many characters go in or are refused, a paste sends a single text_input and no
        // char_input.
        EXPECT_EQ(events, std::vector<int32_t>{UITextField::kEventTextInput});
    }
}

TEST_F(TextFieldClipboardTest, PasteIsCutToTheFieldWidth)
{
    UITextField f;
    MakeEditable(f, u"abc");
    Paste(f, std::u16string(60, u'z'));
    // 3 + 44 = 47 characters, the most that fit into this field's width: 47 measure 0.471 against
    // the 0.475 allowed, 48 measure 0.481.
    EXPECT_EQ(f.GetText(), u"abc" + std::u16string(44, u'z'));
}

TEST_F(TextFieldClipboardTest, PasteOutsideTheBasicPlaneKeepsSurrogatePairsWhole)
{
    const std::u16string face = u"\U0001F600"; // two UTF-16 units
    ASSERT_EQ(face.size(), 2u);
    struct Case {
        int32_t maxInput;
        std::u16string expected;
    };
    // A pair counts as two units. With a limit of 3 it fills the text and b is refused; with a
    // limit of 2 it would make 3, so it is left out whole, and the paste goes on and still takes
    // b.
    const Case cases[] = {
        {256, u"a" + face + u"b"},
        {3, u"a" + face},  // the pair fits, then the limit
        {2, u"ab"},        // half a pair never goes in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxInput);
        UITextField f;
        f.SetMaxInput(c.maxInput);
        MakeEditable(f, u"a");
        Paste(f, face + u"b");
        EXPECT_EQ(f.GetText(), c.expected);
    }
    // A font check cannot draw either half: the pair is refused whole.
    UITextField checked;
    checked.SetGlyphCheck(true);
    MakeEditable(checked, u"a");
    Paste(checked, face + u"b");
    EXPECT_EQ(checked.GetText(), u"ab");
}

TEST_F(TextFieldClipboardTest, EmptyClipboardChangesNothing)
{
    UITextField f;
    MakeEditable(f, u"abc");
    ASSERT_TRUE(input::CopyToClipboard(u""));
    // Shift stays down to the end of this test; TearDown of the base fixture releases it.
    SDL_SetModState(KMOD_LSHIFT);
    f.OnKey(UITextField::kKeyInsert);
    EXPECT_EQ(f.GetText(), u"abc");
}

TEST_F(TextFieldClipboardTest, CopyTakesTheSelectionOrTheWholeText)
{
    UITextField f;
    MakeEditable(f, u"hello");
    SetSelection(f, 1, 3);
    SDL_SetModState(KMOD_LCTRL);
    f.OnKey(UITextField::kKeyInsert);
    EXPECT_EQ(Clipboard(), "el");
    // Leaves a plain caret with no selection, so Ctrl+Insert now copies all of "hello" instead of
    // "el".
    Select(f, 2, 2);
    SDL_SetModState(KMOD_LCTRL);
    f.OnKey(UITextField::kKeyInsert);
    EXPECT_EQ(Clipboard(), "hello");
}

TEST_F(TextFieldClipboardTest, PasswordFieldsCopyNothing)
{
    UITextField f;
    f.SetPassword(true);
    MakeEditable(f, u"abc");
    // A known text is put there first, so that a copy of either the real characters or the X marks
    // would show as a change.
    ASSERT_TRUE(input::CopyToClipboard(u"before"));
    for (bool selected : {false, true}) {
        if (selected) SetSelection(f, 0, 2);
        SDL_SetModState(KMOD_LCTRL);
        f.OnKey(UITextField::kKeyInsert);
        EXPECT_EQ(Clipboard(), "before");
    }
}

// ---- Several lines ---------------------------------------------------------------------------------

// An area 0.1 wide inside its borders: ten characters a line, lines 0.02 high.
class TextFieldLinesTest : public TextFieldTest {
protected:
    void MakeMultiLine(UITextField& f, const std::u16string& text)
    {
        f.SetFont("any");
        f.SetHJust("left");
        f.SetVJust("top");
        // Two borders of 0.005 come off each axis, which leaves 0.1 x 0.2. SetMultiLineEditable
        // makes the field editable as well, so SetEditable is not needed.
        f.SetArea({0.0f, 0.0f}, {0.11f, 0.21f});
        f.SetMultiLineEditable(true);
        f.SetText(text);
        focus = &f;
    }
};

TEST_F(TextFieldLinesTest, AWordBeingTypedMovesToTheNextLineOnceItNoLongerFits)
{
    UITextField f;
    MakeMultiLine(f, u"aaaa bbbbbbbb");
    math::Vec2 end, size;
    int32_t lines = 0;
    // "aaaa bbb" fits on the first line, but the whole word does not: the end goes down.
    f.MeasureToIndex(f.GetRenderText(), 8, end, size, lines);
    EXPECT_EQ(lines, 2);
    // The end stands after the third b on the second line: 3 x 10 + 1 = 31 pixels. Index 8 less
    // the 5 characters of "aaaa " on the line above gives that 3.
    EXPECT_NEAR(end.x, 0.031f, 1e-5f);
    EXPECT_NEAR(end.y, 0.021f, 1e-5f);
    // At a word's end, or in the first word, nothing moves.
    f.MeasureToIndex(f.GetRenderText(), 4, end, size, lines);
    EXPECT_EQ(lines, 1);
    EXPECT_NEAR(end.x, 0.041f, 1e-5f);
    UITextField single;
    MakeMultiLine(single, u"aaaaaaaaaaaaaaaaaaaa");
    single.MeasureToIndex(single.GetRenderText(), 5, end, size, lines);
    // A word longer than a whole line has no earlier word to break after, so an index inside its
    // first ten characters stays on the first line.
    EXPECT_EQ(lines, 1);
}

TEST_F(TextFieldLinesTest, UpAndDownMoveBetweenLines)
{
    UITextField f;
    MakeMultiLine(f, u"aaaa bbbbbbbb");
    Select(f, 2, 2);
    EXPECT_NEAR(f.GetCaretOffset().y, 0.0f, 1e-5f);
    f.OnKey(UITextField::kKeyUp); // already on the first line
    EXPECT_EQ(f.GetCaretIndex(), 2);
    f.OnKey(UITextField::kKeyDown);
    // The second line starts at index 5, after "aaaa ", and the caret keeps its column: 5 + 2 = 7.
    // Up takes it back to 2 the same way.
    EXPECT_EQ(f.GetCaretIndex(), 7);
    EXPECT_NEAR(f.GetCaretOffset().y, 0.02f, 1e-5f);
    f.OnKey(UITextField::kKeyUp);
    EXPECT_EQ(f.GetCaretIndex(), 2);
}

TEST_F(TextFieldLinesTest, SelectionRectangles)
{
    UITextField f;
    MakeMultiLine(f, u"aaaa bbbbbbbb cccccccc");
    // A selection inside one line: the caret shows it.
    SetSelection(f, 1, 3);
    EXPECT_TRUE(f.GetSelectionRects().empty());

    // From the first line to the third: to the right edge, a full line, up to the end.
    f.SelectAll();
    f.OnKey(UITextField::kKeyHome);
    for (int i = 0; i < 2; ++i) f.OnKey(UITextField::kKeyRight);
    // Lines start at indices 0, 5 and 14. The first point hits character 2 of line one; the second
    // has y = 0.055, in line three (0.045 to 0.065), and hits its character 3, so the selection
    // ends at 14 + 3 = 17.
    f.SelectRange({0.005f + 0.021f, 0.015f}, {0.005f + 0.031f, 0.055f});
    ASSERT_EQ(f.GetCaretIndex(), 2);
    ASSERT_EQ(f.GetSelectionEnd(), 17);
    const auto& rects = f.GetSelectionRects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_NEAR(rects[0].x, 0.02f, 1e-5f);
    EXPECT_NEAR(rects[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(rects[0].width, 0.1f - 0.02f, 1e-5f);
    EXPECT_NEAR(rects[1].x, 0.0f, 1e-5f);
    EXPECT_NEAR(rects[1].y, 0.02f, 1e-5f);
    EXPECT_NEAR(rects[1].width, 0.1f, 1e-5f);
    EXPECT_NEAR(rects[2].y, 0.04f, 1e-5f);
    EXPECT_NEAR(rects[2].width, 0.03f, 1e-5f);

    // A caret at a soft line break marks both ends of the break.
    Select(f, 5, 5);
    ASSERT_EQ(f.GetCaretIndex(), 5);
    // Index 5 is both the end of line one and the start of line two, so two thin marks are given,
    // the second one line lower at 0.02.
    ASSERT_EQ(f.GetSelectionRects().size(), 2u);
    EXPECT_NEAR(f.GetSelectionRects()[0].width, 0.002f, 1e-6f);
    EXPECT_NEAR(f.GetSelectionRects()[1].y, 0.02f, 1e-5f);
}

// ---- Drawing ---------------------------------------------------------------------------------------

class TextFieldDrawTest : public TextFieldTest {
protected:
    void SetUp() override
    {
        TextFieldTest::SetUp();
        Graphics::Create(std::make_unique<RecordingGraphics>());
        // The cast relies on the type passed to Create in the line above. The pointer must not be
        // used after Graphics::Destroy in TearDown.
        graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    }
    void TearDown() override
    {
        // The graphics object goes first, while the fake font and the hooks are still in place;
        // the base fixture then removes those.
        Graphics::Destroy();
        TextFieldTest::TearDown();
    }
    RecordingGraphics* graphics = nullptr;
};

TEST_F(TextFieldDrawTest, DrawsTheRenderTextInsideTheBorders)
{
    UITextField f;
    f.SetFont("any");
    f.SetHJust("left");
    f.SetVJust("top");
    f.SetPassword(true);
    f.SetArea({0.1f, 0.2f}, {0.5f, 0.1f});
    f.SetText(u"ab");
    // Set to off so that the check after the draw can tell whether Render put the filtering back
    // as it found it.
    graphics->SetFilteringCache(false);
    graphics->ClearCalls();
    ASSERT_TRUE(f.Render({0.0f, 0.0f}, 1.0f));
    std::vector<Vertex2D> vertices;
    for (const auto* call : graphics->FindAll("DrawVertex2D")) {
        vertices.insert(vertices.end(), call->vertices.begin(), call->vertices.end());
    }
    // The render text is "XX": two glyphs of two triangles, six vertices each.
    ASSERT_EQ(vertices.size(), 12u);
    EXPECT_NEAR(vertices[1].x, 105.0f, 0.5f); // (0.1 + border) x 1000
    EXPECT_NEAR(vertices[1].y, 205.0f, 0.5f);
    // The bounds of the drawn text, and the filtering as it was.
    EXPECT_NEAR(f.GetTextBounds()[0], 0.105f, 1e-4f);
    EXPECT_NEAR(f.GetTextBounds()[2], 0.02f, 1e-4f);
    EXPECT_FALSE(graphics->GetFiltering());
    EXPECT_EQ(font.scale, 1.0f);

    // Nothing to draw: an empty text that cannot be edited, or no font at all.
    UITextField empty;
    empty.SetFont("any");
    EXPECT_FALSE(empty.Render({0.0f, 0.0f}, 1.0f));
    // With no default font the field made next has nothing to measure or draw with, so Render
    // returns false even though it has text.
    FontManager::GetInstance().SetDefaultFont(nullptr);
    UITextField fontless;
    fontless.SetText(u"abc");
    EXPECT_FALSE(fontless.Render({0.0f, 0.0f}, 1.0f));
}

TEST_F(TextFieldDrawTest, UnderlinedTextGetsABlackLineUnderEachLine)
{
    for (const bool underline : {false, true}) {
        SCOPED_TRACE(underline ? "underlined" : "plain");
        UITextField f;
        f.SetFont("any");
        f.SetHJust("left");
        f.SetVJust("top");
        f.SetArea({0.1f, 0.2f}, {0.5f, 0.1f});
        f.SetColor(0xFFFFFFFFu);
        f.SetUnderline(underline);
        f.SetText(u"abc");
        graphics->ClearCalls();
        ASSERT_TRUE(f.Render({0.0f, 0.0f}, 1.0f));
        std::vector<const RecordingGraphics::Call*> lines;
        for (const auto* call : graphics->FindAll("DrawVertex2D")) {
            // The text is white, so a first vertex in opaque black marks the underline and keeps
            // glyph draws out of the count.
            if (!call->vertices.empty() && call->vertices[0].color == 0xFF000000u) lines.push_back(call);
        }
        ASSERT_EQ(lines.size(), underline ? 1u : 0u);
        if (underline) {
            // Under the three glyphs (30 pixels from x = 105), one pixel high.
            const testsupport::QuadBox box = testsupport::BoxOf(*lines[0]);
            const float x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1;
            EXPECT_NEAR(x0, 105.0f, 0.5f);
            EXPECT_NEAR(x1, 135.0f, 0.5f);
            EXPECT_NEAR(y1 - y0, 1.0f, 1e-4f);
            EXPECT_GT(y0, 205.0f);
        }
        // The font's draw settings are back for the next text.
        EXPECT_FALSE(font.showLineMarkers);
    }
}

TEST_F(TextFieldDrawTest, EditableFieldWithTheFocusDrawsWithoutACaretImage)
{
    UITextField f;
    MakeEditable(f, u"abc");
    SetSelection(f, 0, 2);
    EXPECT_TRUE(f.Render({0.0f, 0.0f}, 2.0f));
    UITextField empty;
    MakeEditable(empty, u"");
    // An empty text still renders when the field is editable and has the focus, unlike the empty
    // field that cannot be edited, where Render returns false.
    EXPECT_TRUE(empty.Render({0.0f, 0.0f}, 1.0f));
}

// ---- Copies and animations ------------------------------------------------------------------------------

TEST_F(TextFieldTest, CopiesTakeTheTextButNotTheOwnerOrTheAnimations)
{
    UITextField f;
    MakeEditable(f, u"abc");
    ASSERT_NE(f.AddAnimation("bounce", ""), nullptr);
    UITextField copy(f);
    EXPECT_EQ(copy.GetText(), u"abc");
    EXPECT_TRUE(copy.IsEditable());
    EXPECT_EQ(copy.GetAnimationCount(), 0u);
    copy = f;
    EXPECT_EQ(copy.GetAnimationCount(), 0u);
    EXPECT_EQ(f.GetAnimationCount(), 1u);
}

TEST_F(TextFieldTest, AnimationQueueRunsItsHeadOnly)
{
    UITextField f;
    MakeEditable(f, u"abc");
    // A name that is not known gives null and adds nothing, so the drop added next becomes the
    // head of the queue.
    EXPECT_EQ(f.AddAnimation("no_such_animation", ""), nullptr);
    FontAnimation* first = f.AddAnimationSpec("drop[time[0.1], delay[0]]");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "drop");
    EXPECT_EQ(first->GetText(), u"abc"); // the head starts at once
    FontAnimation* second = f.AddAnimation("Bounce", "");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->GetText().empty()); // waits its turn
    // Names are found without regard to case: the entry was added as "Bounce".
    EXPECT_EQ(f.FindAnimation("BOUNCE"), second);
    EXPECT_TRUE(f.HasOneShotAnimation()); // drop runs once

    // false removes the head alone and true, further down, empties the queue. Bounce moves up to
    // the head but its text stays empty, because this call does not start it.
    f.ClearAnimations(false);
    EXPECT_EQ(f.GetFirstAnimation(), second);
    EXPECT_EQ(second->GetText(), u""); // dropping the head by hand starts nothing
    EXPECT_FALSE(f.HasOneShotAnimation());
    f.ClearAnimations(true);
    EXPECT_EQ(f.GetAnimationCount(), 0u);
    f.UpdateAnimations(0.1f); // an empty queue is fine
}

} // namespace
