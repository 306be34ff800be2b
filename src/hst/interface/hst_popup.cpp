#include "hst/interface/hst_popup.h"

#include <algorithm>

#include "core/log.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_level.h"

namespace hst {

namespace {

constexpr const char* kPopupBackPanel = "bg";

} // namespace

HSTPopup::HSTPopup(HSTLevel* level, bool dimsScreen, bool pausesLevel, bool fitsBackPanel)
    : level_(level), pausesLevel_(pausesLevel), dimsScreen_(dimsScreen), fitsBackPanel_(fitsBackPanel)
{
}

HSTPopup::~HSTPopup()
{
    // No widget may keep a delegate to a deleted screen; the panel itself stays loaded.
    if (ui::UIWidget* root = HeldRoot()) root->ClearEvents(true);
    panel_ = nullptr;
    level_ = nullptr;
}

ui::UIWidget* HSTPopup::HeldRoot() const
{
    if (!panel_ || !rootAlive_ || !*rootAlive_) return nullptr;
    return root_;
}

gameflow::UIPopup* HSTPopup::GetPanel() const
{
    if (HeldRoot()) {
        // The manager deletes its popups when it is cleared; only a registered one is ours.
        const auto& popups = gameflow::UIPopupManager::Instance().GetPopups();
        if (std::find(popups.begin(), popups.end(), panel_) != popups.end() && IsOpen()) return panel_;
    }
    const std::string name = GetPanelName();
    if (name.empty()) return nullptr;
    return gameflow::UIPopupManager::Instance().GetPopup(name, false, true);
}

ui::UIWidget* HSTPopup::FindWidget(const std::string& name) const
{
    gameflow::UIPopup* popup = GetPanel();
    ui::UIWidget* root = popup ? popup->GetPanel() : nullptr;
    return root ? root->FindChild(name) : nullptr;
}

void HSTPopup::SetWidgetEvent(const std::string& name, const ui::UIWidget::EventDelegate& delegate, int32_t event)
{
    if (ui::UIWidget* widget = FindWidget(name)) widget->SetEvent(event, delegate);
}

void HSTPopup::SetWidgetVisible(const std::string& name, bool visible) const
{
    if (ui::UIWidget* widget = FindWidget(name)) widget->SetVisible(visible);
}

void HSTPopup::SetWidgetText(const std::string& name, const std::string& text) const
{
    if (ui::UIWidget* widget = FindWidget(name)) widget->SetText(text);
}

void HSTPopup::SetWidgetImage(const std::string& name, const std::string& picture) const
{
    if (ui::UIWidget* widget = FindWidget(name)) widget->SetImage(ui::UIWidget::kStateOff, picture);
}

void HSTPopup::Show()
{
    panel_ = nullptr;
    root_ = nullptr;
    rootAlive_.reset();
    const std::string name = GetPanelName();
    if (!name.empty()) {
        panel_ = gameflow::UIPopupManager::Instance().ShowPopup(name, 0, 0, showsWithoutAnimation_, false);
    }
    if (panel_) {
        root_ = panel_->GetPanel();
        if (root_) rootAlive_ = root_->GetAliveFlag();
        else panel_ = nullptr;
    }
    if (!panel_ || !level_) return;

    level_->CloseTipPopup();
    // The popup takes the pointer and its release never reaches the level: a prop dragged until
    // now goes back where it came from. Its drop is not made here, as a popup may open inside an
    // action's update (a mini-game in the stylist's own action) where a drop could queue work.
    level_->CancelPropDrag();
    if (pausesLevel_) level_->PauseObjects();
    const HSTGameUI* hud = level_->GetGameUI();
    if (fitsBackPanel_ && !(hud && hud->HasWideHudPanel())) FitBackPanel(root_);
    root_->SetVisible(true);
}

void HSTPopup::FitBackPanel(ui::UIWidget* root) const
{
    const float x = level_->GetPlayAreaLeft();
    root->Update(0.0f);
    if (!rootAlive_ || !*rootAlive_) return;
    // Only a full-screen panel has its back panel centred beside the HUD.
    if (root->GetSize().x != 1.0f || root->GetSize().y != 1.0f) return;
    ui::UIWidget* back = root->FindChild(kPopupBackPanel);
    if (!back) return;
    LOG_MSG(MSG_COMMENT) << "Found BG widget with 1,1 back panel, moving";
    const math::Vec2 size = back->GetSize();
    back->SetScreenPosition({0.5f + 0.5f * x - size.x / 2.0f, 0.5f - size.y / 2.0f});
}

void HSTPopup::Hide()
{
    ui::UIWidget* root = HeldRoot();
    if (!root) return;
    // Handlers never outlive an open period: a screen binds its buttons on every Show.
    root->StopMovers();
    root->ClearEvents(true);
    if (root->IsVisible()) root->SetVisible(false);
    gameflow::UIPopupManager::Instance().HidePopup(root->GetName(), 0, 0, false);
    panel_ = nullptr;
    root_ = nullptr;
    rootAlive_.reset();
    if (level_ && pausesLevel_) level_->ResumeObjects();
}

bool HSTPopup::IsOpen() const
{
    const ui::UIWidget* root = HeldRoot();
    return root && root->IsVisible();
}

void HSTPopup::RenderDim(const math::Vec2&, float)
{
    if (!dimsScreen_) return;
    const auto alpha = static_cast<uint32_t>(std::clamp(dimAlpha_, 0.0f, 1.0f) * 255.0f);
    DrawScreenDim(alpha << 24);
}

void DrawScreenDim(uint32_t argb)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    Vertex2D* vertices = gfx::GetScratchVertices();
    const int count = gfx::BuildQuad({0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, argb, vertices);
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

} // namespace hst
