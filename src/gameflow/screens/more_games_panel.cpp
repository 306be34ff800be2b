#include "gameflow/screens/more_games_panel.h"

namespace gameflow {

UIGameLink& UIGameLink::Instance()
{
    static UIGameLink link;
    return link;
}
void UIGameLink::SetFactory(Factory) {}
void UIGameLink::ResetForTests() {}
UIGameLink::~UIGameLink() = default;
void UIGameLink::LoadPanels() {}
void UIGameLink::Open(const std::string&) {}
void UIGameLink::OnEntryImageClick(int32_t, ui::UIWidget*) {}
void UIGameLink::OnTrailerClick(int32_t, ui::UIWidget*) {}
void UIGameLink::OnTrailerClipEvent(int32_t, ui::UIWidget*) {}
void UIGameLink::OnLinkButton(int32_t, ui::UIWidget*) {}
void UIGameLink::PreviousTrailer(int32_t, ui::UIWidget*) {}
void UIGameLink::NextTrailer(int32_t, ui::UIWidget*) {}
void UIGameLink::OnScreenshotClick(int32_t, ui::UIWidget*) {}
void UIGameLink::OpenEntry(GameLinkInfo*) {}
void UIGameLink::ShowTrailerPopup(GameLinkInfo*) {}
void UIGameLink::AddEntryToPanel(ui::UIWidget*, GameLinkInfo*) {}
void UIGameLink::SetupEntryWidgets(ui::UIWidget*, GameLinkInfo*) {}
void UIGameLink::LoadTrailers(ui::UIStreamWidget*, GameLinkInfo*, bool) {}
void UIGameLink::OnPanelLoaded(ui::UIWidget*) {}
void UIGameLink::FillListItem(ui::UIScrollList*, ui::UIWidget*, void*, void*) {}
void UIGameLink::FillScreenshotItem(ui::UIScrollList*, ui::UIWidget*, void*, void*) {}
void UIGameLink::OnPopupHidden(UIPopup*, void*, uint32_t) {}

} // namespace gameflow
