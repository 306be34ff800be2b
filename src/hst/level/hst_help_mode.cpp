#include "hst/level/hst_help_mode.h"

#include "core/log.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/level/hst_level.h"
#include "hst/interface/hst_help_ui.h"
#include "hst/world/hst_obj.h"
#include "ui/ui_widget.h"

namespace hst {

std::string HSTHelpMode::PageFor(const HSTObj& obj) { return obj.GetData() + "_001"; }

HSTHelpMode::~HSTHelpMode() { Unbind(); }

HSTHelpUI* HSTHelpMode::Screen()
{
    HSTHelpUI* help = HSTHelpUI::Instance();
    // A screen whose panel went (or never came) is made again, once per ask.
    if (help && !help->GetRoot()) {
        HSTHelpUI::DestroyInstance();
        help = HSTHelpUI::Instance();
    }
    return help && help->GetRoot() ? help : nullptr;
}

void HSTHelpMode::Enter()
{
    level_->PauseObjects();
    opened_ = false;
    // Without a screen to read on, the player would be left in a frozen level: back to play.
    if (!ShowPage(kFirstPage)) {
        Close();
        return;
    }
    opened_ = true;
    boundRoot_ = Screen()->GetRoot();
    boundRoot_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, {this, &HSTHelpMode::OnRootClick});
}

void HSTHelpMode::Exit()
{
    Unbind();
    level_->ResumeObjects();
}

void HSTHelpMode::Tick(float& dt)
{
    dt = 0.0f;
    if (opened_ && !IsDone() && !IsPageShown()) Close();
}

bool HSTHelpMode::ShowPage(const std::string& page)
{
    HSTHelpUI* help = Screen();
    if (!help) {
        LOG_MSG(MSG_COMMENT) << "No help screen to show " << page;
        return false;
    }
    help->SetLevel(level_);
    help->Show(page);
    return IsPageShown();
}

bool HSTHelpMode::IsPageShown() const
{
    HSTHelpUI* help = Screen();
    return help && help->GetRoot()->IsVisible();
}

void HSTHelpMode::Close()
{
    Unbind();
    if (HSTHelpUI* help = Screen(); help && help->GetRoot()->IsVisible()) help->Close();
    opened_ = false;
    SetDone(true);
}

void HSTHelpMode::Unbind()
{
    // The root may have gone with its panel; only a live one is touched.
    HSTHelpUI* help = Screen();
    if (boundRoot_ && help && help->GetRoot() == boundRoot_) {
        boundRoot_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, {});
    }
    boundRoot_ = nullptr;
}

void HSTHelpMode::OnRootClick(void* object, int32_t, ui::UIWidget*) { static_cast<HSTHelpMode*>(object)->Close(); }

void HSTHelpMode::FilterClickable(std::vector<HSTObj*>& candidates)
{
    const HSTHelpData& help = HSTHelpData::Instance();
    std::erase_if(candidates, [&help](HSTObj* obj) { return !obj || !help.Find(PageFor(*obj)); });
}

bool HSTHelpMode::OnObjectClick(HSTObj* obj, const math::Vec2&)
{
    if (obj && !IsPageShown()) ShowPage(PageFor(*obj));
    return false;
}

} // namespace hst
