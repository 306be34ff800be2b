/*
 * Runs a single help screen that pages through linked help records inside a popup panel. Instance
 * builds the screen on first use, and Init loads the panel, looks up its widgets and hooks up the
 * buttons. Button clicks come back through static functions to OnNext, OnPrevious and OnClose.
 * Paging and Show by name both end in ShowRecord, which stores the record in current_ and has
 * Refresh write it to the widgets. Since the panel can go before the screen does, widgets kept
 * from Init are used through Live afterwards.
 */
#include "hst/interface/hst_help_ui.h"

#include <algorithm>

#include "core/log.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_popup.h"
#include "hst/level/hst_level.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

constexpr const char* kHelpBackPanel = "HelpBG";

std::unique_ptr<HSTHelpUI>& HelpInstanceSlot()
{
    static std::unique_ptr<HSTHelpUI> instance;
    return instance;
}

// The delegate carries the screen as an untyped pointer, so the cast holds only because Init
// registers `this` as an HSTHelpUI.
void HelpOnClose(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTHelpUI*>(object)->OnClose(event, widget);
}

void HelpOnNext(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTHelpUI*>(object)->OnNext(event, widget);
}

void HelpOnPrevious(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTHelpUI*>(object)->OnPrevious(event, widget);
}

void HelpSetVisible(ui::UIWidget* widget, bool visible)
{
    if (widget) widget->SetVisible(visible);
}

} // namespace

HSTHelpUI* HSTHelpUI::Instance()
{
    std::unique_ptr<HSTHelpUI>& instance = HelpInstanceSlot();
    // When the config creates no screen, the slot stays empty and the next call tries again.
    if (!instance) {
        instance.reset(HSTConfig::Instance().CreateHelpUI());
        if (!instance) return nullptr;
        instance->Init();
        // This only selects the first record; the widgets are not filled until something calls
        // Refresh.
        instance->ShowFirst();
    }
    return instance.get();
}

void HSTHelpUI::DestroyInstance()
{
    HelpInstanceSlot().reset();
}

HSTHelpUI::~HSTHelpUI()
{
    // No widget may keep a delegate to a deleted screen.
    for (ui::UIWidget* widget : {rightArrow_, leftArrow_, closeButton_}) {
        if (ui::UIWidget* live = Live(widget)) live->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, {});
    }
}

// One flag, taken from the root, answers for the child widgets too. Before Init has found a root
// there is no flag, so the result is null.
ui::UIWidget* HSTHelpUI::Live(ui::UIWidget* widget) const
{
    return widget && rootAlive_ && *rootAlive_ ? widget : nullptr;
}

void HSTHelpUI::Init()
{
    gameflow::UIPopup* popup =
        gameflow::UIPopupManager::Instance().AddPopupFile("ui/" + GetPanelName() + ".ui", GetCloseButtonName());
    // Leaving early still gives a usable object: Live then returns null for the widgets and
    // Refresh has nothing to write to.
    if (!popup) return;
    // A default-only popup closes on the manager's request only through its default widget.
    popup->CloseOnBack = IsClosableByManager() && (!popup->DefaultOnly || popup->GetDefaultWidget() != nullptr);

    root_ = popup->GetPanel();
    if (!root_) return;
    rootAlive_ = root_->GetAliveFlag();
    rightArrow_ = root_->FindChild(GetRightArrowName());
    leftArrow_ = root_->FindChild(GetLeftArrowName());
    closeButton_ = root_->FindChild(GetCloseButtonName());
    title_ = root_->FindChild(GetTitleName());
    text_ = root_->FindChild(GetTextName());
    image_ = root_->FindChild(GetImageName());

    if (rightArrow_) rightArrow_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, {this, &HelpOnNext});
    if (leftArrow_) leftArrow_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, {this, &HelpOnPrevious});
    if (closeButton_) closeButton_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, {this, &HelpOnClose});
}

