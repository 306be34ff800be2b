/*
 * Runs one screen of the game: its UI panels, the scene behind them, its keyboard focus, its input
 * and its drawing. A state is built with its panel hidden and its input listeners off; OnEnter
 * shows the panels and turns the listeners on, and OnExit undoes both. Per frame, Update advances
 * scene, UI and camera, and Render takes one of three paths: capture tool, scaled or direct. While
 * the capture tool is open it replaces the normal update and picture. Widgets hold pointers into
 * the state's bound events, so the destructor has to detach them.
 */
#include "gameflow/ui_state.h"

#include <cstdio>

#include "app/app_services.h"
#include "app/console.h"
#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "audio/base_audio.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/profiler.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/resource_usage_overlay.h"
#include "gameflow/screen_scale.h"
#include "gameflow/tools/cheat_panel.h"
#include "gameflow/tools/screen_capture.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/abstract_camera.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "platform/key_codes.h"
#include "scene/background/bg_scene.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

void UIStateResetRenderStates()
{
    if (Graphics* graphics = Graphics::GetInstance()) graphics->ResetRenderStates();
}

void UIStatePlaySound(const char* name) { audio::Audio::Get().PlaySound(name, 1.0f, 0.0f); }

// Mouse buttons and touches down at once.
int32_t UIStateCountPointersDown()
{
    // Buttons and touches are simply added: one mouse button and two active touches give 3.
    // OnKeyDown compares the sum with kCapturePointers.
    int32_t count = input::Mouse::GetInstance().CountButtonsDown();
    input::GestureManager& gestures = input::GestureManager::GetInstance();
    for (int32_t i = 0; i < input::GestureManager::kTouchCount; ++i) {
        const input::GestureManager::Touch* touch = gestures.GetTouchRecord(i);
        if (touch && touch->active) ++count;
    }
    return count;
}

// The developer cheat panel: built on first use where cheats are on, then toggled with Ctrl+C.
void UIStateRunCheatPanel(float dt)
{
    GameApp* application = GameApp::GetInstance();
    if (!application || !application->AreCheatsEnabled()) return;
    if (!GameCheatUI::Instance().panel) GameCheatUI::BuildPanel(std::make_unique<GameCheatUI>());
    GameCheatUI::Update(dt);
}

} // namespace

UIState::UIState(camera::FbCamera* camera, const std::string& panelFile, const std::string& enterCommand,
                 const std::string& exitCommand)
    : camera_(camera), enterCommand_(enterCommand), exitCommand_(exitCommand), scene_(background::BGScene::Create())
{
    // Listeners stay off until OnEnter, so a state that is built but not entered receives no
    // input.
    SetListenersEnabled(false);
    if (!panelFile.empty()) {
        panelNames_.push_back(panelFile);
        AddPanel(panelFile, false);
    }
    // Runs the scene ahead by the warm-up time, after AddPanel has had its chance to load the
    // panel's scene files.
    if (!sceneOff_) scene_->Tick(kSceneWarmUp);
}

UIState::~UIState()
{
    for (const BoundEvent& bound : boundEvents_) {
        // Only a slot that still holds this state's binding.
        if (bound.alive && *bound.alive && bound.widget->GetEventDelegate(bound.event).object == &bound) {
            bound.widget->SetEvent(bound.event, ui::UIWidget::EventDelegate{});
        }
    }
    CloseCapture();
    // The overlay is process-wide; the states going away (at shutdown) take it with them.
    ResourceUsageOverlay::Delete();
    fadeSprite_.Release();
    scene_.reset();
}

void UIState::SetListenersEnabled(bool on)
{
    // The three listener bases each have their own switch; going through this method keeps them in
    // step.
    input::MouseListener::SetEnabled(on);
    input::KeyboardListener::SetEnabled(on);
    input::GestureListener::SetEnabled(on);
}

void UIState::CloseCapture()
{
    // Does nothing without an open tool, so OnExit and the destructor can both call it. Close runs
    // before the tool is destroyed.
    if (!capture_) return;
    capture_->Close();
    capture_.reset();
}

// ---- Entering and leaving ----------------------------------------------------------------------

