/*
 * Runs a panel of three tabs: a video, a set of particle effects and a cutscene with spoken lines.
 * Load adds the panel hidden and connects buttons and hooks; Open shows it and starts the video
 * tab, and ShowTab ends what the old tab was running before it starts the new one. The video plays
 * inside its own widget, while the other two tabs are ticked and drawn through hooks on their area
 * widgets. Widget, scene and hook callbacks hold a plain pointer to the stage, so the destructor
 * detaches them. The panel can die before the stage, so widgets are looked up again through an
 * alive flag.
 */
#include "game/dev/zel_cutscene_stage.h"

#include <algorithm>

#include "app/console.h"
#include "audio/audio_manager.h"
#include "core/log.h"
#include "cutscene/cutscene_element.h"
#include "cutscene/vfx_entry.h"
#include "cutscene/vfx_entry_cache.h"
#include "cutscene/vid_keyframe_sequence.h"
#include "cutscene/video.h"
#include "cutscene/vidobj_base.h"
#include "game/screens/zel_keys.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_flex.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel_widget.h"
#include "ui/ui_video.h"
#include "ui/ui_widget.h"

namespace {

// The video's own keys: P pauses, R rewinds.
constexpr int32_t kPauseKey = input::vk::LetterA + ('P' - 'A');
// Letter codes are counted from LetterA, so R is LetterA + 17.
constexpr int32_t kRewindKey = input::vk::LetterA + ('R' - 'A');

// The areas the tabs show, by tab.
const char* const kAreas[] = {"video", "particles_area", "characters_area"};

// The Particles tab's entries: (kind, cutscene).
const std::pair<const char*, const char*> kParticleEntries[] = {
    {"PartCutscene", "stage_hearts"},
    {"SnowVFX", "stage_petals"},
    {"P2DVFX", "stage_confetti"},
};

// The custom action that speaks a voice line: its target names the line.
constexpr const char* kSayAction = "say";

// Content laid out for the whole screen is drawn into an area at (p - offset) x scale: the
// screen shrinks evenly until it fits, centred across the area and from its top.
void FitScreenInto(const ui::UIWidget& area, math::Vec2& offset, float& scale)
{
    // The screen is the unit square here, so the shorter side of the area is the scale. An area of
    // 0.6 x 0.4 at (0.2, 0.1) gives scale 0.4, top left (0.3, 0.1) and offset (-0.75, -0.25):
    // point (0, 0) lands on (0.3, 0.1) and (1, 1) on (0.7, 0.5).
    const math::Vec2 size = area.GetSize();
    scale = std::max(0.0f, std::min(size.x, size.y));
    // An area without width or height would divide by zero below. The offset then stays as the
    // caller set it, so callers must test the scale before drawing.
    if (scale <= 0.0f) return;
    const math::Vec2 topLeft = area.GetScreenPosition() + math::Vec2((size.x - scale) * 0.5f, 0.0f);
    offset = topLeft * (-1.0f / scale);
}

} // namespace

// Passes key presses on to the stage. It keeps a reference, so it must not outlive the stage,
// which owns it through keys_.
class ZELCutsceneStage::Keys : public input::KeyboardListener {
public:
    explicit Keys(ZELCutsceneStage& stage) : stage_(stage) {}
    void OnKeyDown(const input::KeyState& key) override { stage_.OnKey(key.code); }

private:
    ZELCutsceneStage& stage_;
};

// Defined here and not in the header because keys_ needs the complete Keys type, which exists only
// in this file.
ZELCutsceneStage::ZELCutsceneStage() = default;

// Cuts the ties to objects that may live on: the scene's callback, the area hooks, the cached
// particle entries, the voice line and the widget delegates.
ZELCutsceneStage::~ZELCutsceneStage()
{
    // The scene outlives the stage in the entry cache: it calls nobody back any more.
    if (cutscene::Video* video = GetVideo()) video->SetEventCallback(nullptr, nullptr);
    // The hooks capture this stage, so one left behind would call into a destroyed object.
    InstallAreaHooks(false);
    GiveBackParticles();
    StopGreeting();
    for (const auto& [widget, alive] : bound_) {
        if (!alive || !*alive) continue;
        // Lists the event kinds that Load binds; binding another kind means adding it here. A
        // delegate is cleared only while it still points to this stage, so a later owner's binding
        // survives.
        for (int32_t event : {ui::UIWidget::EVENT_LMB_RELEASE, ui::UIWidget::EVENT_CLIP_STARTED}) {
            if (widget->GetEventDelegate(event).object == this) widget->SetEvent(event, ui::UIWidget::EventDelegate{});
        }
    }
}

