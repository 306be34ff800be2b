// One animated widget of a UI cutscene: it names a widget of the cutscene's panel, keeps a
// picture of it in the atlas cache (drawn once into a render-target page) and draws that picture
// every frame as one rotated, tinted quad whose centre, size, rotation and colour follow keyed
// timelines; "Sound" keys play at their frames. Frames are steps of 1/30 s.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/lua_state.h"
#include "core/math_vector.h"
#include "cutscene/cutscene_timeline.h"
#include "graphics/atlas_cache.h"

namespace script {
class WriteLua;
}

namespace ui {
class UIWidget;
}

namespace cutscene {

class UICutscene;

// The render callback of every widget picture: draws the widget at the picture's place in its
// page and fills the picture's texture rectangle.
void RenderWidgetImage(AtlasCache::AtlasEntry* entry, void* user);
// Gives one reference of a picture back.
void ReleaseWidgetImage(const std::string& pictureName);

class UICutsceneElement {
public:
    explicit UICutsceneElement(UICutscene* owner);
    // Gives the picture back: an element deleted while bound would keep it in the atlas for good.
    virtual ~UICutsceneElement();
    UICutsceneElement(const UICutsceneElement&) = delete;
    UICutsceneElement& operator=(const UICutsceneElement&) = delete;

    virtual void Tick(float) {}
    virtual void Render(const math::Vec2& offset, float scale);
    virtual void DebugRender(const math::Vec2& offset, float scale);
    virtual void Save(script::WriteLua& writer);
    virtual bool Load(const script::LuaObject& table);
    virtual void UpdateMoveOffset();

    // Applies the timelines at frame; a "Sound" key exactly there plays.
    void SetFrame(int32_t frame);
    void JumpToFrame(int32_t frame);
    // Gathers time and applies the frame reached; frames passed over are skipped.
    void AdvanceTime(float dt);
    // The rotated corners where the element is drawn, without drawing them (DebugRender draws).
    void UpdateOutline(const math::Vec2& offset, float scale);
    // Inside the corners of the last outline; false before there are any.
    bool HitTest(const math::Vec2& point) const;

    void SetWidget(const std::string& name);
    void SetName(const std::string& name) { name_ = name; }
    void SetWithChildren(bool on);
    // Acquires the picture of the named widget from the owner's panel.
    void BindWidget();
    void ReleaseWidgetImage();
    // Centres the element on its widget at the widget's size, white and unturned.
    void CaptureWidgetState();
    // The widget's rectangle (with its children when asked); the element's size without one.
    math::Vec2 GetWidgetSize() const;
    void RefreshPosition();

    const std::string& GetName() const { return name_; }
    const std::string& GetWidgetName() const { return widgetName_; }
    // Null when unbound or when the widget has been deleted.
    ui::UIWidget* GetWidget() const;
    AtlasCache::AtlasEntry* GetPicture() const { return picture_; }
    CutsceneTimeline& GetTimelines() { return timelines_; }
    const CutsceneTimeline& GetTimelines() const { return timelines_; }
    UICutscene* GetOwner() const { return owner_; }
    int32_t GetFrame() const { return frame_; }
    float GetFrameTime() const { return frameTime_; }
    const math::Vec2& GetPosition() const { return position_; }
    void SetPosition(const math::Vec2& position) { position_ = position; }
    const math::Vec2& GetSize() const { return size_; }
    void SetSize(const math::Vec2& size) { size_ = size; }
    float GetRotation() const { return rotation_; }
    void SetRotation(float degrees) { rotation_ = degrees; }
    num::ColorARGB GetColor() const { return colour_; }
    void SetColor(num::ColorARGB colour) { colour_ = colour; }
    const math::Vec2& GetMoveOffset() const { return moveOffset_; }
    const math::Vec2& GetCapturedWidgetSize() const { return capturedSize_; }
    const math::Vec2& GetCapturedWidgetPosition() const { return capturedPosition_; }
    bool IsAdditive() const { return additive_; }
    void SetAdditive(bool on) { additive_ = on; }
    bool IsMovable() const { return movable_; }
    void SetMovable(bool on) { movable_ = on; }
    bool GetWithChildren() const { return withChildren_; }
    bool GetEditorMark() const { return editorMark_; }
    void SetEditorMark(bool on) { editorMark_ = on; }

private:
    bool HasHolder() const;
    // Forgets picture and widget after giving the picture back.
    void DropPicture();

    std::string name_;
    UICutscene* owner_;
    CutsceneTimeline timelines_;
    TimelineVec2Key* pos_ = nullptr;
    TimelineVec2Key* sizeKeys_ = nullptr;
    TimelineFloatKey* rotationKeys_ = nullptr;
    TimelineVec4Key* colourKeys_ = nullptr;
    float frameTime_ = 0.0f;
    int32_t frame_ = 0;
    math::Vec2 capturedSize_{0.0f, 0.0f};
    math::Vec2 capturedPosition_{0.0f, 0.0f};
    float rotation_ = 0.0f;
    math::Vec2 size_{0.1f, 0.1f};
    num::ColorARGB colour_ = 0xFFFFFFFFu;
    math::Vec2 position_{0.5f, 0.5f};
    bool additive_ = false;
    math::Vec2 moveOffset_{0.0f, 0.0f};
    math::Vec2 corners_[4];
    std::string widgetName_;
    ui::UIWidget* widget_ = nullptr;
    // The widget's own flag: a panel reloaded or closed deletes the widget under the element.
    std::shared_ptr<const bool> widgetAlive_;
    AtlasCache::AtlasEntry* picture_ = nullptr;
    // The picture's key, so it is given back by name.
    std::string pictureName_;
    bool withChildren_ = false;
    bool editorMark_ = false;
    bool movable_ = false;
};

} // namespace cutscene
