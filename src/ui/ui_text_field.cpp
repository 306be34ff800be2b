/*
 * Holds one text, edits it from keys, characters and the clipboard, and draws it with its caret or
 * selection. Text flows one way: sourceText_, perhaps filtered, becomes text_, perhaps translated,
 * and then renderText_, perhaps masked; SetText and EndEdit start that flow and Refresh finishes
 * it. UpdateCaret measures the caret late and keeps the result until an index changes or
 * ForgetCaret is called, so code that changes what it measures from must call ForgetCaret. Render
 * changes settings on a font the field does not own and puts them back, because the measuring code
 * counts on a font at scale 1.
 */
#include "ui/ui_text_field.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/console.h"
#include "audio/base_audio.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "platform/clipboard.h"
#include "platform/keyboard.h"
#include "text/font.h"
#include "text/font_manager.h"
#include "text/freetype_font.h"
#include "text/swear.h"
#include "ui/ui_manager.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace ui {

// Named, not anonymous: unity builds put several sources in one unit.
namespace text_field_detail {

// One set of hooks serves all fields in the process. It is built at the first call, so it does not
// depend on the order in which statics of other sources are set up.
UITextField::Hooks& TestHooks()
{
    static UITextField::Hooks hooks;
    return hooks;
}

// The width of one pixel when the whole screen counts as 1: at 1000 pixels it is 0.001. The lower
// bound of 1 keeps the division sound while the screen reports a width of 0.
float PixelW()
{
    return 1.0f / static_cast<float>(std::max<uint32_t>(gfx::GetScreenWidth(), 1u));
}

float PixelH()
{
    return 1.0f / static_cast<float>(std::max<uint32_t>(gfx::GetScreenHeight(), 1u));
}

// Only a blank, a tab and a line feed end a word. Punctuation counts as part of it, so "end." is
// one word of four characters when MeasureToIndex looks for a line break.
bool IsWordChar(char16_t c)
{
    return c != u' ' && c != u'\t' && c != u'\n';
}

// The first unit of a UTF-16 pair; Paste uses this with the next test to keep both units together.
bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The box the field measures in: the area at scale 1.
math::Vec2 MeasureBox(const math::Vec2& area, float scale)
{
    // Measuring at scale 1 in a box divided by the scale breaks lines where the scaled text would
    // break. An area 0.4 wide at scale 2 gives a box 0.2 wide, and results must be multiplied by 2
    // to get back to the screen. A scale of 0 or less would make no usable box, so the area is
    // returned as it is.
    return scale > 0.0f ? math::Vec2{area.x / scale, area.y / scale} : area;
}

// ---- The owner widget ----
// The only places the field reaches its widget.
namespace owner {

void FireEvent(UIWidget* widget, int32_t event)
{
    widget->FireEvent(event);
}

bool HasMovers(const UIWidget* widget)
{
    return widget->HasMovers();
}

bool HitTest(const UIWidget* widget, const math::Vec2& point)
{
    // The widget's hit test is not const; asking it changes nothing of the field.
    return const_cast<UIWidget*>(widget)->HitTest(point);
}

} // namespace owner

} // namespace text_field_detail

namespace tfd = text_field_detail;

// The answer for a digit depends on the keyboard at the moment of the call, not on the character
// alone. Letters outside A to Z are refused, accented ones included.
bool AcceptNameCharacter(char16_t ch)
{
    if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z')) return true;
    if (ch >= u'0' && ch <= u'9') return !input::IsShiftDown();
    return false;
}

// ---- Life ------------------------------------------------------------------------------------

UITextField::UITextField() : repeatTimer_(kRepeatDelay)
{
    // A negative remainder marks the timer as idle: TickRepeat leaves it alone until OnKey loads
    // the full duration.
    repeatTimer_.remaining = -1.0f;
}

UITextField::~UITextField()
{
    delete caretSprite_;
}

UITextField::UITextField(const UITextField& other) : repeatTimer_(kRepeatDelay)
{
    repeatTimer_.remaining = -1.0f;
    CopySettings(other);
}

UITextField& UITextField::operator=(const UITextField& other)
{
    if (this != &other) CopySettings(other);
    return *this;
}

// The copy takes the text, the layout, the caret indexes and even the running repeat timer. The
// font pointer is shared with the other field, as neither owns it. A new member that belongs to
// the settings must be added here, since both the copy constructor and the assignment rely on this
// list.
void UITextField::CopySettings(const UITextField& other)
{
    textPos_ = other.textPos_;
    textSize_ = other.textSize_;
    border_ = other.border_;
    vJust_ = other.vJust_;
    hJust_ = other.hJust_;
    areaOrigin_ = other.areaOrigin_;
    areaSize_ = other.areaSize_;
    std::copy(std::begin(other.textBounds_), std::end(other.textBounds_), std::begin(textBounds_));
    text_ = other.text_;
    sourceText_ = other.sourceText_;
    renderText_ = other.renderText_;
    fontName_ = other.fontName_;
    font_ = other.font_;
    colour_ = other.colour_;
    scale_ = other.scale_;
    inverseScale_ = other.inverseScale_;
    rotation_ = other.rotation_;
    caretIndex_ = other.caretIndex_;
    selectionEnd_ = other.selectionEnd_;
    maxInput_ = other.maxInput_;
    caretSize_ = other.caretSize_;
    caretOffset_ = other.caretOffset_;
    scaledCaretOffset_ = other.scaledCaretOffset_;
    repeatTimer_ = other.repeatTimer_;
    repeating_ = other.repeating_;
    localize_ = other.localize_;
    editable_ = other.editable_;
    multiLine_ = other.multiLine_;
    filterWords_ = other.filterWords_;
    underline_ = other.underline_;
    password_ = other.password_;
    charFilter_ = other.charFilter_;
    pixelSnap_ = other.pixelSnap_;
    glyphCheck_ = other.glyphCheck_;
    selectionRects_ = other.selectionRects_;
    // The owner, the animation queue and the caret sprite belong to each field alone.
    animations_.clear();
    // The cached indexes are this field's own. Without this, equal indexes would make UpdateCaret
    // keep geometry measured for the earlier text.
    ForgetCaret();
}

// The hooks replace the real paths for all fields until the next call. Each one is tested on its
// own, so a set with empty members gives the real paths back.
void UITextField::SetHooksForTests(Hooks hooks)
{
    tfd::TestHooks() = std::move(hooks);
}