bool UIState::OnEnter()
{
    GameState::OnEnter();
    ui::UIManager& manager = ui::UIManager::Instance();
    // AddPanel leaves panels hidden; this is where they appear. The mouse-over refresh is needed
    // because the widgets under a resting pointer have changed.
    for (ui::UIWidget* panel : panels_) panel->SetVisible(true);
    manager.RequestMouseOverRefresh();
    if (!music_.empty() && audio::AudioManager::Exists()) audio::AudioManager::GetInstance().SetMusicByName(music_, true);
    OnEnterUI();
    // The console command runs after OnEnterUI, so it finds whatever that hook has set up.
    if (!enterCommand_.empty()) manager.RunConsoleCommand(enterCommand_);
    fadeSprite_.Setup(kFadeImage, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    fadeSprite_.position = math::Vec2(0.0f, 0.0f);
    fadeSprite_.rotation = 0.0f;
    fadeSprite_.SetColor(0xFFFFFFFFu);
    if (camera_) {
        manager.SetCamera(camera_);
        camera_->LookAt(math::Vec3(0.0f, 0.0f, -20.0f), math::Vec3(0.0f, 0.0f, 0.0f), math::Vec3(0.0f, 1.0f, 0.0f));
    }
    SetListenersEnabled(true);
    // A negative value marks the average as unset, and the first Update then takes its time step
    // unsmoothed.
    smoothedTimeStep_ = -1.0f;
    framesDrawn_ = 0;
    uiEnterTime_ = util::Timer::GetTime();
    firstUpdateDone_ = false;
    return true;
}

bool UIState::OnExit()
{
    GameState::OnExit();
    // Input goes off before the panels are hidden and the exit command runs, so no listener call
    // reaches a screen that is being left.
    SetListenersEnabled(false);
    for (ui::UIWidget* panel : panels_) panel->SetVisible(false);
    ui::UIManager& manager = ui::UIManager::Instance();
    manager.RequestMouseOverRefresh();
    if (!exitCommand_.empty()) manager.RunConsoleCommand(exitCommand_);
    CloseCapture();
    return true;
}

void UIState::Setup()
{
    // A screen's keys start on its first button (or its focus list's choice) each time,
    // whatever was reached on it last time.
    ui::UIManager& manager = ui::UIManager::Instance();
    // The mouse state of the old widget is put back to 0 before it loses the navigation focus;
    // otherwise it could keep its highlighted look.
    if (ui::UIWidget* old = manager.GetNavigationWidget()) old->SetMouseState(0);
    manager.SetNavigationWidget(nullptr);
    // With all arguments zero this fires no event and changes no state; it just gives the
    // navigation focus to the entry at focusIndex_, if there is one.
    OnNavigate(0, 0, 0);
    scene_->Tick(kSceneWarmUp);
    Graphics* graphics = Graphics::GetInstance();
    // Draws the scene once outside the normal frame, which needs a graphics device that can be
    // used at this moment.
    if (graphics && graphics->IsDeviceUsable()) {
        scene_->Render(1.0f);
        scene_->RenderTop(1.0f);
    }
    for (ui::UIWidget* panel : panels_) panel->PreloadImages();
}

// ---- Per frame -------------------------------------------------------------------------------

bool UIState::Update(float dt)
{
    GameState::Update(dt);
    // An open capture tool freezes the screen: scene, UI, camera and frame average stand still and
    // the result is false. That also holds for the frame in which the tool closes; normal updates
    // resume with the next one.
    if (capture_) {
        capture_->Update(dt);
        if (capture_->IsExitRequested()) CloseCapture();
        return false;
    }
    if (!sceneOff_) {
        scene_->Tick(dt);
        if (scene_->HasEditor()) {
            // Scrolling at the screen edge takes the timer's frame time rather than dt, so it does
            // not depend on the step passed to Update.
            scene_->EdgeScroll(input::Mouse::GetInstance().GetCursorPos(0), util::Timer::GetInstance().GetFrameTime());
        }
    }
    // The first panel is inactive while the scene editor is open and becomes active again once it
    // closes.
    if (!panels_.empty()) panels_.front()->SetActive(!scene_->HasEditor());
    UIStateRunCheatPanel(dt);
    ui::UIManager::Instance().Update(dt);
    if (camera_) camera_->Update(dt);
    if (ResourceUsageOverlay* overlay = ResourceUsageOverlay::Get()) overlay->Update(dt);
    // A running average that gives a new step one tenth of the weight. Steps of 0.020 and then
    // 0.030 give 0.9 * 0.020 + 0.1 * 0.030 = 0.021, so a single slow frame hardly moves it.
    smoothedTimeStep_ = smoothedTimeStep_ < 0.0f ? dt : 0.9f * smoothedTimeStep_ + 0.1f * dt;
    if (!firstUpdateDone_) {
        // The flag is set before the hook runs, so an Update made from inside the hook would not
        // start it again.
        firstUpdateDone_ = true;
        OnFirstUpdate();
    }
    return true;
}

bool UIState::TransitionUpdate(float)
{
    // Clearing the flag during a transition makes OnFirstUpdate run in the first normal Update
    // after it, even if OnEnter was called earlier.
    firstUpdateDone_ = false;
    return true;
}

// ---- Navigation --------------------------------------------------------------------------------

void UIState::OnNavigate(int32_t horizontal, int32_t vertical, int32_t action)
{
    if (!nextState_.empty() && action == -1) {
        GameFlowManager::Instance().GoToState({}, nextState_);
        return;
    }
    if (focusList_.empty()) return;
    const int32_t count = static_cast<int32_t>(focusList_.size());
    if (vertical != 0) {
        // Leaving either end wraps to the other. With three entries, 2 + 1 = 3 becomes 0, and 0 -
        // 1 = -1 becomes 2. A larger step also lands on the end entry, not on a position counted
        // past it.
        focusIndex_ += vertical;
        if (focusIndex_ < 0) {
            focusIndex_ = count - 1;
        } else if (focusIndex_ >= count) {
            focusIndex_ = 0;
        }
        UIStatePlaySound(kRolloverSound);
    }
    // A list that shrank since the index was set.
    if (focusIndex_ < 0 || focusIndex_ >= count) return;
    ui::UIWidget* widget = focusList_[static_cast<size_t>(focusIndex_)];
    if (!widget) return;
    ui::UIManager& manager = ui::UIManager::Instance();
    manager.SetNavigationWidget(widget);
    // The press sound follows the result of FireEvent, so a widget that does not handle the
    // release stays silent.
    if (action == 1 && widget->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE)) UIStatePlaySound(kPressSound);
    int32_t sideEvent = -1;
    if (horizontal == -1) sideEvent = ui::UIWidget::EVENT_LEFT_KEY;
    if (horizontal == 1) sideEvent = ui::UIWidget::EVENT_RIGHT_KEY;
    if (sideEvent >= 0 && widget->FireEvent(sideEvent)) {
        UIStatePlaySound(kPressSound);
        ui::UIWidget* now = manager.GetNavigationWidget();
        // The side key's handler may have moved the focus itself. If the new widget is in the
        // list, the index follows it, so the next vertical step starts from there; otherwise the
        // focus returns to the widget that got the key.
        if (now != widget) {
            bool found = false;
            for (int32_t i = 0; i < count; ++i) {
                if (focusList_[static_cast<size_t>(i)] == now) {
                    focusIndex_ = i;
                    found = true;
                    break;
                }
            }
            if (!found) manager.SetNavigationWidget(widget);
        }
    }
}