const HSTHelpInfo* HSTHelpUI::ShowFirst()
{
    current_ = HSTHelpData::Instance().GetFirst();
    return current_;
}

void HSTHelpUI::ShowRecord(const HSTHelpInfo* record)
{
    current_ = record;
    Refresh();
}

void HSTHelpUI::Show(const std::string& name)
{
    if (const HSTHelpInfo* record = HSTHelpData::Instance().Find(name)) {
        ShowRecord(record);
        return;
    }
    // An unknown name closes the screen but leaves current_ as it was.
    LOG_MSG(MSG_BADDATA) << "Help context " << name << " doesn't exist";
    Close();
}

void HSTHelpUI::Close()
{
    // The popup is hidden by name while the instance and its record stay, so a later Refresh can
    // show the panel again.
    gameflow::UIPopupManager::Instance().HidePopup(GetPanelName(), 0, 0, false);
}

void HSTHelpUI::NextPage()
{
    if (!current_) return;
    if (current_->Next) {
        ShowRecord(current_->Next);
    } else if (wrap_) {
        // Walks back to the record without a Prev. A lone record finds itself and is simply shown
        // again.
        const HSTHelpInfo* first = current_;
        while (first->Prev) first = first->Prev;
        ShowRecord(first);
    }
}

void HSTHelpUI::PreviousPage()
{
    if (!current_) return;
    if (current_->Prev) {
        ShowRecord(current_->Prev);
    } else if (wrap_) {
        const HSTHelpInfo* last = current_;
        while (last->Next) last = last->Next;
        ShowRecord(last);
    }
}

void HSTHelpUI::RenderDim(const math::Vec2&, float)
{
    DrawScreenDim(kDimColour);
}

void HSTHelpUI::Refresh()
{
    if (!current_) return;
    if (ui::UIWidget* text = Live(text_)) text->SetText(current_->Text);
    if (ui::UIWidget* image = Live(image_)) image->SetImage(ui::UIWidget::kStateOff, current_->Image);
    if (ui::UIWidget* title = Live(title_)) title->SetText(current_->Name);
    // With wrapping on, both arrows stay visible even at the ends of the list.
    HelpSetVisible(Live(rightArrow_), wrap_ || current_->Next);
    HelpSetVisible(Live(leftArrow_), wrap_ || current_->Prev);

    ui::UIWidget* root = Live(root_);
    if (!root) return;
    if (!root->IsVisible()) root->SetVisible(true);
    ui::UIManager::Instance().MovePanelToTop(root);

    // The card is centred in the part of the screen the level leaves free.
    if (!level_) return;
    ui::UIWidget* back = root->FindChild(kHelpBackPanel);
    if (!back) return;
    const math::Vec2 size = back->GetSize();
    const float scale = level_->GetViewScale();
    const math::Vec2& offset = level_->GetViewOffset();
    // A negative x offset gives a strip on the left to keep clear. With scale 1, offset.x -0.2 and
    // a card 0.5 wide, margin is 0.2 and x is 0.2 + 0.3 / 2 = 0.35, leaving 0.15 on either side of
    // the card.
    const float margin = -(scale * offset.x);
    const float x = margin + (1.0f - size.x - margin) / 2.0f;
    // A negative y offset shortens the free height from below: offset.y -0.1 at scale 1 and a card
    // 0.6 high give y = 0.3 / 2 = 0.15. A card taller than the free height would get a negative y,
    // so it is held at the top edge.
    const float y = std::max(0.0f, (1.0f - size.y + scale * offset.y) / 2.0f);
    back->SetScreenPosition({x, y});
}

void HSTHelpUI::OnClose(int32_t, ui::UIWidget*) { Close(); }
void HSTHelpUI::OnNext(int32_t, ui::UIWidget*) { NextPage(); }
void HSTHelpUI::OnPrevious(int32_t, ui::UIWidget*) { PreviousPage(); }

} // namespace hst