// ---- Owner and manager -----------------------------------------------------------------------

bool UITextField::HasTextFocus() const
{
    if (tfd::TestHooks().hasTextFocus) return tfd::TestHooks().hasTextFocus(*this);
    // Without a manager no field has the focus, so neither the caret nor the key repeat runs.
    const UIManager* manager = UIManager::Existing();
    return manager && manager->GetFocusedTextField() == this;
}

// A set hook takes the event in place of the owner. A field with neither drops it silently.
void UITextField::FireOwnerEvent(int32_t event)
{
    if (tfd::TestHooks().fireEvent) {
        tfd::TestHooks().fireEvent(*this, event);
        return;
    }
    if (owner_) tfd::owner::FireEvent(owner_, event);
}

bool UITextField::OwnerHasMovers() const
{
    if (tfd::TestHooks().ownerHasMovers) return tfd::TestHooks().ownerHasMovers(*this);
    // A field without an owner counts as having no movers, so Enter is never held back there.
    return owner_ && tfd::owner::HasMovers(owner_);
}

// ---- Appearance and layout -------------------------------------------------------------------

void UITextField::SetArea(const math::Vec2& position, const math::Vec2& size)
{
    areaOrigin_ = position;
    // The border comes off both sides: a width of 1.0 with a border of 0.1 leaves 0.8. areaOrigin_
    // stays the outer corner, which is why drawing and caret code add border_ to it themselves.
    areaSize_ = math::Vec2{size.x - 2.0f * border_.x, size.y - 2.0f * border_.y};
    ForgetCaret();
    UpdateLayout();
}

// Places the measured text box in the area, so textSize_ must be up to date first. With origin
// 0.2, area 0.6, text 0.2 and border 0.05, x becomes 0.25 for left, 0.4 for centre and 0.55 for
// right. Render does not read textPos_; it passes AlignFlags to the font instead.
void UITextField::UpdateLayout()
{
    const math::Vec2& o = areaOrigin_;
    const math::Vec2& a = areaSize_;
    const math::Vec2& t = textSize_;
    const math::Vec2& b = border_;
    if (vJust_ == kJustCentre) textPos_.y = o.y + (a.y - t.y) * 0.5f;
    else if (vJust_ == kJustBottom) textPos_.y = o.y + a.y - t.y - b.y;
    else textPos_.y = o.y + b.y;
    if (hJust_ == kJustCentre) textPos_.x = o.x + (a.x - t.x) * 0.5f;
    else if (hJust_ == kJustRight) textPos_.x = o.x + a.x - t.x - b.x;
    else textPos_.x = o.x + b.x;
}

void UITextField::SetFont(const std::string& fontName)
{
    fontName_ = fontName;
    FontManager& fonts = FontManager::GetInstance();
    // An empty name and a name the manager has no font for both end at the default font. The text
    // is not measured again here, so textSize_ changes only with the next Refresh.
    font_ = fontName.empty() ? nullptr : fonts.GetFont(fontName);
    if (!font_) font_ = fonts.GetDefaultFont();
    ForgetCaret();
}

void UITextField::SetFontScale(float scale)
{
    // A scale once set to 0 or below stays: the owner hid the text on purpose.
    if (scale_ <= 0.0f) return;
    scale_ = scale;
    // Setting 0 is accepted once, and the inverse then becomes 0 instead of a division by zero.
    // After that the test above turns further calls away.
    inverseScale_ = scale != 0.0f ? 1.0f / scale : 0.0f;
    ForgetCaret();
}

// Anything other than the two side words means centre, including an empty or misspelt one. The
// names from GetHJustName read back to the same value, as "center" takes this last path.
int32_t UITextField::ParseHJust(const std::string& word)
{
    if (num::EqualsNoCase(word, "left")) return kJustLeft;
    if (num::EqualsNoCase(word, "right")) return kJustRight;
    return kJustCentre;
}

int32_t UITextField::ParseVJust(const std::string& word)
{
    if (num::EqualsNoCase(word, "top")) return kJustTop;
    if (num::EqualsNoCase(word, "bottom")) return kJustBottom;
    return kJustCentre;
}

const char* UITextField::GetHJustName(int32_t just)
{
    if (just == kJustLeft) return "left";
    if (just == kJustRight) return "right";
    return "center";
}

const char* UITextField::GetVJustName(int32_t just)
{
    if (just == kJustTop) return "top";
    if (just == kJustBottom) return "bottom";
    return "center";
}

void UITextField::SetHJust(const std::string& word)
{
    hJust_ = ParseHJust(word);
    // The caret is measured with flags that depend on the justification, so its cached geometry no
    // longer holds.
    ForgetCaret();
    UpdateLayout();
}

void UITextField::SetVJust(const std::string& word)
{
    vJust_ = ParseVJust(word);
    ForgetCaret();
    UpdateLayout();
}

// The word filter follows the flag both ways: making a field read-only also switches the filter
// off for later SetText calls.
void UITextField::SetEditable(bool editable)
{
    editable_ = editable;
    filterWords_ = editable;
}

// Switching on makes the field editable and filtered as well. Switching off clears the multi-line
// flag alone and leaves the field editable.
void UITextField::SetMultiLineEditable(bool multiLine)
{
    multiLine_ = multiLine;
    if (multiLine) {
        editable_ = true;
        filterWords_ = true;
    }
}

// With an owner the widget's own test decides, so a click beside the text can still hit. Without
// one the box of the measured text counts, its edges included.
bool UITextField::HitTest(const math::Vec2& point) const
{
    if (owner_) return tfd::owner::HitTest(owner_, point);
    return point.x >= textPos_.x && point.y >= textPos_.y && point.x <= textPos_.x + textSize_.x &&
           point.y <= textPos_.y + textSize_.y;
}

// Horizontal justification picks one of three base values and vertical justification adds one more
// flag. Drawing and caret measuring must use the same result, or the caret would stand away from
// the text.
int32_t UITextField::AlignFlags() const
{
    int32_t flags = 0x442;
    if (hJust_ == kJustCentre) flags = 0x444;
    else if (hJust_ == kJustRight) flags = 0x448;
    if (vJust_ == kJustTop) flags |= 0x1;
    else if (vJust_ == kJustBottom) flags |= Font::kAlignBottom;
    else flags |= Font::kAlignMiddle;
    return flags;
}

