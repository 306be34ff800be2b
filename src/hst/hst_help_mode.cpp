#include "hst/hst_help_mode.h"

#include "core/log.h"
#include "hst/hst_interface_tables.h"
#include "hst/hst_level.h"
#include "hst/hst_obj.h"

namespace hst {

std::string HSTHelpMode::PageFor(const HSTObj& obj) { return obj.GetData() + "_001"; }

void HSTHelpMode::Enter()
{
    level_->PauseObjects();
    // Without a screen to read on, the player would be left in a frozen level: back to play.
    if (!ShowPage(kFirstPage)) Close();
}

void HSTHelpMode::Exit() { level_->ResumeObjects(); }

bool HSTHelpMode::ShowPage(const std::string& page)
{
    LOG_MSG(MSG_COMMENT) << "No help screen to show " << page;
    return false;
}

void HSTHelpMode::Close() { SetDone(true); }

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
