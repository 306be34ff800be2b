// The text inside every widget: it holds the text as given (a string-table key or the text
// itself), localises it, masks it for password fields, measures and lays it out in the
// widget's box, draws it with the widget's font and, while it is editable and has the UI's
// text focus, edits it (caret, selection, typing with a limit and character filters,
// clipboard, key repeat, mouse placement). It also runs the widget's queue of glyph
// animations: only the first queued animation runs.
//
// Positions and sizes are screen units (0..1 across and down the screen).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "text/font_animation.h"

class Font;

namespace ui {

class UIWidget;
class UISprite;

// A typed character it refuses is ignored.
using CharFilter = bool (*)(char16_t);

// Name entry: A-Z, a-z, and 0-9 only while no Shift key is held; nothing else.
bool AcceptNameCharacter(char16_t ch);

class UITextField {
public:
    // Justification numbers.
    static constexpr int32_t kJustCentre = 0;
    static constexpr int32_t kJustLeft = 1;  // horizontal
    static constexpr int32_t kJustRight = 2; // horizontal
    static constexpr int32_t kJustTop = 1;   // vertical
    static constexpr int32_t kJustBottom = 2; // vertical

    static constexpr int32_t kDefaultMaxInput = 256;
    static constexpr float kDefaultBorder = 0.005f;
    static constexpr float kRepeatDelay = 1.0f;
    // Once repeating, the timer runs this much faster.
    static constexpr float kRepeatSpeedUp = 5.0f;
    static constexpr const char* kKeySound = "textbox_new_text";
    static constexpr const char* kCaretImage = "ui_img/cursor.png";
    static constexpr const char* kCaretFallbackImage = "framework/blue.png";

    // Widget event numbers the field fires on its owner.
    static constexpr int32_t kEventTextEnter = 22;
    static constexpr int32_t kEventTextInput = 23;
    static constexpr int32_t kEventCharInput = 24;

    // Virtual-key codes the field acts on.
    enum Key : uint32_t {
        kKeyBackspace = 8,
        kKeyEnter = 13,
        kKeyShift = 16,
        kKeyCtrl = 17,
        kKeyEnd = 35,
        kKeyHome = 36,
        kKeyLeft = 37,
        kKeyUp = 38,
        kKeyRight = 39,
        kKeyDown = 40,
        kKeyInsert = 45,
        kKeyDelete = 46,
    };

    struct SelectionRect {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
    };

    UITextField();
    ~UITextField();
    // A copy takes every setting and the text; it has no owner, no animations and makes its
    // own caret sprite.
    UITextField(const UITextField& other);
    UITextField& operator=(const UITextField& other);

    // ---- Appearance and layout ----
    // Area origin = position, area size = size - 2 x border; the caret geometry is recomputed.
    void SetArea(const math::Vec2& position, const math::Vec2& size);
    void UpdateLayout();
    // Unknown names give the font manager's default font.
    void SetFont(const std::string& fontName);
    Font* GetFont() const { return font_; }
    const std::string& GetFontName() const { return fontName_; }
    // Ignored once the scale has been set to 0 or below.
    void SetFontScale(float scale);
    float GetFontScale() const { return scale_; }
    float GetInverseScale() const { return inverseScale_; }
    void SetHJust(const std::string& word);
    void SetVJust(const std::string& word);
    static int32_t ParseHJust(const std::string& word);
    static int32_t ParseVJust(const std::string& word);
    static const char* GetHJustName(int32_t just);
    static const char* GetVJustName(int32_t just);
    int32_t GetHJust() const { return hJust_; }
    int32_t GetVJust() const { return vJust_; }
    // Sets editable and filter words together.
    void SetEditable(bool editable);
    // True also makes the field editable with filter words.
    void SetMultiLineEditable(bool multiLine);
    bool IsEditable() const { return editable_; }
    bool IsMultiLineEditable() const { return multiLine_; }
    bool FiltersWords() const { return filterWords_; }
    // The owner's hit test when there is an owner, else the text rectangle (edges included).
    bool HitTest(const math::Vec2& point) const;
    // False when there is nothing to draw.
    bool Render(const math::Vec2& offset, float zoom);

    void SetBorder(const math::Vec2& border) { border_ = border; }
    const math::Vec2& GetBorder() const { return border_; }
    void SetColor(num::ColorARGB colour) { colour_ = colour; }
    num::ColorARGB GetColor() const { return colour_; }
    void SetRotation(float degrees) { rotation_ = degrees; }
    float GetRotation() const { return rotation_; }
    void SetLocalize(bool localize) { localize_ = localize; }
    bool IsLocalized() const { return localize_; }
    void SetUnderline(bool underline) { underline_ = underline; }
    bool IsUnderlined() const { return underline_; }
    void SetPassword(bool password) { password_ = password; }
    bool IsPassword() const { return password_; }
    void SetMaxInput(int32_t maxInput) { maxInput_ = maxInput; }
    int32_t GetMaxInput() const { return maxInput_; }
    void SetCharFilter(CharFilter filter) { charFilter_ = filter; }
    CharFilter GetCharFilter() const { return charFilter_; }
    void SetGlyphCheck(bool check) { glyphCheck_ = check; }
    bool HasGlyphCheck() const { return glyphCheck_; }
    void SetPixelSnap(bool snap) { pixelSnap_ = snap; }
    bool GetPixelSnap() const { return pixelSnap_; }
    void SetOwner(UIWidget* owner) { owner_ = owner; }
    UIWidget* GetOwner() const { return owner_; }

    const math::Vec2& GetTextPos() const { return textPos_; }
    const math::Vec2& GetTextSize() const { return textSize_; }
    const math::Vec2& GetAreaOrigin() const { return areaOrigin_; }
    const math::Vec2& GetAreaSize() const { return areaSize_; }
    // x, y, width, height of the text as last drawn.
    const float* GetTextBounds() const { return textBounds_; }