// ---- Text ------------------------------------------------------------------------------------

void UITextField::SetText(const std::u16string& source)
{
    // The filter may change the length of the text, so callers cannot assume that what they passed
    // in is what text_ holds afterwards.
    if (filterWords_ && !source.empty()) {
        std::u16string filtered;
        lang::Swear::GetInstance().Filter(source, filtered, false);
        sourceText_ = std::move(filtered);
    } else {
        sourceText_ = source;
    }
    Refresh();
    // Each SetText on an editable field sends the caret to the end. Callers that want it
    // elsewhere, such as OnChar and the delete keys, must save their index first and set it again
    // afterwards.
    if (editable_) CaretToEnd();
}

void UITextField::Refresh()
{
    FontManager& fonts = FontManager::GetInstance();
    font_ = fontName_.empty() ? nullptr : fonts.GetFont(fontName_);
    if (!font_) font_ = fonts.GetDefaultFont();

    text_ = sourceText_;
    // Only a field that cannot be edited is translated; in an editable one the lookup could
    // replace what the user is typing. When nothing is found the source text itself is shown.
    if (!sourceText_.empty() && !editable_ && localize_) {
        std::u16string found = lang::StrMan::GetInstance().LookupW(sourceText_);
        if (!found.empty()) text_ = std::move(found);
    }
    // The mask must be in place before the measuring below, because the size has to be that of the
    // text drawn.
    Mask();

    textSize_ = math::Vec2{0.0f, 0.0f};
    if (!renderText_.empty() && font_) {
        // The font is shared, at least with copies of this field, so the scale is set just for
        // this measurement and then returned to 1.
        font_->scale = scale_;
        math::Vec2 position{0.0f, 0.0f};
        font_->MeasureText(renderText_, areaSize_, position, textSize_, Font::kInternal, nullptr);
        font_->scale = 1.0f;
    }
    // The text changed under the caret: its geometry has to be measured again.
    ForgetCaret();
    UpdateLayout();
}

// One X stands for each UTF-16 unit, so "abc" becomes "XXX" and an index means the same place in
// text_ and renderText_. The caret code relies on that equal length.
void UITextField::Mask()
{
    if (password_) renderText_.assign(text_.size(), u'X');
    else renderText_ = text_;
}

void UITextField::CaretToEnd()
{
    // One past the end would be clamped by the next caret update; the end itself keeps the
    // field sound even when no update follows.
    caretIndex_ = selectionEnd_ = static_cast<int32_t>(text_.size());
}

void UITextField::ForgetCaret()
{
    // UpdateCaret clamps its indexes to 0 or more, so -1 never matches and the next call has to
    // measure.
    cachedCaretIndex_ = -1;
    cachedSelectionEnd_ = -1;
}

