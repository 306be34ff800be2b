// The other-games page of the main menu's slide-out menu: one list entry per record of the
// stories table, each opening its game's page in the browser.
#pragma once

#include <cstdint>
#include <string>

#include "hst/interface/hst_subpanel.h"

namespace ui {
class UIScrollList;
}

namespace hst {

struct HSTOurStoriesInfo;

class HSTSubpanelOurstories : public HSTSubpanel {
public:
    static constexpr const char* kScrollList = "os_scrolllist";

    using HSTSubpanel::HSTSubpanel;

    void Refresh() override;
    // The clicked widget carries its record as user data.
    virtual void OnUpsell(int32_t event, ui::UIWidget* widget);

    // The link of a record's game: the redirect service's upsell link for its GameID. Empty when
    // no link can be built.
    static std::string BuildLink(const HSTOurStoriesInfo& record);
    // The scroll list's item set-up.
    static void FillItem(ui::UIScrollList* list, ui::UIWidget* item, void* record, void* page);
};

} // namespace hst