// The panel pointer may dangle once the panel is destroyed, so it is handed out only while the
// alive flag is set. Null also makes Load build a new panel.
ui::UIWidget* ZELCutsceneStage::GetPanel() const
{
    return panelAlive_ && *panelAlive_ ? panel_ : nullptr;
}

ui::UIWidget* ZELCutsceneStage::Find(const char* name) const
{
    ui::UIWidget* panel = GetPanel();
    return panel ? panel->FindChild(name) : nullptr;
}

// Null when the panel is gone, the widget is missing or of another type, or it holds no scene. The
// result is not stored, since the widget can change its scene.
cutscene::Video* ZELCutsceneStage::GetVideo() const
{
    auto* widget = dynamic_cast<ui::UIVideoWidget*>(Find("video"));
    return widget ? widget->GetVideo() : nullptr;
}

// A missing widget is logged and skipped, so the rest of the panel still works. The alive flag is
// kept with the pointer so the destructor can tell whether the widget may be touched.
void ZELCutsceneStage::Bind(const char* name, int32_t event, void (*function)(void*, int32_t, ui::UIWidget*))
{
    ui::UIWidget* widget = Find(name);
    if (!widget) {
        LOG_MSG(MSG_BADDATA) << kPanelFile << " has no widget " << name;
        return;
    }
    widget->SetEvent(event, this, function);
    bound_.emplace_back(widget, widget->GetAliveFlag());
}

bool ZELCutsceneStage::Load()
{
    if (GetPanel()) return true;
    panel_ = ui::UIManager::Instance().AddPanel(kPanelFile);
    if (!panel_) {
        LOG_MSG(MSG_ERROR) << "The cutscene stage " << kPanelFile << " did not load";
        panelAlive_.reset();
        return false;
    }
    // Must be set before the Bind calls: they find widgets through GetPanel, which returns null
    // without this flag.
    panelAlive_ = panel_->GetAliveFlag();
    panel_->SetVisible(false);
    // Entries left from an earlier panel that has died.
    bound_.clear();
    Bind("video", ui::UIWidget::EVENT_CLIP_STARTED, &OnClipStarted);
    Bind("btn_replay", ui::UIWidget::EVENT_LMB_RELEASE, &OnReplay);
    Bind("btn_back", ui::UIWidget::EVENT_LMB_RELEASE, &OnBack);
    Bind("tab_video", ui::UIWidget::EVENT_LMB_RELEASE, &OnVideoTab);
    Bind("tab_particles", ui::UIWidget::EVENT_LMB_RELEASE, &OnParticlesTab);
    Bind("tab_characters", ui::UIWidget::EVENT_LMB_RELEASE, &OnCharactersTab);
    InstallAreaHooks(true);
    // The widget took up its scene while the panel loaded, before anyone listened.
    HookVideo();
    if (!keys_) keys_ = std::make_unique<Keys>(*this);
    return true;
}

// A panel playing its exit animation is still visible but counts as closed, so a second Close does
// nothing and keys no longer reach the video.
bool ZELCutsceneStage::IsOpen() const
{
    ui::UIWidget* panel = GetPanel();
    if (!panel || !panel->IsVisible()) return false;
    const auto* animated = dynamic_cast<const ui::UIPanelWidget*>(panel);
    return !animated || !animated->GetAnimation() || animated->GetMode() != ui::UIPanelWidget::MODE_EXIT;
}

void ZELCutsceneStage::Open()
{
    if (!Load()) return;
    // From hidden the panel plays its intro (or just shows without one).
    panel_->Show();
    ui::UIManager::Instance().MovePanelToTop(panel_);
    events_.clear();
    if (ui::UIWidget* label = Find("event_label")) label->SetText(std::string());
    // Every opening starts on the video, from its start.
    if (tab_ == kVideoTab) StartVideo();
    else ShowTab(kVideoTab);
}

void ZELCutsceneStage::Close()
{
    if (!IsOpen()) return;
    // All three tabs are stopped without asking which one is showing; the particle and greeting
    // calls do nothing when there is nothing to end.
    StopVideo();
    GiveBackParticles();
    StopGreeting();
    ui::UIManager& manager = ui::UIManager::Instance();
    // Takes keyboard navigation away from a widget of this panel, which would otherwise stay
    // selected while hidden. A selection in another panel is left alone.
    if (ui::UIWidget* at = manager.GetNavigationWidget(); at && at->GetRoot() == panel_) {
        at->SetMouseState(0);
        manager.SetNavigationWidget(nullptr);
    }
    // The exit animation hides the panel at its end (at once without one).
    panel_->Hide();
}