// ---- Panels and widgets ------------------------------------------------------------------------

bool UIState::AddPanel(const std::string& panelFile, bool clearFirst)
{
    // This empties the state's own list and does so before the load, so a failed load leaves the
    // state without panels.
    if (clearFirst) panels_.clear();
    ui::UIWidget* panel = ui::UIManager::Instance().AddPanel(panelFile);
    if (!panel) return false;
    panel->SetVisible(false);
    panels_.push_back(panel);
    // The scene files share the panel's path in lower case. A panel "UI/Main" leads to
    // "ui/main.luac" and then "ui/main.lua"; each one that exists is loaded, in that order.
    const std::string base = panelFile.find('.') == std::string::npos ? num::ToLowerCopy(panelFile)
                                                                       : util::StripExtensionLower(panelFile);
    vfs::VFS& files = vfs::VFS::GetInstance();
    for (const char* extension : {".luac", ".lua"}) {
        const std::string sceneFile = base + extension;
        if (files.FileExists(sceneFile)) scene_->Load(sceneFile);
    }
    return true;
}

bool UIState::AddPanelNoScene(const std::string& panelFile)
{
    // The name is recorded even when the panel does not load, and the result is true either way.
    // Unlike AddPanel, this does not hide the panel.
    if (!panelFile.empty()) panelNames_.push_back(panelFile);
    if (ui::UIWidget* panel = ui::UIManager::Instance().AddPanel(panelFile)) panels_.push_back(panel);
    return true;
}

