/*
 * Runs a panel that plays a video scene and reports the events the scene raises. Load adds the
 * panel hidden, binds its widgets and starts listening for keys; Open loads if needed, shows the
 * panel and restarts the scene, and Close stops and hides it. Scene events arrive through a
 * callback set on the video itself, so it is set again whenever the widget starts a clip. The
 * panel belongs to the UI manager and may vanish at any time, which is why widget pointers are
 * kept together with shared alive flags.
 */
#include "game/zel_cutscene_stage.h"

#include "app/console.h"
#include "core/log.h"
#include "cutscene/vid_keyframe_sequence.h"
#include "cutscene/video.h"
#include "cutscene/vidobj_base.h"
#include "game/zel_keys.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_video.h"
#include "ui/ui_widget.h"

namespace {

// The video's own keys: P pauses, R rewinds.
constexpr int32_t kPauseKey = input::vk::LetterA + ('P' - 'A');
// Letter codes run in alphabetical order from LetterA, so R is LetterA + 17 and P above is LetterA
// + 15.
constexpr int32_t kRewindKey = input::vk::LetterA + ('R' - 'A');

// Areas the tabs switch between; only the video has content yet.
const char* const kAreas[] = {"video", "particles_area", "characters_area"};

} // namespace

// Forwards each key press to OnKey and drops its result. The listener stays after Close, so OnKey
// has to check that the stage is open.
class ZELCutsceneStage::Keys : public input::KeyboardListener {
public:
    explicit Keys(ZELCutsceneStage& stage) : stage_(stage) {}
    void OnKeyDown(const input::KeyState& key) override { stage_.OnKey(key.code); }

private:
    ZELCutsceneStage& stage_;
};

ZELCutsceneStage::ZELCutsceneStage() = default;

ZELCutsceneStage::~ZELCutsceneStage()
{
    // The scene outlives the stage in the entry cache: it calls nobody back any more.
    if (cutscene::Video* video = GetVideo()) video->SetEventCallback(nullptr, nullptr);
    for (const auto& [widget, alive] : bound_) {
        if (!alive || !*alive) continue;
        // These are the two event kinds that Load binds. Binding another kind means adding it
        // here, or the widget would keep a pointer to a deleted stage. The owner check leaves
        // alone an event that someone else has bound since.
        for (int32_t event : {ui::UIWidget::EVENT_LMB_RELEASE, ui::UIWidget::EVENT_CLIP_STARTED}) {
            if (widget->GetEventDelegate(event).object == this) widget->SetEvent(event, ui::UIWidget::EventDelegate{});
        }
    }
}

ui::UIWidget* ZELCutsceneStage::GetPanel() const
{
    // panel_ is not cleared when the manager deletes the panel; the flag tells whether the pointer
    // may still be used. Go through this method unless the panel was checked just before.
    return panelAlive_ && *panelAlive_ ? panel_ : nullptr;
}

ui::UIWidget* ZELCutsceneStage::Find(const char* name) const
{
    ui::UIWidget* panel = GetPanel();
    return panel ? panel->FindChild(name) : nullptr;
}

cutscene::Video* ZELCutsceneStage::GetVideo() const
{
    // A missing panel or widget gives null here, and the cast passes null through, so callers need
    // only one check.
    auto* widget = dynamic_cast<ui::UIVideoWidget*>(Find("video"));
    return widget ? widget->GetVideo() : nullptr;
}

void ZELCutsceneStage::Bind(const char* name, int32_t event, void (*function)(void*, int32_t, ui::UIWidget*))
{
    ui::UIWidget* widget = Find(name);
    if (!widget) {
        LOG_MSG(MSG_BADDATA) << kPanelFile << " has no widget " << name;
        return;
    }
    widget->SetEvent(event, this, function);
    // The flag is shared, so it can still be read after the widget is gone; the destructor relies
    // on that.
    bound_.emplace_back(widget, widget->GetAliveFlag());
}