void ZELCutsceneStage::ShowTab(int32_t tab)
{
    // The tab is also an index into kAreas, so values outside the range are dropped.
    if (tab < kVideoTab || tab > kCharactersTab || !GetPanel()) return;
    // Choosing the current tab does not restart it, which is why Open calls StartVideo itself when
    // the video tab is already set.
    if (tab == tab_) return;
    if (tab_ == kVideoTab) StopVideo();
    if (tab_ == kParticlesTab) GiveBackParticles();
    if (tab_ == kCharactersTab) StopGreeting();
    tab_ = tab;
    for (int32_t i = kVideoTab; i <= kCharactersTab; ++i) {
        if (ui::UIWidget* area = Find(kAreas[i])) area->SetVisible(i == tab);
    }
    if (tab == kVideoTab) StartVideo();
    if (tab == kParticlesTab) TakeParticles();
    if (tab == kCharactersTab) StartGreeting();
}

void ZELCutsceneStage::StartVideo()
{
    if (cutscene::Video* video = GetVideo()) {
        // Stopping left the scene where it was: it plays again from the start with its file's settings.
        video->ResetState();
        video->Restart();
        video->SetPaused(false);
    }
    HookVideo();
}

void ZELCutsceneStage::StopVideo()
{
    // A hidden widget no longer ticks its scene: the murmur would play on to its end.
    if (auto* widget = dynamic_cast<ui::UIVideoWidget*>(Find("video"))) widget->StopVideo();
}

// A missing area and one of the wrong type both fail the cast. This is logged only when
// installing; when removing, the panel may already be gone.
void ZELCutsceneStage::InstallAreaHooks(bool on)
{
    if (auto* area = dynamic_cast<ui::UIFlexEffect*>(Find(kAreas[kParticlesTab]))) {
        area->SetUpdateHook(on ? ui::UIFlexEffect::UpdateHook([this](float dt) { return TickParticles(dt); })
                               : ui::UIFlexEffect::UpdateHook());
        area->SetRenderHook(on ? ui::UIFlexEffect::RenderHook([this](bool) { return DrawParticles(); })
                               : ui::UIFlexEffect::RenderHook());
    } else if (on) {
        LOG_MSG(MSG_BADDATA) << kPanelFile << ": " << kAreas[kParticlesTab] << " is no FlexEffect";
    }
    if (auto* area = dynamic_cast<ui::UIFlexEffect*>(Find(kAreas[kCharactersTab]))) {
        area->SetUpdateHook(on ? ui::UIFlexEffect::UpdateHook([this](float dt) { return TickCharacters(dt); })
                               : ui::UIFlexEffect::UpdateHook());
        area->SetRenderHook(on ? ui::UIFlexEffect::RenderHook([this](bool) { return DrawCharacters(); })
                               : ui::UIFlexEffect::RenderHook());
    } else if (on) {
        LOG_MSG(MSG_BADDATA) << kPanelFile << ": " << kAreas[kCharactersTab] << " is no FlexEffect";
    }
}

void ZELCutsceneStage::TakeParticles()
{
    // Returns entries still held first, so none is taken twice for one release.
    GiveBackParticles();
    cutscene::VFXEntryCache& cache = cutscene::VFXEntryCache::Instance();
    for (const auto& [kind, name] : kParticleEntries) {
        cutscene::VFXEntry* entry = cache.GetEntry(kind, name);
        if (!entry) {
            LOG_MSG(MSG_BADDATA) << "The cutscene stage has no " << kind << " entry " << name;
            continue;
        }
        // A cached entry may have run before, so it is set back to its start.
        entry->SetTime(0.0f);
        particles_.push_back(entry);
    }
}

// Balances each GetEntry of TakeParticles with one release. Emptying the list makes repeated calls
// harmless.
void ZELCutsceneStage::GiveBackParticles()
{
    cutscene::VFXEntryCache& cache = cutscene::VFXEntryCache::Instance();
    for (cutscene::VFXEntry* entry : particles_) cache.ReleaseEntry(entry);
    particles_.clear();
}

bool ZELCutsceneStage::TickParticles(float dt)
{
    // Forced: a paused entry still moves on the stage.
    for (cutscene::VFXEntry* entry : particles_) entry->Tick(dt, true);
    return true;
}

// Returns false when nothing was drawn: no area, no entries or an area without size.
bool ZELCutsceneStage::DrawParticles()
{
    ui::UIWidget* area = Find(kAreas[kParticlesTab]);
    if (!area || particles_.empty()) return false;
    math::Vec2 offset(0.0f, 0.0f);
    float scale = 0.0f;
    FitScreenInto(*area, offset, scale);
    if (scale <= 0.0f) return false;
    for (cutscene::VFXEntry* entry : particles_) entry->Render(offset, scale);
    return true;
}

