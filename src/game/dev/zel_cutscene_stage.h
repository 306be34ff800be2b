// The cutscene stage (ui/cutscene_stage.ui): a panel over the widget gallery that plays the demo
// video scene "salon_stage" in its "video" widget. Each time the widget takes up its video the
// stage hooks the scene's events: the label shows the event's name and "sparkle_ui" plays where
// the object that raised it stands. P pauses and R rewinds the scene (the video's own keys),
// Replay starts it again, the badge shows another video under the pointer, and Back sends the
// stage out with its exit animation and stops what it still plays. The panel flies in with its
// intro animation. The tabs switch what plays in the stage: the video, the demo particle entries
// ("particles_area") or the greeting character cutscene ("characters_area"); only the shown
// tab's content plays, and the others' entries and scene are given back or dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cutscene/cutscene.h"

namespace cutscene {
class CutsceneElement;
class VFXEntry;
class Video;
class VidObjBase;
struct VidKey;
} // namespace cutscene

namespace ui {
class UIWidget;
}

class ZELCutsceneStage {
public:
    static constexpr const char* kPanelFile = "ui/cutscene_stage.ui";
    static constexpr const char* kPanelName = "cutscene_stage";
    static constexpr const char* kEventEffect = "sparkle_ui";
    static constexpr const char* kGreeting = "cutscenes/greeting.lua";

    enum Tab : int32_t { kVideoTab = 0, kParticlesTab = 1, kCharactersTab = 2 };

    ZELCutsceneStage();
    ~ZELCutsceneStage();
    ZELCutsceneStage(const ZELCutsceneStage&) = delete;
    ZELCutsceneStage& operator=(const ZELCutsceneStage&) = delete;

    // Loads the panel hidden and binds it; false (logged) when it does not load.
    bool Load();
    // Shows the stage on top, its scene from the start (loading the panel first if need be).
    void Open();
    // Sends the stage out (its exit animation, then hidden); what it plays stops at once.
    void Close();
    // Shown and not on its way out.
    bool IsOpen() const;
    // Switches the stage's content to that tab's; what the tab before played stops.
    void ShowTab(int32_t tab);
    int32_t GetTab() const { return tab_; }
    // P and R go to the scene while the stage is open and nobody types; true when taken.
    bool OnKey(int32_t key);

    ui::UIWidget* GetPanel() const;
    ui::UIWidget* Find(const char* name) const;
    // The video the "video" widget holds now, or null.
    cutscene::Video* GetVideo() const;
    // The events the scene raised, oldest first.
    const std::vector<std::string>& GetEvents() const { return events_; }
    // The particle entries lent out while the Particles tab shows.
    const std::vector<cutscene::VFXEntry*>& GetParticleEntries() const { return particles_; }
    // The greeting while the Characters tab shows, else null.
    cutscene::Cutscene* GetScene() const { return scene_.get(); }
    // The element that talks while the voice line plays, else null.
    cutscene::CutsceneElement* GetTalker() const { return talker_; }

private:
    class Keys;

    static void OnClipStarted(void* object, int32_t event, ui::UIWidget* widget);
    static void OnReplay(void* object, int32_t event, ui::UIWidget* widget);
    static void OnBack(void* object, int32_t event, ui::UIWidget* widget);
    static void OnVideoTab(void* object, int32_t event, ui::UIWidget* widget);
    static void OnParticlesTab(void* object, int32_t event, ui::UIWidget* widget);
    static void OnCharactersTab(void* object, int32_t event, ui::UIWidget* widget);
    static void OnSay(const std::string& action, const std::string& target, cutscene::Cutscene::Actor* actor,
                      void* user);
    static void OnSceneEvent(cutscene::VidObjBase* object, const cutscene::VidKey& key, void* user);

    void Bind(const char* name, int32_t event, void (*function)(void*, int32_t, ui::UIWidget*));
    void HookVideo();
    void InstallAreaHooks(bool on);
    void StartVideo();
    void StopVideo();
    void TakeParticles();
    void GiveBackParticles();
    void StartGreeting();
    void StopGreeting();
    void Say(const std::string& action, const std::string& target, cutscene::CutsceneElement* element);
    bool TickParticles(float dt);
    bool DrawParticles();
    bool TickCharacters(float dt);
    bool DrawCharacters();
    void SceneEvent(const cutscene::VidObjBase& object, const std::string& name);

    ui::UIWidget* panel_ = nullptr;
    std::shared_ptr<const bool> panelAlive_;
    std::vector<std::pair<ui::UIWidget*, std::shared_ptr<const bool>>> bound_;
    std::vector<std::string> events_;
    std::unique_ptr<Keys> keys_;
    int32_t tab_ = kVideoTab;
    std::vector<cutscene::VFXEntry*> particles_;
    std::unique_ptr<cutscene::Cutscene> scene_;
    cutscene::CutsceneElement* talker_ = nullptr;
};
