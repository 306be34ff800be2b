// The rolling credits: a fixed set of text widgets ("Credits0", "Credits1", ...) of
// "ui/credits.ui" scroll up over the screen, evenly spaced; a widget that leaves the top comes
// back at the bottom with the next line, so the list rolls without end. Lines, three text
// styles and the music come from a Lua data file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "core/named_set.h"
#include "gameflow/ui_state.h"

namespace ui {
class UIWidget;
}

namespace gameflow {

// Named generators of credit text: a line "name:parameter" (or a bare name) turns into the
// wide text its registered function writes. Nothing in the engine registers one, so lines
// normally show their plain text.
class CreditTagManager {
public:
    using TagFunction = void (*)(std::u16string& out, const std::string& parameter, void* user);

    struct CreditTagInfo {
        std::string name;
        TagFunction function = nullptr;
        void* user = nullptr;
    };

    static CreditTagManager& Instance();

    CreditTagManager();
    CreditTagManager(const CreditTagManager&) = delete;
    CreditTagManager& operator=(const CreditTagManager&) = delete;

    // False (the first stays) when the name is taken or the function is null.
    bool AddTag(const std::string& name, TagFunction function, void* user);
    // Tests: forget every tag.
    void Clear();
    // The generated text of a line; empty when its name has no tag.
    std::u16string Translate(const std::string& line) const;

private:
    num::NamedSet<CreditTagInfo*> tags_;  // owns, case-insensitive
};

class CreditState : public UIState {
public:
    static constexpr const char* kPanelFile = "ui/credits.ui";
    static constexpr const char* kSlotWidgetFormat = "Credits%i";

    enum LineKind : int32_t {
        LINE_NORMAL = 0,
        LINE_SMALL_HEADER = 1,
        LINE_BIG_HEADER = 2,
    };
    static constexpr int32_t kStyleCount = 3;

    struct CreditLine {
        std::string text;
        std::u16string generated;  // from a credit tag; empty for plain lines
        int32_t kind = LINE_NORMAL;
    };

    struct ScrollSlot {
        ui::UIWidget* widget = nullptr;
        math::Counter timer;  // duration: the entry time
    };

    struct TextStyle {
        std::string font;
        float scale = 1.0f;
        math::Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    };

    CreditState(camera::FbCamera* camera, const std::string& dataFile);
    ~CreditState() override;

    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    // Escape leaves the credits as the return widget does, once no popup wants it.
    void OnKeyDown(const input::KeyState& key) override;

    // ---- Added virtual operations, in slot order ------------------------------------------
    virtual void FormatEntry(ScrollSlot* slot, int32_t kind);
    virtual void OnReturn() {}
    virtual std::string GetReturnWidgetName() { return "ReturnWidget"; }
    virtual std::string GetTimePlayedWidgetName() { return "TimePlayed"; }
    virtual std::string GetTimePlayedText() { return "00:00"; }
    // Seconds a line takes from the bottom to the top.
    virtual float GetEntryTime() { return 7.0f; }
    virtual bool ReloadsData() { return true; }
    virtual void InitUI();
    virtual bool LoadData();
    virtual void StartRotation();
    virtual void OnLastLineShown() {}
    virtual void OnCycleFinished() {}

    // Hands the slot the next line of the list.
    void ShowLine(int32_t slotIndex);

    // One entry of "CREDITS": false when its bracketed version condition fails (the line is
    // left out); otherwise out holds the text without its header mark, the kind and the text
    // a credit tag generated.
    static bool ParseLine(const std::string& entry, CreditLine& out);

    // ---- Read access (screens and tests) ----------------------------------------------------
    const std::vector<ScrollSlot>& GetSlots() const { return slots_; }
    const std::vector<CreditLine>& GetLines() const { return lines_; }
    const TextStyle& GetStyle(int32_t kind) const;
    ui::UIWidget* GetReturnWidget() const { return returnWidget_; }
    ui::UIWidget* GetTimePlayedWidget() const { return timePlayedWidget_; }
    float GetEndY() const { return endY_; }
    float GetStartY() const { return startY_; }
    int32_t GetNextLine() const { return nextLine_; }
    int32_t GetCycles() const { return cycles_; }
    bool IsFirstEntry() const { return firstEntry_; }
    const ScrollSlot* GetLastLineSlot() const { return lastLineSlot_; }
    const std::string& GetSting() const { return sting_; }
    const std::string& GetCreditMusic() const { return creditMusic_; }
    float GetTextScale() const { return textScale_; }
    void SetTextScale(float scale) { textScale_ = scale; }
    const std::string& GetDataFile() const { return dataFile_; }

protected:
    ui::UIWidget* GetFirstPanel() const { return panels_.empty() ? nullptr : panels_.front(); }
    // The return widget's "lmb_release".
    static void OnReturnEvent(void* object, int32_t event, ui::UIWidget* widget);

    std::vector<ScrollSlot> slots_;
    ui::UIWidget* returnWidget_ = nullptr;
    ui::UIWidget* timePlayedWidget_ = nullptr;
    float endY_ = 0.0f;
    float startY_ = 1.0f;
    std::array<TextStyle, kStyleCount> styles_{};
    std::vector<CreditLine> lines_;
    int32_t nextLine_ = 0;
    int32_t cycles_ = 0;
    bool firstEntry_ = true;
    ScrollSlot* lastLineSlot_ = nullptr;
    std::string sting_;
    std::string creditMusic_;  // apart from the UI state's own music
    float textScale_ = 1.0f;
    std::string dataFile_;
};

} // namespace gameflow