void ZELCutsceneStage::StartGreeting()
{
    StopGreeting();
    auto scene = std::make_unique<cutscene::Cutscene>();
    // The scene becomes scene_ only after it has loaded. On failure scene_ stays empty, and the
    // tick and draw hooks skip it.
    if (!scene->Load(kGreeting)) {
        LOG_MSG(MSG_BADDATA) << "The cutscene stage could not run " << kGreeting;
        return;
    }
    scene->SetCustomActionCallback(&OnSay, this);
    scene_ = std::move(scene);
}

void ZELCutsceneStage::StopGreeting()
{
    // The line belongs to the scene: it ends with it.
    if (talker_) audio::AudioManager::GetInstance().StopVoiceOver();
    // The talker is an element of the scene, so the pointer is dropped before the scene is
    // destroyed.
    talker_ = nullptr;
    scene_.reset();
}

// Starts the voice line and opens the speaker's mouth. When the line cannot play, the previous
// talker is left unchanged.
void ZELCutsceneStage::Say(const std::string& action, const std::string& target, cutscene::CutsceneElement* element)
{
    if (action != kSayAction || !element) return;
    if (!audio::AudioManager::GetInstance().PlayVoiceOver(target, 1.0f, nullptr)) {
        LOG_MSG(MSG_BADDATA) << "The cutscene stage has no voice line " << target;
        return;
    }
    // A new line from another element closes the previous mouth; the same element just keeps
    // talking.
    if (talker_ && talker_ != element) talker_->SetTalking(false);
    talker_ = element;
    talker_->SetTalking(true);
}

bool ZELCutsceneStage::TickCharacters(float dt)
{
    if (!scene_) return true;
    scene_->Tick(dt);
    // Once the line has played out, the mouth closes.
    if (talker_ && !audio::AudioManager::GetInstance().IsVoiceOverPlaying()) {
        talker_->SetTalking(false);
        talker_ = nullptr;
    }
    return true;
}

bool ZELCutsceneStage::DrawCharacters()
{
    ui::UIWidget* area = Find(kAreas[kCharactersTab]);
    if (!area || !scene_) return false;
    math::Vec2 offset(0.0f, 0.0f);
    float scale = 0.0f;
    FitScreenInto(*area, offset, scale);
    if (scale <= 0.0f) return false;
    scene_->Render(offset, scale);
    return true;
}

bool ZELCutsceneStage::OnKey(int32_t key)
{
    if (key != kPauseKey && key != kRewindKey) return false;
    // P and R are ordinary letters, so they are ignored while text is being typed or the console
    // is open.
    if (!IsOpen() || zel::IsTyping() || console::Console::GetInstance().IsOpen()) return false;
    cutscene::Video* video = GetVideo();
    if (!video) return false;
    video->OnKeyDown(key);
    return true;
}

// The callback belongs to the scene and not to the widget, so it is set again whenever a clip
// starts.
void ZELCutsceneStage::HookVideo()
{
    if (cutscene::Video* video = GetVideo()) video->SetEventCallback(&OnSceneEvent, this);
}

void ZELCutsceneStage::SceneEvent(const cutscene::VidObjBase& object, const std::string& name)
{
    // The list grows until the next Open clears it, while the label shows only the latest name.
    events_.push_back(name);
    if (ui::UIWidget* label = Find("event_label")) label->SetText(name);
    vfx::VFXSystem::Instance().Play(kEventEffect, 1.0f, object.GetScreenPos(), -1.0f, false);
}

void ZELCutsceneStage::OnSceneEvent(cutscene::VidObjBase* object, const cutscene::VidKey& key, void* user)
{
    if (object && user) static_cast<ZELCutsceneStage*>(user)->SceneEvent(*object, key.triggerEvent);
}

void ZELCutsceneStage::OnClipStarted(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELCutsceneStage*>(object)->HookVideo();
}

void ZELCutsceneStage::OnReplay(void* object, int32_t, ui::UIWidget*)
{
    auto* stage = static_cast<ZELCutsceneStage*>(object);
    if (cutscene::Video* video = stage->GetVideo()) {
        // Unlike StartVideo, this does not reset the scene's state. Unpausing lets the replay run
        // even after P has paused it.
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
    static_cast<ZELCutsceneStage*>(object)->ShowTab(kVideoTab);
}

void ZELCutsceneStage::OnParticlesTab(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELCutsceneStage*>(object)->ShowTab(kParticlesTab);
}

void ZELCutsceneStage::OnCharactersTab(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELCutsceneStage*>(object)->ShowTab(kCharactersTab);
}

void ZELCutsceneStage::OnSay(const std::string& action, const std::string& target, cutscene::Cutscene::Actor* actor,
                             void* user)
{
    // An actor may come without an element; Say checks for that.
    if (user && actor) static_cast<ZELCutsceneStage*>(user)->Say(action, target, actor->element);
}