// Bounds outside the text are pulled in: with 5 characters the range 3 to 9 removes 3 to 5. A
// reversed range removes nothing. The rest goes through SetText, which moves the caret to the end,
// so the caller has to place it again.
void UITextField::DeleteRange(int32_t from, int32_t to)
{
    const int32_t length = static_cast<int32_t>(text_.size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    std::u16string rest = text_;
    rest.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    SetText(rest);
}

// ---- Editing ---------------------------------------------------------------------------------

void UITextField::SelectAll()
{
    caretIndex_ = 0;
    selectionEnd_ = static_cast<int32_t>(text_.size());
    UpdateCaret();
}

void UITextField::SetCaretAtPoint(const math::Vec2& point)
{
    // IndexAtPoint counts from 1, where 1 means before the first character, while the caret index
    // counts from 0.
    const int32_t index = std::max(IndexAtPoint(point) - 1, 0);
    caretIndex_ = selectionEnd_ = index;
    UpdateCaret();
}

void UITextField::SelectRange(const math::Vec2& from, const math::Vec2& to)
{
    int32_t a = IndexAtPoint(from) - 1;
    int32_t b = IndexAtPoint(to) - 1;
    // A drag may run backwards. From index 7 to index 2 the selection is still stored as 2 to 7,
    // since caretIndex_ must not lie beyond selectionEnd_.
    if (a > b) std::swap(a, b);
    const int32_t length = static_cast<int32_t>(text_.size());
    caretIndex_ = std::clamp(a, 0, length);
    selectionEnd_ = std::clamp(b, caretIndex_, length);
    UpdateCaret();
}

void UITextField::OnChar(char16_t ch)
{
    // A refused character leaves before the selection is touched, so it deletes nothing and fires
    // no event.
    if (charFilter_ && !charFilter_(ch)) return;
    if (glyphCheck_ && (!font_ || !font_->FindGlyph(ch))) return;

    // A typed character replaces the selection. This happens before the length test, so a full
    // field gains room for it.
    if (caretIndex_ != selectionEnd_) {
        const int32_t start = std::min(caretIndex_, selectionEnd_);
        DeleteRange(start, std::max(caretIndex_, selectionEnd_));
        caretIndex_ = selectionEnd_ = start;
    }

    // At the limit the character is dropped, but the event below still fires.
    if (static_cast<int32_t>(text_.size()) < maxInput_) {
        const int32_t oldCaret = caretIndex_;
        const size_t oldLength = text_.size();
        std::u16string typed = text_;
        if (caretIndex_ < 0 || static_cast<size_t>(caretIndex_) >= typed.size()) typed.push_back(ch);
        else typed.insert(typed.begin() + caretIndex_, ch);
        text_ = typed;
        Mask();
        SetText(typed);
        // Three outcomes place the caret. If the text was trimmed, it goes to the end. If the text
        // grew by exactly one, it goes behind the new character: "abd" with the caret at 2 and a
        // typed c gives "abcd" and caret 3. Otherwise the filter changed the length, the old index
        // no longer points to a known place, and the end is used.
        const bool trimmed = TrimToFit();
        const int32_t length = static_cast<int32_t>(text_.size());
        if (trimmed) caretIndex_ = length;
        else if (text_.size() == oldLength + 1) caretIndex_ = std::max(oldCaret, 0) + 1;
        else caretIndex_ = length;
        selectionEnd_ = caretIndex_;
        UpdateCaret();
    }
    FireOwnerEvent(kEventCharInput);
}

// Takes characters off the end until the text fits, measuring again after each one, and tells
// whether it removed something. Fields that are not editable are left alone, however long their
// text is.
bool UITextField::TrimToFit()
{
    if (!editable_ || !font_) return false;
    bool removed = false;
    while (!text_.empty()) {
        math::Vec2 position{0.0f, 0.0f};
        math::Vec2 size{0.0f, 0.0f};
        int32_t lines = 0;
        font_->scale = scale_;
        font_->MeasureText(renderText_, areaSize_, position, size, Font::kInternal, &lines);
        font_->scale = 1.0f;
        bool fits;
        // A multi-line field is limited by height, though a single line passes at once. Other
        // fields must stay on one line and within 97 percent of the width less two borders: an
        // area 1.0 wide with a border of 0.01 allows just under 0.95.
        if (multiLine_) fits = lines <= 1 || size.y <= areaSize_.y - border_.y;
        else fits = lines <= 1 && size.x < 0.97f * areaSize_.x - 2.0f * border_.x;
        if (fits) {
            if (removed) {
                // Refresh measured the longer text, so the size and the position that follows from
                // it are replaced by those of the shortened one.
                textSize_ = size;
                UpdateLayout();
            }
            break;
        }
        text_.pop_back();
        if (!renderText_.empty()) renderText_.pop_back();
        // Editable fields show their source text as it is: keep the two equal.
        sourceText_ = text_;
        removed = true;
        // The text is now shorter, and this pulls the caret indexes back inside it.
        UpdateCaret();
    }
    if (removed && text_.empty()) textSize_ = math::Vec2{0.0f, 0.0f};
    return removed;
}

void UITextField::Paste()
{
    std::string utf8;
    if (input::PasteFromClipboard(utf8)) {
        const std::u16string pasted = num::ToWString(utf8);
        std::u16string typed = text_;
        // Each character passes what a typed one passes (filter, glyph, length): a paste must not
        // slip past the field's own rules. A surrogate pair goes in whole or not at all.
        for (size_t i = 0; i < pasted.size(); ++i) {
            const char16_t c = pasted[i];
            size_t units = 1;
            // The second unit is looked at only when it exists, so a high surrogate at the very
            // end does not read past the string.
            if (tfd::IsHighSurrogate(c) && i + 1 < pasted.size() && tfd::IsLowSurrogate(pasted[i + 1])) units = 2;
            bool accepted = true;
            for (size_t k = 0; k < units; ++k) {
                const char16_t unit = pasted[i + k];
                if (charFilter_ && !charFilter_(unit)) accepted = false;
                if (glyphCheck_ && (!font_ || !font_->FindGlyph(unit))) accepted = false;
            }
            // Room is counted in UTF-16 units. With a limit of 10 and 9 in use a pair is skipped,
            // yet a later single unit can still take the last place.
            if (accepted && static_cast<int64_t>(typed.size() + units) <= static_cast<int64_t>(maxInput_)) {
                typed.append(pasted, i, units);
            }
            // Steps over the second half of a pair, whether the pair was accepted or not.
            i += units - 1;
        }
        text_ = typed;
        Mask();
    }
    // This runs even when the clipboard gave nothing. The filter inside SetText can change the
    // length, so trimming has to come after it.
    SetText(text_);
    TrimToFit();
}

void UITextField::Copy() const
{
    // A password field never hands its clear text out: the clipboard would hold the secret in
    // clear for any program to read.
    if (password_) return;
    // The clamps keep the substring inside the text and its length from going below 0. With "abc"
    // and a selection of 1 to 2 the result is "b"; with no selection the whole text is copied.
    const int32_t length = static_cast<int32_t>(text_.size());
    const int32_t from = std::clamp(caretIndex_, 0, length);
    const int32_t to = std::clamp(selectionEnd_, from, length);
    if (from != to) input::CopyToClipboard(text_.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    else input::CopyToClipboard(text_);
}

void UITextField::OnKey(uint32_t key)
{
    // Each press starts the repeat delay afresh, even while the console is open. Render reads the
    // same timer for the blinking of the caret.
    repeatTimer_.remaining = repeatTimer_.duration;
    repeating_ = false;

    if (console::Console::GetInstance().IsOpen()) return;

    const bool shift = input::IsShiftDown();
    const bool ctrl = input::IsCtrlDown();
    caretIndex_ = std::clamp(caretIndex_, 0, 1024);
    selectionEnd_ = std::clamp(selectionEnd_, 0, 1024);

    // Shift and Ctrl are held for other keys and stay silent. Other keys sound here even if the
    // switch below has no case for them.
    if (key != kKeyShift && key != kKeyCtrl) audio::Audio::Get().PlaySound(kKeySound, 1.0f, 0.0f);

    const int32_t length = static_cast<int32_t>(text_.size());
    const bool selection = caretIndex_ != selectionEnd_;
    // caretOffset_ counts from the inner corner of the area, while IndexAtPoint takes a point on
    // the screen. Up and Down start from this place.
    const math::Vec2 caretTop{areaOrigin_.x + border_.x + caretOffset_.x, areaOrigin_.y + border_.y + caretOffset_.y};
    switch (key) {
    case kKeyBackspace:
        if (!text_.empty()) {
            if (!selection && caretIndex_ > 0) {
                // The index is saved because DeleteRange sends the caret to the end. In "abcd"
                // with the caret at 2 the b goes, and the caret stands at 1 in "acd".
                const int32_t at = caretIndex_ - 1;
                DeleteRange(at, caretIndex_);
                caretIndex_ = selectionEnd_ = at;
            } else if (selection) {
                const int32_t at = caretIndex_;
                DeleteRange(caretIndex_, selectionEnd_);
                caretIndex_ = selectionEnd_ = at;
            }
        }
        break;
    case kKeyEnter:
        // Enter leaves without the general input event. While the owner has movers it fires
        // nothing at all.
        if (!OwnerHasMovers()) FireOwnerEvent(kEventTextEnter);
        return;
    case kKeyEnd:
        caretIndex_ = selectionEnd_ = length;
        break;
    case kKeyHome:
        caretIndex_ = selectionEnd_ = 0;
        break;
    case kKeyLeft:
        // With a selection Left only collapses it to its start, and Right below collapses it to
        // its end; neither moves a further step.
        if (selection) selectionEnd_ = caretIndex_;
        else if (caretIndex_ > 0) caretIndex_ = selectionEnd_ = caretIndex_ - 1;
        break;
    case kKeyUp:
        // Half a pixel of slack: both sides come out of separate measurements.
        if (!text_.empty() && caretSize_.y <= caretOffset_.y + 0.5f * tfd::PixelH()) {
            // Half a caret height above the caret's top lies in the middle of the line above. The
            // test before this skips the first line, which has none.
            caretIndex_ = selectionEnd_ =
                std::max(IndexAtPoint(math::Vec2{caretTop.x, caretTop.y - caretSize_.y * 0.5f}) - 1, 0);
        }
        break;
    case kKeyRight:
        if (selection) caretIndex_ = selectionEnd_;
        else if (caretIndex_ < length) caretIndex_ = selectionEnd_ = caretIndex_ + 1;
        break;
    case kKeyDown:
        if (!text_.empty()) {
            // One and a half caret heights below the top is the middle of the next line. Below the
            // last line no character matches, so the caret goes to the end of the text.
            caretIndex_ = selectionEnd_ =
                std::max(IndexAtPoint(math::Vec2{caretTop.x, caretTop.y + caretSize_.y * 1.5f}) - 1, 0);
        }
        break;
    case kKeyInsert:
        // Insert does nothing to the text without Shift or Ctrl, and Shift wins when both are
        // down. The input event fires in each case.
        if (shift) Paste();
        else if (ctrl) Copy();
        break;
    case kKeyDelete:
        if (!text_.empty()) {
            const int32_t at = caretIndex_;
            if (!selection) {
                // At the end of the text there is nothing to the right to remove. Otherwise the
                // caret keeps its index, since the text behind it moves up.
                if (caretIndex_ < length) DeleteRange(caretIndex_, caretIndex_ + 1);
            } else {
                DeleteRange(caretIndex_, selectionEnd_);
            }
            caretIndex_ = selectionEnd_ = at;
        }
        break;
    default:
        // Keys without a case, Shift and Ctrl among them, fire no input event.
        return;
    }
    // The caret is measured before the event, so a handler that asks for it finds the state after
    // the key.
    UpdateCaret();
    FireOwnerEvent(kEventTextInput);
}

// A held key acts only once the timer has run out. OnKey reloads the timer and clears repeating_,
// so the flag must be set after it; in the other order each repeat would wait the full first
// delay.
void UITextField::OnKeyRepeat(uint32_t key)
{
    if (!repeatTimer_.IsExpired()) return;
    OnKey(key);
    repeating_ = true;
}

void UITextField::TickRepeat(float frameSeconds)
{
    if (!editable_ || repeatTimer_.remaining < 0.0f || !HasTextFocus()) return;
    // Time runs faster once a key repeats, so the gap between repeats is the first delay divided
    // by kRepeatSpeedUp.
    repeatTimer_.Tick(frameSeconds * (repeating_ ? kRepeatSpeedUp : 1.0f));
}

// Makes the edited text_ the new source, filtered with a different last argument than SetText
// uses. Refresh rebuilds text_ from sourceText_, so without this step the source could lag behind
// the edit.
void UITextField::EndEdit()
{
    if (filterWords_ && !text_.empty()) {
        std::u16string filtered;
        lang::Swear::GetInstance().Filter(text_, filtered, true);
        sourceText_ = std::move(filtered);
    } else {
        sourceText_ = text_;
    }
    Refresh();
    if (editable_) CaretToEnd();
}

// ---- Caret geometry --------------------------------------------------------------------------

void UITextField::MeasureToIndex(const std::u16string& text, int32_t index, math::Vec2& end, math::Vec2& size,
                                 int32_t& lineCount) const
{
    // Results are in the units of scale 1, so callers multiply by scale_ themselves. Without a
    // font, or for an index of 0 or less, they stay zero, the line count too.
    end = math::Vec2{0.0f, 0.0f};
    size = math::Vec2{0.0f, 0.0f};
    lineCount = 0;
    if (!font_) return;
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t n = std::clamp(index, 0, length);
    if (n == 0) return;
    const math::Vec2 box = tfd::MeasureBox(areaSize_, scale_);
    const std::u16string prefix = text.substr(0, static_cast<size_t>(n));
    math::Vec2 position{0.0f, 0.0f};
    font_->MeasureText(prefix, box, position, size, Font::kInternal, &lineCount);
    position = math::Vec2{0.0f, 0.0f};
    font_->GetTextEndPosition(prefix, box, position, end, Font::kInternal, nullptr);

    // Inside a word that does not start the text: when the whole word would go to the next
    // line but fits on a line of its own, the caret goes there already.
    if (!tfd::IsWordChar(text[static_cast<size_t>(n - 1)])) return;
    // The two walks find the whole word around the index. In "hello world" with index 9 the prefix
    // ends in "wor", wordStart is 6 and wordEnd is 11.
    int32_t wordStart = n - 1;
    while (wordStart > 0 && tfd::IsWordChar(text[static_cast<size_t>(wordStart - 1)])) --wordStart;
    if (wordStart == 0) return;
    int32_t wordEnd = n;
    while (wordEnd < length && tfd::IsWordChar(text[static_cast<size_t>(wordEnd)])) ++wordEnd;
    // The prefix already holds the complete word, so its own measurement has placed it on the
    // right line.
    if (wordEnd == n) return;

    math::Vec2 at{0.0f, 0.0f};
    math::Vec2 measured{0.0f, 0.0f};
    int32_t wholeLines = 0;
    font_->MeasureText(text.substr(0, static_cast<size_t>(wordEnd)), box, at, measured, Font::kInternal, &wholeLines);
    // The rest of the word causes no further line, so the caret stays where the prefix ends.
    if (wholeLines <= lineCount) return;
    const std::u16string word = text.substr(static_cast<size_t>(wordStart), static_cast<size_t>(wordEnd - wordStart));
    int32_t wordLines = 0;
    at = math::Vec2{0.0f, 0.0f};
    font_->MeasureText(word, box, at, measured, Font::kInternal, &wordLines);
    // A word too long for a line of its own is not moved as a whole, and the prefix result stands.
    if (wordLines != 1) return;
    const std::u16string typed = text.substr(static_cast<size_t>(wordStart), static_cast<size_t>(n - wordStart));
    math::Vec2 typedEnd{0.0f, 0.0f};
    at = math::Vec2{0.0f, 0.0f};
    font_->GetTextEndPosition(typed, box, at, typedEnd, Font::kInternal, nullptr);
    const float lineHeight = static_cast<float>(font_->GetHeight() + font_->lineSpace) * tfd::PixelH();
    // The x comes from the typed part alone, measured as if it began a line, and the y moves one
    // line down. For "hello wor" that is the end of "wor" on the second line.
    end = math::Vec2{typedEnd.x, end.y + lineHeight};
    // IndexAtPoint sees the break from this count and lets the character begin at the left edge.
    ++lineCount;
}

// Finds the place nearest a screen point, counted from 1: 1 is before the first character and
// length + 1 after the last. It measures ever longer prefixes until one reaches past the point on
// a line that is low enough, so its cost grows with the length of the text.
int32_t UITextField::IndexAtPoint(const math::Vec2& point) const
{
    const int32_t length = static_cast<int32_t>(renderText_.size());
    // There is nothing to point at, and callers turn this 1 into caret index 0.
    if (!font_ || length == 0) return 1;

    math::Vec2 p = point;
    if (rotation_ != 0.0f) {
        // Back into the text's own frame: turned about the area centre.
        const math::Vec2 centre{areaOrigin_.x + areaSize_.x * 0.5f, areaOrigin_.y + areaSize_.y * 0.5f};
        // The negative angle undoes the turn Render applies. With a rotation of 90 a point 0.1 to
        // the right of the centre is looked up 0.1 above it.
        const float radians = -rotation_ * 3.14159265358979f / 180.0f;
        const float c = std::cos(radians), s = std::sin(radians);
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        p = math::Vec2{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
    }

    const float scale = scale_ > 0.0f ? scale_ : 1.0f;
    const math::Vec2 box = tfd::MeasureBox(areaSize_, scale_);
    math::Vec2 textLeftTop{0.0f, 0.0f};
    math::Vec2 textSize{0.0f, 0.0f};
    font_->MeasureText(renderText_, box, textLeftTop, textSize, Font::kInternal, nullptr);
    const float textLeft = textLeftTop.x;
    if (p.x < areaOrigin_.x + textLeft) return 1;
    if (p.x > (textLeft + textSize.x) * scale + areaOrigin_.x + border_.x) return length + 1;

    const float left = areaOrigin_.x + border_.x + textLeft;
    const float top = areaOrigin_.y + border_.y + textLeftTop.y;
    const float lineHeight = static_cast<float>(font_->GetHeight() + font_->lineSpace) * tfd::PixelH();
    float previousEnd = left;
    int32_t previousLines = 1;
    for (int32_t i = 1; i <= length; ++i) {
        math::Vec2 end{0.0f, 0.0f};
        math::Vec2 size{0.0f, 0.0f};
        int32_t lines = 0;
        MeasureToIndex(renderText_, i, end, size, lines);
        const float prefixEnd = left + end.x * scale;
        // An empty measurement counts as one line. The second line's bottom lies two line heights
        // below the top.
        const float bottom = top + (static_cast<float>(std::max(lines, 1)) * lineHeight) * scale;
        // The character starts at the previous prefix's end, or at the line start after a break.
        const float start = lines == previousLines ? previousEnd : left;
        // The start was taken from the previous prefix just above, so these two may change only
        // now.
        previousEnd = prefixEnd;
        previousLines = lines;
        // The half of the character that was hit decides. If the third one spans 0.30 to 0.34, a
        // point at 0.31 answers 3 and one at 0.33 answers 4, which callers turn into caret 2 and
        // caret 3.
        if (p.x < prefixEnd && p.y <= bottom) return p.x >= (start + prefixEnd) * 0.5f ? i + 1 : i;
    }
    return length + 1;
}

void UITextField::UpdateCaret()
{
    if (!editable_ || !font_) return;
    const int32_t length = static_cast<int32_t>(renderText_.size());
    // From here on 0 <= caretIndex_ <= selectionEnd_ <= length holds, which the indexing and
    // widths below rely on.
    caretIndex_ = std::clamp(caretIndex_, 0, length);
    selectionEnd_ = std::clamp(selectionEnd_, caretIndex_, length);
    // Render calls this on each frame that shows the caret, so unchanged indexes must cost no
    // measuring. Changes to text, font or area are noticed only through ForgetCaret.
    if (caretIndex_ == cachedCaretIndex_ && selectionEnd_ == cachedSelectionEnd_) return;

    const bool centred = hJust_ == kJustCentre || vJust_ == kJustCentre;
    // The literal equals what AlignFlags gives for left and top. When either axis is centred, half
    // the caret width also comes off the offset below and no selection rectangles are made.
    const int32_t flags = centred ? (0x442 | 0x1) : AlignFlags();
    const math::Vec2 box = tfd::MeasureBox(areaSize_, scale_);
    const float pixelW = tfd::PixelW();
    const float pixelH = tfd::PixelH();
    // An empty text is measured as one blank, with the caret after it.
    const std::u16string measured = renderText_.empty() ? std::u16string(u" ") : renderText_;
    const int32_t caretAt = renderText_.empty() ? 1 : caretIndex_;

    math::Vec2 position{0.0f, 0.0f};
    math::Vec2 caret{0.0f, 0.0f};
    font_->GetCaretPosition(measured, caretAt, box, position, caret, flags, nullptr);
    if (caretIndex_ == selectionEnd_) {
        caretSize_.x = 10.0f * pixelW;
        int32_t preOffset = 0;
        // A glyph that starts left of its pen position would run under the caret. A pre-offset of
        // -4 moves the caret 2 pixels to the right. At the end of the text no glyph follows, and
        // the index test keeps the lookup inside the string.
        if (caretIndex_ < length && font_->GetGlyphOffsets(renderText_[static_cast<size_t>(caretIndex_)], nullptr,
                                                           &preOffset) &&
            preOffset < 0) {
            caret.x -= static_cast<float>(preOffset) * 0.5f * pixelW;
        }
        caretOffset_ = caret;
    } else {
        math::Vec2 at{0.0f, 0.0f};
        math::Vec2 endCaret{0.0f, 0.0f};
        font_->GetCaretPosition(measured, selectionEnd_, box, at, endCaret, flags, nullptr);
        caretOffset_ = caret;
        // Only the selection's first line: further lines get their own rectangles.
        const float width = endCaret.y > caret.y + 0.5f * pixelH ? box.x - caret.x : endCaret.x - caret.x;
        // On one line the width is the distance between the two carets. If the selection ends
        // lower, it runs to the right edge of the box: with a box of 0.5 and a caret at 0.2 it is
        // 0.3.
        caretSize_.x = std::max(width, 0.0f);
    }

    math::Vec2 textTopLeft{0.0f, 0.0f};
    math::Vec2 textSize{0.0f, 0.0f};
    font_->MeasureText(measured, box, textTopLeft, textSize, flags, nullptr);
    math::Vec2 endTopLeft{0.0f, 0.0f};
    math::Vec2 end{0.0f, 0.0f};
    font_->GetTextEndPosition(measured, box, endTopLeft, end, flags, nullptr);
    // What remains of the text's height below its end position is the height of the last line:
    // 0.06 in all with the end at 0.04 leaves 0.02. A FreeType face replaces this with its own
    // line height.
    caretSize_.y = textSize.y - (end.y - textTopLeft.y);
    if (auto* truetype = dynamic_cast<FreetypeFont*>(font_)) {
        caretSize_.y = static_cast<float>(truetype->GetHeight()) * truetype->scale * pixelH;
        // The caret's top is the line's top: a face whose largest ascent is below its line height
        // would lift the caret above the line the text stands on.
        caretOffset_.y += static_cast<float>(std::max(truetype->GetMaxBaseline() - truetype->GetHeight(), 0)) *
                          truetype->scale * pixelH;
    }
    if (centred) caretOffset_.x -= caretSize_.x * 0.5f;

    scaledCaretOffset_ = (scale_ != 0.0f && scale_ != 1.0f)
                             ? math::Vec2{caretOffset_.x * scale_, caretOffset_.y * scale_}
                             : caretOffset_;
    if (!centred) ComputeSelectionRects();
    else selectionRects_.clear();
    // The indexes are stored last, once all geometry belongs to them. From now on the early return
    // above applies.
    cachedCaretIndex_ = caretIndex_;
    cachedSelectionEnd_ = selectionEnd_;
}

// Fills the rectangles Render draws in place of the single caret quad. An empty list means the
// quad from caretOffset_ and caretSize_ is enough, as for a selection on one line. Positions count
// from the inner corner and already include the scale; the height is not stored.
void UITextField::ComputeSelectionRects()
{
    selectionRects_.clear();
    if (!font_) return;
    const int32_t length = static_cast<int32_t>(renderText_.size());
    if (caretIndex_ >= length || selectionEnd_ <= 0) return;

    const math::Vec2 box = tfd::MeasureBox(areaSize_, scale_);
    const int32_t flags = AlignFlags();
    const float pixelW = tfd::PixelW();
    const float pixelH = tfd::PixelH();
    const float scale = scale_ > 0.0f && scale_ != 1.0f ? scale_ : 1.0f;
    const float lineHeight = static_cast<float>(font_->GetHeight() + font_->lineSpace) * pixelH;
    auto caretAt = [&](int32_t index) {
        math::Vec2 position{0.0f, 0.0f};
        math::Vec2 caret{0.0f, 0.0f};
        font_->GetCaretPosition(renderText_, index, box, position, caret, flags, nullptr);
        return caret;
    };
    auto add = [&](float x, float y, float width) {
        selectionRects_.push_back(SelectionRect{x * scale, y * scale, width * scale});
    };

    if (caretIndex_ == selectionEnd_) {
        if (caretIndex_ == 0) return;
        const math::Vec2 before = caretAt(caretIndex_ - 1);
        const math::Vec2 here = caretAt(caretIndex_);
        // Both carets stand on the same line, so the ordinary caret will do. Half a pixel absorbs
        // rounding in the measurements.
        if (here.y <= before.y + 0.5f * pixelH) return;
        // The caret sits at a soft line break: mark both ends of it.
        FontGlyph* glyph = font_->FindGlyph(renderText_[static_cast<size_t>(caretIndex_ - 1)]);
        // The caret before the last character plus that character's advance gives the right end of
        // the upper line.
        const float advance = glyph ? glyph->advance * pixelW : 0.0f;
        add(before.x + advance, before.y, 2.0f * pixelW);
        add(here.x, here.y, 2.0f * pixelW);
        return;
    }

    const math::Vec2 first = caretAt(caretIndex_);
    const math::Vec2 last = caretAt(selectionEnd_);
    if (last.y <= first.y + 0.5f * pixelH) return;
    const float right = areaSize_.x * (scale_ > 0.0f ? scale_ : 1.0f) / scale;
    add(first.x, first.y, right - first.x);
    // Fills the lines between the first and the last. With carets at 0 and 0.06 and a line height
    // of 0.02 that gives rows at 0.02 and 0.04; the half pixel keeps rounding from adding the last
    // line here as well.
    for (float y = first.y + lineHeight; y < last.y - 0.5f * pixelH; y += lineHeight) add(0.0f, y, right);
    add(0.0f, last.y, last.x);
}

// ---- Drawing ---------------------------------------------------------------------------------

bool UITextField::Render(const math::Vec2& offset, float zoom)
{
    // An empty field still draws when it can be edited, because its caret has to show.
    if (renderText_.empty() && !editable_) return false;
    if (!font_) return false;

    Graphics* graphics = Graphics::GetInstance();
    const bool savedFiltering = graphics ? graphics->GetFiltering() : false;
    // Both early returns lie above this line, so the saved filter setting is put back on each path
    // that changes it.
    if (graphics) graphics->SetFilteringCache(zoom * scale_ > 0.3f);

    const math::Vec2 inner{areaOrigin_.x + border_.x, areaOrigin_.y + border_.y};
    if (!renderText_.empty()) {
        // The font draws its line markers as the underline.
        font_->showLineMarkers = underline_;
        font_->scale = zoom * scale_;
        font_->rotation = rotation_;
        font_->pixelSnap = pixelSnap_;
        font_->animation = GetFirstAnimation();
        // The offset comes off before zooming: an inner corner at 0.3 with an offset of 0.1 and
        // zoom 2 draws at 0.4.
        const math::Vec2 at{zoom * (inner.x - offset.x), zoom * (inner.y - offset.y)};
        const math::Vec2 size{zoom * areaSize_.x, zoom * areaSize_.y};
        font_->DrawText(renderText_, at, size, AlignFlags(), colour_);
        const float* box = font_->GetBoundingBox();
        const float pixelW = tfd::PixelW();
        const float pixelH = tfd::PixelH();
        // The font's box holds two corners in pixels, while textBounds_ holds position and size as
        // parts of the screen. From 100 to 300 on a width of 1000 gives 0.1 and 0.2.
        textBounds_[0] = box[0] * pixelW;
        textBounds_[1] = box[1] * pixelH;
        textBounds_[2] = (box[2] - box[0]) * pixelW;
        textBounds_[3] = (box[3] - box[1]) * pixelH;
        // These are the resting values other users of the font expect. A scale left behind would
        // spoil the next measurement in MeasureToIndex, which sets none itself.
        font_->showLineMarkers = false;
        font_->scale = 1.0f;
        font_->rotation = 0.0f;
        font_->animation = nullptr;
        font_->pixelSnap = true;
    }

    // The caret shows for half a second and hides for half a second: at 0.3 the floor is 0 and it
    // shows, at 0.7 it is 1 and it hides, at 1.2 it is 2 and it shows again.
    const bool visiblePhase = static_cast<int64_t>(std::floor(2.0f * repeatTimer_.GetElapsed())) % 2 == 0;
    if (editable_ && visiblePhase && HasTextFocus()) {
        // The sprite is made the first time a caret is drawn and lives until the destructor. It is
        // kept even if neither image loads, so loading is not tried again each frame.
        if (!caretSprite_) {
            caretSprite_ = new UISprite;
            if (!caretSprite_->SetImageFromPath(kCaretImage, false, false)) {
                caretSprite_->SetImageFromPath(kCaretFallbackImage, false, false);
            }
        }
        // This must run before the rectangles are looked at, since it rebuilds or clears them.
        UpdateCaret();
        const math::Vec2 centre{zoom * (areaOrigin_.x + areaSize_.x * 0.5f - offset.x),
                                zoom * (areaOrigin_.y + areaSize_.y * 0.5f - offset.y)};
        // Full turns such as 360 count as unrotated and take the plain path.
        const bool rotated = std::fmod(rotation_, 360.0f) != 0.0f;
        auto drawAt = [&](const math::Vec2& topLeft, const math::Vec2& size) {
            caretSprite_->size = size;
            if (rotated) {
                // Turned about the area centre: move the middle of the quad, then turn it.
                const float radians = rotation_ * 3.14159265358979f / 180.0f;
                const float c = std::cos(radians), s = std::sin(radians);
                const float dx = topLeft.x + size.x * 0.5f - centre.x;
                const float dy = topLeft.y + size.y * 0.5f - centre.y;
                caretSprite_->position =
                    math::Vec2{centre.x + dx * c - dy * s - size.x * 0.5f, centre.y + dx * s + dy * c - size.y * 0.5f};
                caretSprite_->rotation = rotation_;
                caretSprite_->Draw(true);
            } else {
                caretSprite_->position = topLeft;
                caretSprite_->rotation = 0.0f;
                caretSprite_->Draw(false);
            }
        };
        if (!selectionRects_.empty()) {
            // The rectangles were scaled when they were made, but caretSize_.y was not, so only
            // the height needs the factor here.
            const float heightScale = scale_ != 1.0f ? scale_ : 1.0f;
            for (const SelectionRect& rect : selectionRects_) {
                drawAt(math::Vec2{zoom * (inner.x + rect.x - offset.x), zoom * (inner.y + rect.y - offset.y)},
                       math::Vec2{zoom * rect.width, zoom * caretSize_.y * heightScale});
            }
        } else if (scale_ != 1.0f) {
            drawAt(math::Vec2{zoom * (inner.x + scaledCaretOffset_.x - offset.x),
                              zoom * (inner.y + scaledCaretOffset_.y - offset.y)},
                   math::Vec2{zoom * caretSize_.x * scale_, zoom * caretSize_.y * scale_});
        } else {
            drawAt(math::Vec2{zoom * (inner.x + caretOffset_.x - offset.x), zoom * (inner.y + caretOffset_.y - offset.y)},
                   math::Vec2{zoom * caretSize_.x, zoom * caretSize_.y});
        }
    }

    if (graphics) graphics->SetFilteringCache(savedFiltering);
    return true;
}

// ---- Glyph animations ------------------------------------------------------------------------

FontAnimation* UITextField::AddAnimation(const std::string& name, const std::string& parameters)
{
    FontAnimation* created = FontAnimation::Create(name, parameters);
    // No animation could be made from the name, so the queue stays as it was.
    if (!created) return nullptr;
    created->name = name;
    // Only the front of the queue runs. A first entry is started at once; a later one gets its
    // text and its start when UpdateAnimations brings it to the front.
    if (animations_.empty()) {
        created->SetText(renderText_);
        created->Init();
    }
    // The queue owns the animation from here. The returned pointer is good only until that entry
    // finishes or is cleared.
    animations_.emplace_back(created);
    return created;
}

FontAnimation* UITextField::AddAnimationSpec(const std::string& text)
{
    std::string name;
    std::string parameters;
    num::SplitNameAndArgs(text, name, parameters);
    return AddAnimation(name, parameters);
}

// With several of the same name the one nearest the front is returned, whether it is running or
// waiting. The queue keeps ownership.
FontAnimation* UITextField::FindAnimation(const std::string& name) const
{
    for (const auto& animation : animations_) {
        if (num::EqualsNoCase(animation->name, name)) return animation.get();
    }
    return nullptr;
}

// Waiting entries count too, so the answer can be true while a repeating animation is at the
// front.
bool UITextField::HasOneShotAnimation() const
{
    return std::any_of(animations_.begin(), animations_.end(),
                       [](const std::unique_ptr<FontAnimation>& a) { return !a->Repeats(); });
}

// Without the flag only the front entry goes, and those behind it keep their order.
void UITextField::ClearAnimations(bool all)
{
    if (all) animations_.clear();
    else if (!animations_.empty()) animations_.erase(animations_.begin());
}

void UITextField::UpdateAnimations(float frameSeconds)
{
    if (animations_.empty()) return;
    FontAnimation* first = animations_.front().get();
    // The text is handed over before each step, as it may have changed since the last frame.
    first->SetText(renderText_);
    first->Update(frameSeconds);
    if (!first->IsFinished()) return;
    // This destroys the finished animation, so the pointer first must not be used below this line.
    animations_.erase(animations_.begin());
    if (animations_.empty()) return;
    // The next in the queue is only started here and takes its first step at the next call. It
    // gets the text as it is now, not as it was when the entry was added.
    animations_.front()->SetText(renderText_);
    animations_.front()->Init();
}

} // namespace ui