ui::UIWidget* UIState::GetWidget(const std::string& name)
{
    // Panels are searched in the order they were added, so a name used in two of them gives the
    // widget of the earlier one. A miss logs an error, which makes this a poor way to test whether
    // a widget exists.
    for (ui::UIWidget* panel : panels_) {
        if (ui::UIWidget* widget = panel->FindChild(name)) return widget;
    }
    LOG_MSG(MSG_ERROR) << "No ui Widget " << name << " exists in the panel/state " << name_;
    return nullptr;
}

void UIState::CallWidgetCallback(void* object, int32_t event, ui::UIWidget* widget)
{
    // The object is the address of the BoundEvent that SetWidgetEvent stored, not the state
    // itself.
    static_cast<const BoundEvent*>(object)->callback(event, widget);
}

bool UIState::SetWidgetEvent(const std::string& widgetName, int32_t event, const WidgetCallback& callback)
{
    ui::UIWidget* widget = GetWidget(widgetName);
    if (!widget) return false;
    // The record is stored before the binding because the widget is given its address. Records
    // must therefore keep their addresses while bound: a container that moves its elements would
    // break the earlier bindings.
    boundEvents_.push_back(BoundEvent{callback, widget, event, widget->GetAliveFlag()});
    if (widget->SetEvent(event, ui::UIWidget::EventDelegate{&boundEvents_.back(), &UIState::CallWidgetCallback})) {
        return true;
    }
    // The widget refused the event, so nothing points at the record and it can go.
    boundEvents_.pop_back();
    return false;
}

bool UIState::SetWidgetPopup(const std::string& widgetName, const std::string& popupName,
                             const num::Delegate<int32_t>& onClick, int32_t value1, int32_t value2)
{
    ui::UIWidget* widget = GetWidget(widgetName);
    if (!widget) return false;
    UIPopupManager::Instance().SetWidgetPopup(widget, popupName, onClick, value1, value2);
    return true;
}

bool UIState::SetupTransition(const std::string& widgetName, const std::string& stateName,
                              const std::string& secondName, const TransitionCallback& first,
                              const TransitionCallback& second)
{
    ui::UIWidget* widget = GetWidget(widgetName);
    if (!widget) {
        LOG_MSG(MSG_ERROR) << "No ui Widget " << widgetName << " exists in the panel/state " << name_;
        return false;
    }
    GameFlowManager::Instance().GetTransitionManager().SetupTransitionDg(widget, stateName, secondName, first, second);
    return true;
}

// ---- Drawing -----------------------------------------------------------------------------------

void UIState::RenderContent(bool withUI, bool withOverlay) { RenderLayers(math::Vec2(0.0f, 0.0f), 1.0f, withUI, withOverlay); }

bool UIState::RenderLayers(const math::Vec2& offset, float scale, bool withUI, bool withOverlay)
{
    // The flag is up for the whole pass, hooks included, and drops again before the return.
    rendering_ = true;
    if (!sceneOff_) {
        // Unlike RenderFrameLayers, this sets the scene's scroll to the offset, so scene and UI
        // shift together.
        scene_->SetScroll(offset);
        scene_->Render(scale);
    }
    RenderBelowUI();
    if (withUI) ui::UIManager::Instance().Render(offset, scale);
    if (withOverlay) {
        if (!sceneOff_) scene_->RenderTop(scale);
        RenderAboveUI();
    }
    rendering_ = false;
    return true;
}

void UIState::RenderFrameLayers()
{
    // Back to front: scene, the hook below the UI, the UI, the scene's top layer, the hook above
    // the UI. Both the direct and the scaled path draw this way.
    if (!sceneOff_) scene_->Render(1.0f);
    RenderBelowUI();
    ui::UIManager::Instance().Render(math::Vec2(0.0f, 0.0f), 1.0f);
    if (!sceneOff_) scene_->RenderTop(1.0f);
    RenderAboveUI();
}

void UIState::RenderPointerInfo()
{
    const math::Vec2 pointer = input::Mouse::GetInstance().GetCursorPos(0);
    const float width = static_cast<float>(gfx::GetScreenWidth());
    const float height = static_cast<float>(gfx::GetScreenHeight());
    // The pointer position is a fraction of the screen, so 2 / width is two pixels; the test
    // avoids dividing by zero. The text shows both forms: 0.25 on a width of 1280 is printed with
    // pixel 320.
    if (width > 0.0f) dd::Manager::GetInstance().AddCircle2D(pointer, 2.0f / width, 0xFFFF0000u);
    FontManager::GetInstance().Printf(math::Vec2(0.0f, 0.6f), "Mouse: %3.2f,%3.2f (%d,%d)", static_cast<double>(pointer.x),
                                      static_cast<double>(pointer.y), static_cast<int>(pointer.x * width),
                                      static_cast<int>(pointer.y * height));
}

