// The cutscene stage (ui/cutscene_stage.ui): a panel over the widget gallery that plays the demo
// video scene "salon_stage" in its "video" widget. Each time the widget takes up its video the
// stage hooks the scene's events: the label shows the event's name and "sparkle_ui" plays where
// the object that raised it stands. P pauses and R rewinds the scene (the video's own keys),
// Replay starts it again, the badge shows another video under the pointer, and Back closes the
// stage and stops what the scene still plays. Of the tabs only "tab_video" has an area yet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cutscene {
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

    ZELCutsceneStage();
    ~ZELCutsceneStage();
    ZELCutsceneStage(const ZELCutsceneStage&) = delete;
    ZELCutsceneStage& operator=(const ZELCutsceneStage&) = delete;

    // Loads the panel hidden and binds it; false (logged) when it does not load.
    bool Load();
    // Shows the stage on top, its scene from the start (loading the panel first if need be).
    void Open();
    // Hides the stage; the scene stops with its sounds.
    void Close();
    bool IsOpen() const;
    // P and R go to the scene while the stage is open and nobody types; true when taken.
    bool OnKey(int32_t key);

    ui::UIWidget* GetPanel() const;
    ui::UIWidget* Find(const char* name) const;
    // The video the "video" widget holds now, or null.
    cutscene::Video* GetVideo() const;
    // The events the scene raised, oldest first.
    const std::vector<std::string>& GetEvents() const { return events_; }

private:
    class Keys;

    static void OnClipStarted(void* object, int32_t event, ui::UIWidget* widget);
    static void OnReplay(void* object, int32_t event, ui::UIWidget* widget);
    static void OnBack(void* object, int32_t event, ui::UIWidget* widget);
    static void OnVideoTab(void* object, int32_t event, ui::UIWidget* widget);
    static void OnSceneEvent(cutscene::VidObjBase* object, const cutscene::VidKey& key, void* user);

    void Bind(const char* name, int32_t event, void (*function)(void*, int32_t, ui::UIWidget*));
    void HookVideo();
    void ShowVideoArea();
    void SceneEvent(const cutscene::VidObjBase& object, const std::string& name);

    ui::UIWidget* panel_ = nullptr;
    std::shared_ptr<const bool> panelAlive_;
    std::vector<std::pair<ui::UIWidget*, std::shared_ptr<const bool>>> bound_;
    std::vector<std::string> events_;
    std::unique_ptr<Keys> keys_;
};