bool ZELCutsceneStage::Load()
{
    // A panel that is still alive is reused. If it has been deleted, the rest of this method
    // builds and binds a new one.
    if (GetPanel()) return true;
    panel_ = ui::UIManager::Instance().AddPanel(kPanelFile);
    if (!panel_) {
        LOG_MSG(MSG_ERROR) << "The cutscene stage " << kPanelFile << " did not load";
        panelAlive_.reset();
        return false;
    }
    panelAlive_ = panel_->GetAliveFlag();
    panel_->SetVisible(false);
    // The old entries belonged to an earlier panel that is gone.
    bound_.clear();
    Bind("video", ui::UIWidget::EVENT_CLIP_STARTED, &OnClipStarted);
    Bind("btn_replay", ui::UIWidget::EVENT_LMB_RELEASE, &OnReplay);
    Bind("btn_back", ui::UIWidget::EVENT_LMB_RELEASE, &OnBack);
    Bind("tab_video", ui::UIWidget::EVENT_LMB_RELEASE, &OnVideoTab);
    // The widget took up its scene while the panel loaded, before anyone listened.
    HookVideo();
    if (!keys_) keys_ = std::make_unique<Keys>(*this);
    return true;
}

bool ZELCutsceneStage::IsOpen() const
{
    ui::UIWidget* panel = GetPanel();
    return panel && panel->IsVisible();
}

void ZELCutsceneStage::Open()
{
    if (!Load()) return;
    panel_->SetVisible(true);
    ui::UIManager::Instance().MovePanelToTop(panel_);
    ShowVideoArea();
    // The list and the label are emptied before the restart, so what they show belongs to this
    // showing.
    events_.clear();
    if (ui::UIWidget* label = Find("event_label")) label->SetText(std::string());
    if (cutscene::Video* video = GetVideo()) {
        // Closing stopped the scene: it plays again from the start with its file's settings.
        video->ResetState();
        video->Restart();
        video->SetPaused(false);
    }
    HookVideo();
}

void ZELCutsceneStage::Close()
{
    if (!IsOpen()) return;
    // A hidden widget no longer ticks its scene: the murmur would play on to its end.
    if (auto* widget = dynamic_cast<ui::UIVideoWidget*>(Find("video"))) widget->StopVideo();
    ui::UIManager& manager = ui::UIManager::Instance();
    // Keyboard navigation must not stay on a widget of the hidden panel. The widget gets its
    // normal look back first, while it can still be reached through the manager.
    if (ui::UIWidget* at = manager.GetNavigationWidget(); at && at->GetRoot() == panel_) {
        at->SetMouseState(0);
        manager.SetNavigationWidget(nullptr);
    }
    panel_->SetVisible(false);
}

bool ZELCutsceneStage::OnKey(int32_t key)
{
    if (key != kPauseKey && key != kRewindKey) return false;
    if (!IsOpen() || zel::IsTyping() || console::Console::GetInstance().IsOpen()) return false;
    cutscene::Video* video = GetVideo();
    if (!video) return false;
    video->OnKeyDown(key);
    return true;
}

void ZELCutsceneStage::HookVideo()
{
    if (cutscene::Video* video = GetVideo()) video->SetEventCallback(&OnSceneEvent, this);
}

void ZELCutsceneStage::ShowVideoArea()
{
    for (const char* name : kAreas) {
        // An area the panel lacks is skipped; those other than "video" are hidden.
        if (ui::UIWidget* area = Find(name)) area->SetVisible(std::string(name) == "video");
    }
}

void ZELCutsceneStage::SceneEvent(const cutscene::VidObjBase& object, const std::string& name)
{
    // Replay does not empty this list, so it holds the events of all runs since the stage was last
    // opened.
    events_.push_back(name);
    if (ui::UIWidget* label = Find("event_label")) label->SetText(name);
    vfx::VFXSystem::Instance().Play(kEventEffect, 1.0f, object.GetScreenPos(), -1.0f, false);
}

void ZELCutsceneStage::OnSceneEvent(cutscene::VidObjBase* object, const cutscene::VidKey& key, void* user)
{
    // The user pointer is the stage that HookVideo passed along with the callback.
    if (object && user) static_cast<ZELCutsceneStage*>(user)->SceneEvent(*object, key.triggerEvent);
}

void ZELCutsceneStage::OnClipStarted(void* object, int32_t, ui::UIWidget*)
{
    // The widget may hold a different video by now, and a callback set on the earlier one would
    // not hear its events.
    static_cast<ZELCutsceneStage*>(object)->HookVideo();
}

void ZELCutsceneStage::OnReplay(void* object, int32_t, ui::UIWidget*)
{
    auto* stage = static_cast<ZELCutsceneStage*>(object);
    if (cutscene::Video* video = stage->GetVideo()) {
        // P may have left the scene paused, so Replay also lifts the pause.
        video->Restart();
        video->SetPaused(false);
    }
}

void ZELCutsceneStage::OnBack(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELCutsceneStage*>(object)->Close();
}

void ZELCutsceneStage::OnVideoTab(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELCutsceneStage*>(object)->ShowVideoArea();
}