bool UIState::Render()
{
    // The capture tool comes before scaling: while it is open, its picture is drawn directly,
    // whatever the screen scale says.
    if (capture_) return RenderCapture();
    if (ScreenScale::Instance().IsActive()) return RenderScaled();
    return RenderDirect();
}

bool UIState::RenderCapture()
{
    // Begin comes first and a failure ends the frame, since End and Present belong to a pass that
    // was started.
    if (!camera_ || !camera_->Begin(true)) return false;
    UIStateResetRenderStates();
    capture_->Render();
    camera_->End();
    return camera_->Present();
}

void UIState::RenderProfilerLines()
{
    util::Profiler& profiler = util::Profiler::GetInstance();
    FontManager& fonts = FontManager::GetInstance();
    float y = profiler.textY;
    // The mean frame time, like the groups' lines below.
    const float perFrame =
        profiler.GetFrames() > 0 ? profiler.GetTotal() / static_cast<float>(profiler.GetFrames()) : 0.0f;
    fonts.Printf(math::Vec2(profiler.textX, y), "Total: %.4f", static_cast<double>(perFrame));
    y += 0.04f;
    for (const util::ProfilingGroup* group : profiler.GetSortedGroups()) {
        const float perCall = group->frames > 0 ? group->total / static_cast<float>(group->frames) : 0.0f;
        fonts.Printf(math::Vec2(profiler.textX, y), "%s: %.4f", group->name.c_str(), static_cast<double>(perCall));
        y += 0.02f;
    }
}

bool UIState::RenderDirect()
{
    // Without a camera, or when its pass cannot begin, the frame is neither drawn nor counted.
    if (!camera_ || !camera_->Begin(true)) return false;
    util::Timer::GetInstance().AddFramesDrawn();
    UIStateResetRenderStates();
    RenderFrameLayers();
    ++framesDrawn_;
    if (showPointer_) RenderPointerInfo();
    if (showProfiler_) RenderProfilerLines();
    if (ResourceUsageOverlay* overlay = ResourceUsageOverlay::Get()) {
        math::Vec2 at;
        GetOverlayPosition(at);
        overlay->Render(at, GetOverlayTextSize());
    }
    // The order from here on decides what covers what: popup animations, console, cached text,
    // debug drawing, transitions and last the software cursor. The font cache comes after the
    // prints above, so their text is part of this frame.
    UIPopupManager::Instance().DrawAnimations();
    console::Console::GetInstance().Render();
    app::GetText().RenderFontCache();
    app::GetGraphics().RenderDebugDraw();
    if (drawTransitions_) GameFlowManager::Instance().GetTransitionManager().Render();
    app::GetCursor().RenderSoftware();
    camera_->End();
    return camera_->Present();
}

bool UIState::RenderScaled()
{
    ScreenScale& scale = ScreenScale::Instance();
    // The screen's content is drawn between BeginDraw and EndDraw, before the camera's pass
    // starts. If BeginDraw fails, this part is skipped and the pass below still runs.
    if (scale.BeginDraw()) {
        util::Timer::GetInstance().AddFramesDrawn();
        UIStateResetRenderStates();
        RenderFrameLayers();
        if (showFrameRate_) {
            FontManager::GetInstance().Printf(math::Vec2(0.01f, 0.9f), "FPS: %.1f",
                                              static_cast<double>(util::Timer::GetInstance().GetFps()));
        }
        if (showPointer_) RenderPointerInfo();
        app::GetText().RenderFontCache();
        app::GetGraphics().RenderDebugDraw();
        scale.EndDraw();
    }
    if (!camera_ || !camera_->Begin(true)) return false;
    UIStateResetRenderStates();
    scale.Present();
    ++framesDrawn_;
    // Transitions are drawn after the scaled picture has been presented, inside the camera's own
    // pass, so they are not part of the scaled content.
    if (drawTransitions_) GameFlowManager::Instance().GetTransitionManager().Render();
    camera_->End();
    return camera_->Present();
}

