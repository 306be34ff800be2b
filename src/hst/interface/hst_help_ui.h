// The help screen: pages through the records of the help table (a title, a text and a picture
// each) with left and right arrows and a close button. It registers its panel with the popup
// manager itself and is reached through one process-wide instance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/math_vector.h"

namespace ui {
class UIWidget;
}

namespace hst {

class HSTLevel;
struct HSTHelpInfo;

class HSTHelpUI {
public:
    static constexpr const char* kDefaultPage = "help_001";
    static constexpr uint32_t kDimColour = 0x99000000;

    // Created through the configuration on first use, then set up and on the first page. A
    // failed creation answers null and is tried again on the next call.
    static HSTHelpUI* Instance();
    // Deletes the instance (shut-down, tests); the next Instance creates a new one.
    static void DestroyInstance();

    HSTHelpUI() = default;
    virtual ~HSTHelpUI();
    HSTHelpUI(const HSTHelpUI&) = delete;
    HSTHelpUI& operator=(const HSTHelpUI&) = delete;

    virtual void ShowRecord(const HSTHelpInfo* record);
    // An unknown name is logged and closes the screen.
    virtual void Show(const std::string& name);
    virtual void ShowDefault() { Show(kDefaultPage); }
    virtual void SetWrap(bool wrap) { wrap_ = wrap; }
    virtual void Close();
    // At the last page without wrap nothing happens; with wrap the first page follows.
    virtual void NextPage();
    virtual void PreviousPage();
    virtual void Update(float) {}
    // One dark quad over the whole screen; the arguments are ignored.
    virtual void RenderDim(const math::Vec2& offset, float zoom);
    // Nothing without a current page.
    virtual void Refresh();

    virtual std::string GetPanelName() const { return "help"; }
    virtual std::string GetRightArrowName() const { return "rightarrow"; }
    virtual std::string GetLeftArrowName() const { return "leftarrow"; }
    virtual std::string GetCloseButtonName() const { return "close_button"; }
    virtual std::string GetTitleName() const { return "title"; }
    virtual std::string GetTextName() const { return "text"; }
    virtual std::string GetImageName() const { return "image"; }
    // The popup manager's close request for the top popup may close the screen.
    virtual bool IsClosableByManager() const { return true; }

    // Registers the panel and binds the arrows and the close button.
    virtual void Init();
    // The first record of the table becomes current (none for an empty table).
    virtual const HSTHelpInfo* ShowFirst();

    void OnClose(int32_t event, ui::UIWidget* widget);
    void OnNext(int32_t event, ui::UIWidget* widget);
    void OnPrevious(int32_t event, ui::UIWidget* widget);

    const HSTHelpInfo* GetCurrent() const { return current_; }
    bool GetWrap() const { return wrap_; }
    HSTLevel* GetLevel() const { return level_; }
    // The panel's root while the panel exists; null otherwise.
    ui::UIWidget* GetRoot() const { return Live(root_); }
    void SetLevel(HSTLevel* level) { level_ = level; }

protected:
    // The widget while the panel still exists; null otherwise.
    ui::UIWidget* Live(ui::UIWidget* widget) const;

    ui::UIWidget* root_ = nullptr;
    ui::UIWidget* rightArrow_ = nullptr;
    ui::UIWidget* leftArrow_ = nullptr;
    ui::UIWidget* closeButton_ = nullptr;
    ui::UIWidget* title_ = nullptr;
    ui::UIWidget* text_ = nullptr;
    ui::UIWidget* image_ = nullptr;
    bool wrap_ = false;
    const HSTHelpInfo* current_ = nullptr;
    HSTLevel* level_ = nullptr;

private:
    // The UI manager may drop the panel behind our back.
    std::shared_ptr<const bool> rootAlive_;
};

} // namespace hst
