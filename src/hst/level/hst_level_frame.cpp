// The level's frame: the fixed order in which the tick and the drawing reach the level's parts.
// That order decides which part sees which state and which picture lies over which.
#include <cmath>
#include <string>
#include <vector>

#include "core/timer.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_debug.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_draw_layers.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_level_mode.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/world/hst_obj.h"
#include "hst/world/hst_sequence_helper.h"
#include "scene/background/bg_scene.h"
#include "scene/vfx/vfx_system.h"

namespace hst {

namespace {

constexpr num::ColorARGB kFrameAlphaMask = 0xFF000000u;
constexpr num::ColorARGB kFrameWhite = 0xFFFFFFFFu;
constexpr const char* kFrameTipArrowSprite = "arrow_move_down";
constexpr const char* kFrameWallDeco = "env1_wall_01";
// Colour writes: alpha only while the band is stamped into the stencil, then every channel.
constexpr int32_t kFrameWriteAlpha = 8;
constexpr int32_t kFrameWriteAll = 255;
constexpr uint32_t kFrameStencilRef = 1;
constexpr uint32_t kFrameStencilMask = 0xFF;

bool FrameIsWeatherScene(const std::string& file)
{
    return file.find("snowing.lua") != std::string::npos || file.find("raining.lua") != std::string::npos;
}

// Two triangles in screen units, textures unbound.
void FrameDrawQuad(Graphics& graphics, const math::Vec2& position, const math::Vec2& size, num::ColorARGB colour)
{
    Vertex2D quad[6];
    const int count = gfx::BuildQuad(position, size, {0.0f, 0.0f}, {1.0f, 1.0f}, colour, quad);
    graphics.SetTexture(0, nullptr);
    graphics.DrawVertex2D(quad, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

} // namespace

void HSTLevel::SetUpTipArrow() { tipArrow_.Setup(kFrameTipArrowSprite, {0.0f, 0.0f}, {1.0f, 1.0f}); }

void HSTLevel::Tick(float frameTime)
{
    now_ = util::Timer::GetTime();
    // Before the objects' removal pass: the editor's brushes forget objects marked to go.
    if (editor_) editor_->Tick(frameTime);
    auto t = static_cast<float>(static_cast<double>(frameTime) * static_cast<double>(timeScale_));
    background_.Load(t);
    if (bgScene_) bgScene_->Tick(t);
    // A stage only attached (no modes) starts its opening cutscene on its first tick.
    if (startPending_) {
        startPending_ = false;
        if (cutsceneManager_) cutsceneManager_->OnEvent(this, "LevelStart");
    }
    if (controller_) controller_->TickFlyingCoins(t);
    if (gameUI_) gameUI_->Tick(t);
    if (tipPopup_) tipPopup_->Tick(t);
    TickDebugOverlay(frameTime);
    // Several modes may finish in one tick.
    if (!IsEditing()) {
        while (currentMode_ && currentMode_->IsDone() && !modesFinished_) NextLevelMode();
    }
    tipArrow_.Load(t);
    if (currentMode_) currentMode_->Tick(t);
    if (controller_) {
        const float percent = std::floor(controller_->GetLevelTimer().GetProgress() * 100.0f);
        if (percent != lastClockPercent_) {
            lastClockPercent_ = percent;
            if (eventManager_) eventManager_->OnTimePercent(static_cast<int32_t>(percent));
        }
    }
    // The clicks a tip held run as soon as nothing holds the salon any more.
    if (!heldClicks_.empty() && !paused_ && !(tipPopup_ && tipPopup_->IsOpen())) RunHeldClicks();
    // From here on a paused level stands still.
    if (paused_) t = 0.0f;
    // The effect system belongs to the running stage; a level that only has a stage attached
    // leaves it to its host.
    if (!modes_.empty()) vfx::VFXSystem::Instance().Tick(t);
    if (cutsceneManager_) cutsceneManager_->Tick(t);
    // Out of a cutscene, played to its end or skipped: the player gets the HUD and camera back.
    const bool inCutscene = IsInCutscene();
    if (wasInCutscene_ && !inCutscene) {
        SetCameraOverride(0.0f, 0.0f, 0.0f, false);
        if (gameUI_) gameUI_->SetVisible(true);
    }
    wasInCutscene_ = inCutscene;
    objects_.BeginWalk();
    for (size_t i = objects_.Size(); i-- > 0;) objects_.At(i)->Tick(t);
    // Groups add their actors while the list is walked; they join it below.
    // A level open in the editor gets no customers: they would be saved with it.
    if (modes_.empty() && !paused_ && controller_ && !inCutscene && !editor_) controller_->TickLevel(t);
    objects_.FlushPending();
    objects_.RemoveFlaggedObjects();
    if (IsEditing()) return;
    for (size_t i = 0; i < helpers_.size();) {
        helpers_[i]->Tick(t);
        if (helpers_[i]->IsFinished()) {
            helpers_.erase(helpers_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (eventManager_) eventManager_->Tick(t);
    if (restartRequested_) DoRestartLevel();
}

void HSTLevel::SetView(const math::Vec2& offset, float scale)
{
    cameraOffset_ = offset;
    zoom_ = scale;
}

namespace {

// Over the salon's people and props and under the interface: the floating texts (of a running
// level, as the actors' other overlays), then the props' bubbles, which a text rising past must
// not cover.
void DrawTextsAndPropBubbles(HSTObjList& objects, bool texts, bool hideProps, const math::Vec2& offset, float scale)
{
    objects.BeginWalk();
    if (texts) {
        for (size_t i = 0; i < objects.Size(); ++i) {
            HSTObj* obj = objects.At(i);
            auto* actor = obj->IsActor() ? dynamic_cast<HSTActor*>(obj) : nullptr;
            if (!actor || !actor->IsVisible() || actor->GetExtraFlag()) continue;
            DrawActorFloater(*actor, offset, scale);
        }
    }
    for (size_t i = 0; i < objects.Size(); ++i) {
        HSTObj* obj = objects.At(i);
        // An object may answer IsProp without being one of ours (an editor's stand-in).
        auto* prop = obj->IsProp() ? dynamic_cast<HSTProp*>(obj) : nullptr;
        if (prop && prop->IsVisible() && !hideProps) DrawPropBubble(*prop, offset, scale);
    }
    objects.FlushPending();
}

} // namespace

void HSTLevel::Render()
{
    SortObjectsForDrawing();
    SetPropBubblesDeferred(true);
    DrawLevelLayers(cameraOffset_, zoom_);
    SetPropBubblesDeferred(false);
    DrawTextsAndPropBubbles(objects_, controller_ && !paused_, editor_ && editor_->HidesProps(), cameraOffset_, zoom_);
    objects_.BeginWalk();
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        if (!obj->GetExtraFlag()) obj->RenderOverlay(cameraOffset_, zoom_);
    }
    objects_.FlushPending();
    for (const auto& helper : helpers_) {
        if (!helper->IsFinished()) helper->Render(cameraOffset_, zoom_);
    }
    if (cutsceneManager_) cutsceneManager_->Render(cameraOffset_, zoom_);
}

void HSTLevel::DrawLevelLayers(const math::Vec2& offset, float scale)
{
    // The level editor may hide its props or everything else.
    const bool hideProps = editor_ && editor_->HidesProps();
    const bool hideOthers = editor_ && editor_->HidesNonProps();
    const auto hidden = [hideProps, hideOthers](const HSTObj& obj) { return obj.IsProp() ? hideProps : hideOthers; };
    objects_.BeginWalk();
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        if (obj->IsVisible() && !hidden(*obj)) obj->RenderShadow(offset, scale);
    }
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        if (obj->GetExtraFlag() || !obj->IsVisible() || hidden(*obj)) continue;
        obj->Render(offset, scale);
        // A customer's party draws its table once its last seated member is down.
        auto* actor = controller_ ? dynamic_cast<HSTActor*>(obj) : nullptr;
        if (HSTCustomerGroup* group = actor ? controller_->FindCustomerGroupOfActor(actor) : nullptr)
            group->RenderSeated(actor, offset, scale);
    }
    objects_.FlushPending();
}

void HSTLevel::Render(const math::Vec2& offset, float scale)
{
    rawViewOffset_ = offset;
    rawViewScale_ = scale;
    if (cameraOverride_.on) {
        cameraOffset_ = {cameraOverride_.x, cameraOverride_.y};
        zoom_ = cameraOverride_.scale;
    } else {
        cameraOffset_ = offset;
        zoom_ = scale;
    }
    const math::Vec2 view = cameraOffset_;
    const float zoom = zoom_;
    // A selection list of the editor covers the level: it alone is drawn.
    if (EditorShowsSelection()) {
        editor_->Render(view, zoom);
        return;
    }
    // The level file's picture under everything, moved and scaled with the world.
    if (background_.HasImage()) {
        math::Vec2 size;
        background_.GetSize(size);
        background_.position = (origin_ - view) * zoom;
        background_.size = size * zoom;
        background_.Render();
    }
    const bool sceneShown = bgScene_ && temporaryBGSceneName_ != "none";
    if (sceneShown) DrawBGScene(view, zoom);
    vfx::VFXSystem* effects = modes_.empty() ? nullptr : &vfx::VFXSystem::Instance();
    if (effects) effects->RenderPass(view, zoom, 2);
    SortObjectsForDrawing();
    SetPropBubblesDeferred(true);
    DrawLevelLayers(view, zoom);
    SetPropBubblesDeferred(false);
    if (sceneShown) {
        bgScene_->SetScroll(view);
        bgScene_->RenderTop(zoom);
    }
    if (currentMode_) currentMode_->Render(view, zoom);
    if (effects) effects->RenderMain(view, zoom);
    // The clients' order bubbles go under the floating texts: a score rising from a client's
    // head past her own bubble or a neighbour's stays readable.
    if (controller_ && !paused_) controller_->Render(view, zoom);
    DrawTextsAndPropBubbles(objects_, controller_ && !paused_, editor_ && editor_->HidesProps(), view, zoom);
    // The tint (the day's end dims the salon under its results) covers everything of the salon,
    // its bubbles and floating texts too.
    Graphics* graphics = Graphics::GetInstance();
    if ((sceneColor_ & kFrameAlphaMask) != 0 && graphics) {
        FrameDrawQuad(*graphics, {0.0f, 0.0f}, {1.0f, 1.0f}, sceneColor_);
    }
    DebugDraw(view, zoom);
    if (editor_) editor_->Render(view, zoom);
    else if (gameUI_) gameUI_->RenderPopupDims(view, zoom);
    if (cutsceneManager_) cutsceneManager_->Render(view, zoom);
    for (const auto& helper : helpers_) {
        if (!helper->IsFinished()) helper->Render(view, zoom);
    }
    if (tipPopup_) tipPopup_->Render(view, zoom);
    if (currentMode_) currentMode_->RenderOverlay(view, zoom);
}

void HSTLevel::RenderOverlay(const math::Vec2& offset, float scale)
{
    if (controller_ && !paused_) {
        objects_.BeginWalk();
        for (size_t i = 0; i < objects_.Size(); ++i) {
            HSTObj* obj = objects_.At(i);
            if (obj->IsVisible() && !obj->GetExtraFlag()) obj->RenderOverlay(offset, scale);
        }
        objects_.FlushPending();
        if (!modes_.empty()) vfx::VFXSystem::Instance().RenderUILayer(offset, scale);
    }
    // The mouse hunt's arrow goes once the mouse is found.
    static const num::HashedName kMouseFound("mouse_found");
    if (tipArrowTarget_ && tipArrowTarget_->GetData().find("mouse") != std::string::npos && HasFlag(kMouseFound)) {
        if (auto* prop = dynamic_cast<HSTProp*>(tipArrowTarget_)) prop->SetAttention(false);
        tipArrowTarget_ = nullptr;
    }
    if (tipArrowShown_ && tipArrowTarget_) DrawTipArrow(offset, scale);
    if (gameUI_) gameUI_->Render();
    if (currentMode_) currentMode_->RenderUI(cameraOffset_, zoom_);
}

bool HSTLevel::EditorShowsSelection() const
{
    return editor_ && editor_->HasOpenSelection();
}

void HSTLevel::DebugDraw(const math::Vec2& offset, float scale)
{
    if (EditorShowsSelection()) return;
    // Objects draw their boxes whatever the flags say, so the level asks first.
    if (IsDebugFlagOn(DISPLAY_DEBUG_OUTPUT)) {
        objects_.BeginWalk();
        for (size_t i = 0; i < objects_.Size(); ++i) objects_.At(i)->DebugDraw(offset, scale);
        objects_.FlushPending();
    }
    if (IsDebugFlagOn(DRAW_GRID)) {
        for (const auto& tile : tiles_) tile->DebugDraw(offset, scale);
    }
    if (IsDebugFlagOn(DRAW_WAYPOINTS)) {
        for (const HSTWPList& list : waypoints_) {
            for (HSTWP* wp : list) wp->DebugDraw(offset, scale);
        }
    }
    if (controller_) controller_->DebugRender(offset, scale);
}

void HSTLevel::DebugDraw()
{
    objects_.BeginWalk();
    for (size_t i = 0; i < objects_.Size(); ++i) objects_.At(i)->DebugDraw(cameraOffset_, zoom_);
    objects_.FlushPending();
}

void HSTLevel::DrawBGScene(const math::Vec2& offset, float scale)
{
    if (!FrameIsWeatherScene(bgScene_->GetFileName())) {
        bgScene_->SetScroll(offset);
        bgScene_->Render(scale);
        return;
    }
    // Weather falls only from the top of the screen down to the back wall; a level without
    // that wall shows none.
    std::vector<HSTObj*> walls;
    FindDecosByName(num::HashedName(kFrameWallDeco), walls);
    Graphics* graphics = Graphics::GetInstance();
    if (walls.empty() || !graphics) return;
    const math::Vec2 wall = (walls.front()->GetPosition() - offset) * scale;
    const float top = -offset.y * scale;
    graphics->SetTexture(0, nullptr);
    graphics->SetRenderMode(gfx::RM_COLORWRITE, kFrameWriteAlpha);
    graphics->Clear(0, 1.0f, 0, false, false, true);
    graphics->EnableStencil(gfx::STENCIL_ALWAYS, kFrameStencilRef, kFrameStencilMask, gfx::STENCILOP_KEEP,
                            gfx::STENCILOP_REPLACE, gfx::STENCILOP_KEEP);
    // The band ends on the wall's screen row at any view scale.
    FrameDrawQuad(*graphics, {0.0f, top}, {1.0f, wall.y - top}, kFrameWhite);
    graphics->SetRenderMode(gfx::RM_COLORWRITE, kFrameWriteAll);
    graphics->EnableStencil(gfx::STENCIL_EQUAL, kFrameStencilRef, 0, gfx::STENCILOP_KEEP, gfx::STENCILOP_KEEP,
                            gfx::STENCILOP_KEEP);
    bgScene_->SetScroll(offset);
    bgScene_->Render(scale);
    graphics->DisableStencil();
}

void HSTLevel::DrawTipArrow(const math::Vec2& offset, float scale)
{
    math::Vec2 anchor;
    if (auto* actor = dynamic_cast<HSTActor*>(tipArrowTarget_)) {
        math::Vec2 node;
        actor->GetAttachNodePosition(HSTActorAnim::ATTACH_BUBBLE, HSTActorAnim::ATTACH_TOP, node);
        // Attach nodes are in the body's pixels.
        anchor = math::Vec2(node.x * gfx::GetInvScreenWidth(), node.y * gfx::GetInvScreenHeight()) * scale +
                 (actor->GetBody().position - offset) * scale;
        const HSTDialogBubble* dialog = actor->GetDialogBubble();
        if (dialog && !dialog->IsFinished()) anchor.y -= dialog->GetWindowHeight();
    } else if (auto* prop = dynamic_cast<HSTProp*>(tipArrowTarget_)) {
        // The attach point is on the screen under the level's camera; the arrow follows the view.
        const math::Vec2 world = prop->GetWidgetAttachPosition(math::Vec2(0.0f, 0.0f)) / zoom_ + cameraOffset_;
        anchor = (world - offset) * scale;
    } else {
        anchor = (tipArrowTarget_->GetPosition() - offset) * scale;
    }
    math::Vec2 size;
    tipArrow_.GetSize(size);
    tipArrow_.SetTransform(anchor - math::Vec2(size.x * 0.5f, size.y), size, 0.0f, 1.0f, kFrameWhite);
    tipArrow_.Render();
}

} // namespace hst
