// UI cutscenes (the "uianim" entry kind): keyed animations of the widgets of one panel file.
// Each element draws a picture of its widget that was rendered once into the atlas cache, so a
// frame costs one quad per element. Panels play them as their intro and exit animations; the
// length in frames sets how long that lasts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "cutscene/ui_cutscene_element.h"
#include "cutscene/vfx_entry.h"
#include "graphics/atlas_cache.h"

namespace ui {
class UIWidget;
}

namespace cutscene {

// The entry kind of UI animations.
inline constexpr const char* kUIAnimKind = "uianim";

class UICutscene;

// The panel a UI cutscene animates. The UI manager owns the panel; the holder only points at it
// and drives the process-wide atlas cache.
class UICutsceneHolder {
public:
    // While true (the start-up value) a panel loaded for a UI cutscene is hidden. A panel clears
    // it while it takes its own animation, so that it stays visible.
    static inline bool HidePanels = true;

    UICutsceneHolder() = default;
    virtual ~UICutsceneHolder() = default;
    UICutsceneHolder(const UICutsceneHolder&) = delete;
    UICutsceneHolder& operator=(const UICutsceneHolder&) = delete;

    virtual void ReleaseRenderTargets();
    // Every picture is drawn again at the next rebuild.
    virtual void Invalidate();
    // Shows the panel, draws it and hides it again.
    virtual void Render(const math::Vec2& offset, float scale);
    // Rebuilds the atlas when it is dirty: this is when widget pictures are drawn.
    virtual void Tick(float dt);

    // The loaded panel of that file, else the file loaded as a new panel.
    void LoadPanel(const std::string& fileName);
    // Null without a panel or once the UI manager has deleted it.
    ui::UIWidget* GetPanel() const;
    const std::string& GetFileName() const { return fileName_; }

    // A reference to the picture of the panel's widget of that name; null when there is none.
    AtlasCache::AtlasEntry* AcquireWidgetImageByName(const std::string& widgetName, bool withChildren);
    AtlasCache::AtlasEntry* AcquireWidgetImage(ui::UIWidget* widget, bool withChildren);

private:
    // A deleted panel is looked up again (or loaded) by its file name.
    ui::UIWidget* FindPanelAgain();

    ui::UIWidget* panel_ = nullptr;
    std::shared_ptr<const bool> panelAlive_;
    std::string fileName_;
};

// Stand-in until the editors are in: it keeps the element rows the cutscene lists.
class UICutsceneEditor {
public:
    explicit UICutsceneEditor(UICutscene* cutscene) { SetCutscene(cutscene); }
    void SetCutscene(UICutscene* cutscene);
    void SetCurrentFrame(int32_t frame) { currentFrame_ = frame; }
    int32_t GetCurrentFrame() const { return currentFrame_; }
    void ClearSelection() { rows_.clear(); }
    const std::vector<std::string>& GetRows() const { return rows_; }

private:
    std::vector<std::string> rows_;
    int32_t currentFrame_ = 0;
};

class UICutscene : public VFXEntry {
public:
    UICutscene() = default;
    ~UICutscene() override;

    bool Clear() override;
    void Tick(float dt, bool force) override;
    void Render(const math::Vec2& offset, float scale) override;
    void DebugRender(const math::Vec2& offset, float scale) override;
    bool Save(script::WriteLua& writer) override;
    // Refused without render targets or without a "UICutscene" table.
    bool LoadState(lua_State* state) override;
    // L toggles Looping, P toggles Paused, R restarts.
    void OnKeyDown(int32_t key) override;
    // Every element jumps to the frame of that time.
    void SetTime(float seconds) override;
    bool IsEditing() const override { return editor_ != nullptr; }
    void ToggleEditor() override;
    // Every widget picture is drawn again.
    void Refresh() override;
    void Restart() override { SetTime(0.0f); }
    // The pictures go back to the atlas; the panel stays.
    void Stop() override;
    void ResetState() override;
    void ReleaseResources() override;
    void ResetObjects() override;
    bool HitTest(const math::Vec2&, bool) override { return false; }
    std::string GetTypeName() const override { return "UIAnim"; }
    VFXEntry* Clone() const override { return nullptr; }
    void Broadcast(const math::Vec2&, float) override { RefreshPositions(); }

    void ApplyFrame(int32_t frame);
    // The length becomes the last key frame of all elements, and the time 0.
    void RecomputeLength();
    void RefreshPositions();
    // True once ceiling(time / frame length) reaches the length.
    bool HasEnded() const;

    void SetUIFile(const std::string& fileName);
    UICutsceneElement* FindElement(const std::string& name) const;
    UICutsceneElement* ElementAtPoint(const math::Vec2& point) const;
    UICutsceneElement* FindElementByTimeline(const CutsceneTimeline* timelines) const;
    void RemoveElement(UICutsceneElement* element);
    // Takes ownership; for the editor and tests.
    void AddElement(UICutsceneElement* element);
    void RebuildElements();

    UICutsceneHolder* GetHolder() const { return holder_.get(); }
    UICutsceneEditor* GetEditor() const { return editor_.get(); }
    const std::vector<std::unique_ptr<UICutsceneElement>>& GetElements() const { return elements_; }
    bool GetShowUIFile() const { return showUIFile_; }
    void SetShowUIFile(bool on) { showUIFile_ = on; }
    bool GetHalfSizePreview() const { return halfSizePreview_; }
    void SetHalfSizePreview(bool on) { halfSizePreview_ = on; }

private:
    std::vector<std::unique_ptr<UICutsceneElement>> elements_;
    std::unique_ptr<UICutsceneHolder> holder_;
    bool showUIFile_ = true;
    bool halfSizePreview_ = false;
    std::unique_ptr<UICutsceneEditor> editor_;
};

} // namespace cutscene