bool UIState::StartScreenCapture()
{
    if (capture_) return false;
    GameApp* application = GameApp::GetInstance();
    // The tool is limited to builds or sessions with cheats on; without the application object the
    // answer is also no.
    if (!application || !application->AreCheatsEnabled()) return false;
    capture_ = std::make_unique<ScreenCapTool>();
    // The picture is taken from the back buffer right at the start, before the tool replaces the
    // screen's normal drawing.
    capture_->FromBackBuffer();
    return true;
}

// ---- Input -------------------------------------------------------------------------------------

void UIState::OnMousePress(const input::GestureEvent& button, const input::MouseState& state)
{
    if (!sceneOff_) scene_->OnMouseDown(button, state);
}

void UIState::OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state)
{
    if (!sceneOff_) scene_->OnMouseUp(button, state);
}

void UIState::OnMouseWheel(int32_t direction, const input::MouseState& state)
{
    if (!sceneOff_) scene_->OnMouseWheel(direction, state);
}

void UIState::OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition)
{
    if (!sceneOff_) scene_->OnMouseMove(oldPosition, newPosition);
}

void UIState::OnKeyDown(const input::KeyState& key)
{
    // While the console is open or a text field has the focus, keys belong to the typing: they
    // must not close popups, toggle the editor or start a capture.
    if (console::Console::GetInstance().IsOpen() || ui::UIManager::Instance().HasTextFocus()) return;
    UIPopupManager& popups = UIPopupManager::Instance();
    // An open popup gets Escape before the screen does. If the popup manager does not consume it,
    // the key goes on to the editor and the capture test.
    if (key.code == input::vk::Escape && popups.HandleBackKey(false, nullptr, false)) return;
    if (key.code == input::vk::Return && popups.AcceptEnter && popups.HandleBackKey(false, nullptr, false)) return;
    if (!sceneOff_) scene_->ToggleEditor(key);
    if (capture_) return;
    const bool captureKeys = key.code == kCaptureKey && input::IsCtrlDown() && input::IsAltDown();
    // Holding enough pointers replaces the key combination: any key that gets this far then starts
    // the capture. StartScreenCapture still checks for cheats.
    if (captureKeys || UIStateCountPointersDown() >= kCapturePointers) StartScreenCapture();
}

void UIState::OnKeyHeld(const input::KeyState& key)
{
    if (!sceneOff_) scene_->OnKeyHeld(key);
}

// A touch reaches the state as the primary pointer's button operations, with touch 0's event.
void UIState::TouchAsPointer(float x, float y, input::GestureEvent& touch, input::MouseState& state)
{
    state.position = math::Vec2(x, y);
    input::GestureManager::GetInstance().GetTouch(touch, 0);
}

void UIState::OnTouchHeld(float x, float y, int32_t flag)
{
    // A non-zero flag is ignored, here and in the down, up and move handlers. Each passed touch
    // calls two handlers, the general one and the one by id with pointer 0.
    if (flag != 0) return;
    input::GestureEvent touch;
    input::MouseState state;
    TouchAsPointer(x, y, touch, state);
    OnMouseClick(touch, state);
    OnMouseClickById(0, touch, state);
}

void UIState::OnTouchDown(float x, float y, int32_t flag)
{
    if (flag != 0) return;
    input::GestureEvent touch;
    input::MouseState state;
    TouchAsPointer(x, y, touch, state);
    OnMousePress(touch, state);
    OnMousePressById(0, touch, state);
}

void UIState::OnTouchUp(float x, float y, int32_t flag)
{
    if (flag != 0) return;
    input::GestureEvent touch;
    input::MouseState state;
    TouchAsPointer(x, y, touch, state);
    OnMouseRelease(touch, state);
    OnMouseReleaseById(0, touch, state);
}

void UIState::OnTouchMove(float x, float y, int32_t flag)
{
    if (flag != 0) return;
    const math::Vec2 now = input::Mouse::GetInstance().GetCursorPos(0);
    // The given point goes in as the old position, and the mouse's current cursor position as the
    // new one.
    OnMouseMove(math::Vec2(x, y), now);
    OnMouseMoveById(0, math::Vec2(x, y), now);
}

void UIState::OnTouchScroll(float x, float y, float amount)
{
    input::MouseState state;
    state.position = math::Vec2(x, y);
    // The cast cuts towards zero: 1.7 becomes 1, -1.7 becomes -1, and an amount below 1 in size is
    // passed on as direction 0.
    OnMouseWheel(static_cast<int32_t>(amount), state);
}

} // namespace gameflow