    // ---- Text ----
    // Through the word filter when filtering; an editable field puts the caret after the end.
    void SetText(const std::u16string& source);
    // Text, render text and measurements again from the source text.
    void Refresh();
    // The render text again from the text.
    void Mask();
    const std::u16string& GetText() const { return text_; }
    const std::u16string& GetSourceText() const { return sourceText_; }
    const std::u16string& GetRenderText() const { return renderText_; }

    // ---- Editing (the UI manager calls these on the field with the text focus) ----
    void SelectAll();
    void SetCaretAtPoint(const math::Vec2& point);
    void SelectRange(const math::Vec2& from, const math::Vec2& to);
    void OnChar(char16_t ch);
    void OnKey(uint32_t key);
    void OnKeyRepeat(uint32_t key);
    // Runs the key-repeat timer by the frame time.
    void TickRepeat(float frameSeconds);
    void EndEdit();
    // The caret position under the point, plus 1.
    int32_t IndexAtPoint(const math::Vec2& point) const;
    void UpdateCaret();
    // Cuts the text from its end until it fits the area; true when something was cut.
    bool TrimToFit();
    // The layout of text[0, n): end position, size and line count, with the caret moved to
    // the next line as soon as a word being typed no longer fits.
    void MeasureToIndex(const std::u16string& text, int32_t index, math::Vec2& end, math::Vec2& size,
                        int32_t& lineCount) const;
    void ComputeSelectionRects();

    int32_t GetCaretIndex() const { return caretIndex_; }
    int32_t GetSelectionEnd() const { return selectionEnd_; }
    bool HasSelection() const { return caretIndex_ != selectionEnd_; }
    const math::Vec2& GetCaretSize() const { return caretSize_; }
    const math::Vec2& GetCaretOffset() const { return caretOffset_; }
    const math::Vec2& GetScaledCaretOffset() const { return scaledCaretOffset_; }
    const std::vector<SelectionRect>& GetSelectionRects() const { return selectionRects_; }
    const math::Counter& GetRepeatTimer() const { return repeatTimer_; }
    bool IsRepeating() const { return repeating_; }
    // Whether the UI manager's text focus is this field.
    bool HasTextFocus() const;

    // ---- Glyph animations ----
    // Null when the name is unknown or the animation refuses its parameters.
    FontAnimation* AddAnimation(const std::string& name, const std::string& parameters);
    // "name[parameters]".
    FontAnimation* AddAnimationSpec(const std::string& text);
    FontAnimation* FindAnimation(const std::string& name) const;
    bool HasOneShotAnimation() const;
    // Every queued animation, or only the first.
    void ClearAnimations(bool all);
    void UpdateAnimations(float frameSeconds);
    size_t GetAnimationCount() const { return animations_.size(); }
    FontAnimation* GetFirstAnimation() const { return animations_.empty() ? nullptr : animations_.front().get(); }

    // ---- Tests ----
    // Stand-ins for the owner widget and the UI manager; an empty function asks the real one.
    struct Hooks {
        std::function<bool(const UITextField&)> hasTextFocus;
        std::function<void(const UITextField&, int32_t event)> fireEvent;
        std::function<bool(const UITextField&)> ownerHasMovers;
    };
    static void SetHooksForTests(Hooks hooks);

private:
    void CopySettings(const UITextField& other);
    void FireOwnerEvent(int32_t event);
    bool OwnerHasMovers() const;
    // Deletes [from, to) of the text and makes the rest the source text.
    void DeleteRange(int32_t from, int32_t to);
    void CaretToEnd();
    // Shift+Insert and Ctrl+Insert.
    void Paste();
    void Copy() const;
    int32_t AlignFlags() const;
    void ForgetCaret();

    math::Vec2 textPos_{0.0f, 0.0f};
    math::Vec2 textSize_{0.0f, 0.0f};
    math::Vec2 border_{kDefaultBorder, kDefaultBorder};
    int32_t vJust_ = kJustCentre;
    int32_t hJust_ = kJustCentre;
    math::Vec2 areaOrigin_{0.0f, 0.0f};
    math::Vec2 areaSize_{0.0f, 0.0f};
    float textBounds_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::u16string text_;
    std::u16string sourceText_;
    std::u16string renderText_;
    std::string fontName_;
    Font* font_ = nullptr;
    num::ColorARGB colour_ = 0xFFFFFFFFu;
    float scale_ = 1.0f;
    float inverseScale_ = 1.0f;
    float rotation_ = 0.0f;
    int32_t caretIndex_ = 0;
    int32_t selectionEnd_ = 0;
    int32_t cachedCaretIndex_ = -1;
    int32_t cachedSelectionEnd_ = -1;
    int32_t maxInput_ = kDefaultMaxInput;
    math::Vec2 caretSize_{0.0f, 0.0f};
    math::Vec2 caretOffset_{0.0f, 0.0f};
    math::Vec2 scaledCaretOffset_{0.0f, 0.0f};
    math::Counter repeatTimer_;
    bool repeating_ = false;
    UISprite* caretSprite_ = nullptr; // owned
    bool localize_ = true;
    bool editable_ = false;
    bool multiLine_ = false;
    bool filterWords_ = false;
    bool underline_ = false;
    UIWidget* owner_ = nullptr;
    bool password_ = false;
    CharFilter charFilter_ = nullptr;
    bool pixelSnap_ = true;
    bool glyphCheck_ = false;
    std::vector<std::unique_ptr<FontAnimation>> animations_;
    std::vector<SelectionRect> selectionRects_;
};

} // namespace ui
