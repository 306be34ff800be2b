// A video cutscene: the "video" entry kind, a keyframed scene of objects on the 30-frames-per-
// second grid whose keys move them, play sounds and raise events. Objects can be combined
// through a mask drawn into a render target.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/installable.h"
#include "core/notify_event.h"
#include "cutscene/vfx_entry.h"

class ImageCache;

namespace cutscene {

class Video;
class VidObjBase;
struct VidKey;

// Objects per video; a file with more is cut there.
inline constexpr size_t kMaxVideoObjects = 4096;

// The open editor as the video sees it: the video hands it its frames, drawing and input.
class VideoEditorHooks {
public:
    virtual ~VideoEditorHooks() = default;
    virtual void TickEditor(float dt) = 0;
    virtual void RenderEditor(const math::Vec2& offset, float scale) = 0;
    virtual void EditorKeyDown(int32_t key) = 0;
    // The editor host acts on presses and held keys only; a release is offered all the same.
    virtual void EditorKeyUp(int32_t) {}
    virtual void EditorMouseButton(int32_t button, const math::Vec2& position) = 0;
    virtual void EditorMouseDown(int32_t button, const math::Vec2& position) = 0;
    virtual void EditorMouseUp(int32_t button, const math::Vec2& position) = 0;
    virtual void EditorMouseMove(const math::Vec2& previous, const math::Vec2& position) = 0;
    virtual void EditorMouseWheel(int32_t delta, int32_t value) = 0;
};

// The editor's timeline strip as the video sees it.
class VideoTimelineHooks {
public:
    virtual ~VideoTimelineHooks() = default;
    virtual void Tick(float dt) = 0;
    virtual void Render() = 0;
    virtual void OnKeyDown(int32_t key) = 0;
    // X over a row toggles whether its object can be picked.
    virtual void HandleInput(const math::Vec2& point) = 0;
    virtual void UpdateFrameLabel() = 0;
    virtual void RefreshReadout() = 0;
    // Keeps the first shown row within the object list after objects came or went.
    virtual void ClampScroll() = 0;
};

// Makes the editor and its timeline when a video's editor is switched on. The editor library
// installs the real one; the default makes none, so the switch does nothing.
class VideoEditorCreator : public num::Installable<VideoEditorCreator> {
public:
    virtual ~VideoEditorCreator() = default;
    virtual std::unique_ptr<VideoEditorHooks> CreateEditor(Video&) { return nullptr; }
    virtual std::unique_ptr<VideoTimelineHooks> CreateTimeline(Video&) { return nullptr; }
};

class Video : public VFXEntry {
public:
    using EventCallback = void (*)(VidObjBase* object, const VidKey& key, void* user);
    // Steps shorter than this gather until they add up to it.
    static constexpr float kMinStep = 0.008333334f;

    Video();
    ~Video() override;

    bool Clear() override;
    // The editors' load (F10, undo): the whole file replaces the video.
    bool LoadFile(const std::string& path) override { return Load(path); }
    void Tick(float dt, bool force) override;
    void Render(const math::Vec2& offset, float scale) override;
    void DebugRender(const math::Vec2& offset, float scale) override;
    bool Save(script::WriteLua& writer) override;
    bool LoadState(lua_State* state) override;
    void OnKeyDown(int32_t key) override;
    void OnKeyUp(int32_t key) override;
    // Clamped to [0, max(60 s, the video's duration)].
    void SetTime(float t) override;
    bool IsEditing() const override { return editor_ != nullptr; }
    void ToggleEditor() override;
    // With the editor open: the button events carry the button (0 left, 1 right) first and
    // nothing second, the wheel its delta and value; the pointer is the mouse's.
    void OnMouseButton(int32_t button, int32_t) override;
    void OnMouseDown(int32_t button, int32_t) override;
    void OnMouseUp(int32_t button, int32_t) override;
    void OnMouseMove(int32_t, int32_t) override;
    void OnMouseWheel(int32_t delta, int32_t value) override;
    void Restart() override;
    void Stop() override;
    void ResetState() override;
    void ReleaseResources() override;
    void ResetObjects() override;
    bool HitTest(const math::Vec2& point, bool all) override;
    std::string GetTypeName() const override { return "video"; }
    void GetBounds(math::Vec2& min, math::Vec2& max, math::Vec2& maskMin, math::Vec2& maskMax) override;
    void SetColor(const math::Vec4& colour) override;
    void Broadcast(const math::Vec2& offset, float scale) override;
    VFXEntry* Clone() const override;
    virtual void CallEventCallback(VidObjBase* object, const VidKey& key);

    // Sorts by ID, recomputes the length and places every object at the current time.
    void RefreshObjects(bool moving, bool trigger, bool seekVisuals);
    void PlaySound(VidObjBase* object, const VidKey& key);
    void StopSounds();
    void AddObject(VidObjBase* object);
    void MoveObjectUp(VidObjBase* object);
    void MoveObjectDown(VidObjBase* object);
    void SeekFrame(int32_t frame) { SetTime(static_cast<float>(frame) * frameLength_); }
    // The mask region and total region over every frame; the mask pair may be null.
    void GetBounds(math::Vec2& min, math::Vec2& max, math::Vec2* maskMin, math::Vec2* maskMax);
    math::Vec2 ComputeFrameBounds(math::Vec2* maskMin, math::Vec2* maskMax);

    // Native-size conversion of positions and sizes read from a file.
    math::Vec2 ToScreenPos(const math::Vec2& p) const;
    math::Vec2 ToScreenSize(const math::Vec2& s) const;

    void SetEventCallback(EventCallback callback, void* user)
    {
        eventCallback_ = callback;
        eventUser_ = user;
    }
    // Fired with the entry each time the time passes the end.
    num::NotifyEvent<Video>& GetEndNotification() { return endNotification_; }
    const std::vector<VidObjBase*>& GetObjects() const { return objects_; }
    const std::vector<VidObjBase*>& GetUIObjects() const { return uiObjects_; }

    // ---- Editing ----
    // The first editor-enabled object hit at a video point, scanning from the back when
    // direction is negative; null while objects cannot be picked.
    VidObjBase* ObjectAtPoint(const math::Vec2& point, int32_t direction) const;
    // An editor pointer position in video coordinates: p x zoom + offset.
    math::Vec2 EditorToVideo(const math::Vec2& p) const { return math::Vec2(p.x * zoom_ + editorOffset_.x, p.y * zoom_ + editorOffset_.y); }
    VidObjBase* GetCurrentObject() const { return selected_; }
    void SetCurrentObject(VidObjBase* object) { selected_ = object; }
    bool CanPickObjects() const { return canPick_; }
    void SetCanPickObjects(bool on) { canPick_ = on; }
    // While UI elements are set up, new objects join the second list.
    bool IsSettingUpUI() const { return settingUpUI_; }
    void SetSettingUpUI(bool on) { settingUpUI_ = on; }
    const math::Vec2& GetEditorOffset() const { return editorOffset_; }
    void SetEditorOffset(const math::Vec2& offset) { editorOffset_ = offset; }
    VideoEditorHooks* GetEditor() const { return editor_.get(); }
    VideoTimelineHooks* GetTimeline() const { return timeline_.get(); }
    const std::vector<uint32_t>& GetSounds() const { return sounds_; }
    bool GetAbsoluteRes() const { return absoluteRes_; }
    void SetAbsoluteRes(bool on) { absoluteRes_ = on; }
    bool GetConvertTopLeft() const { return convertTopLeft_; }
    void SetConvertTopLeft(bool on) { convertTopLeft_ = on; }
    bool GetContainAudio() const { return containAudio_; }
    bool GetDisableMask() const { return disableMask_; }
    void SetDisableMask(bool on) { disableMask_ = on; }
    bool IsMaskNeeded() const { return maskNeeded_; }
    ImageCache* GetMaskTarget() const { return maskTarget_; }
    const math::Vec2& GetMaskExtent() const { return maskExtent_; }
    void SetNativeSize(int32_t width, int32_t height)
    {
        nativeWidth_ = width;
        nativeHeight_ = height;
    }
    void SetRegions(const math::Vec2& totalMin, const math::Vec2& totalMax, const math::Vec2& maskMin,
                    const math::Vec2& maskMax)
    {
        totalMin_ = totalMin;
        totalMax_ = totalMax;
        maskMin_ = maskMin;
        maskMax_ = maskMax;
    }
    const math::Vec2& GetTotalMin() const { return totalMin_; }
    const math::Vec2& GetTotalMax() const { return totalMax_; }
    const math::Vec2& GetMaskMin() const { return maskMin_; }
    const math::Vec2& GetMaskMax() const { return maskMax_; }
    float GetStepAccumulator() const { return stepAccumulator_; }
    bool IsZoomedOut() const { return zoomedOut_; }

private:
    void FullScreenRegions();
    void DeleteObjects();
    // The end-of-tick pass: deleted objects go, then the parked changes apply.
    void SweepObjects();
    void MaskStep(int32_t startFrame, bool force);
    void ReleaseMaskTarget();

    VidObjBase* selected_ = nullptr;
    std::vector<VidObjBase*> objects_;
    std::vector<VidObjBase*> pendingAdditions_;
    bool sweeping_ = false;
    EventCallback eventCallback_ = nullptr;
    void* eventUser_ = nullptr;
    std::vector<VidObjBase*> uiObjects_;
    bool settingUpUI_ = false;
    bool canPick_ = true;
    math::Vec2 editorOffset_{0.0f, 0.0f};
    std::unique_ptr<VideoEditorHooks> editor_;
    std::unique_ptr<VideoTimelineHooks> timeline_;
    bool absoluteRes_ = false;
    bool convertTopLeft_ = false;
    ImageCache* maskTarget_ = nullptr;
    math::Vec2 maskExtent_{1.0f, 1.0f};
    bool maskNeeded_ = false;
    bool disableMask_ = false;
    bool loadedDisableMask_ = false;
    math::Vec2 frameMin_{0.0f, 0.0f};
    math::Vec2 frameMax_{0.0f, 0.0f};
    bool frameCovered_ = false;
    math::Vec2 totalMin_{0.0f, 0.0f};
    math::Vec2 totalMax_{1.0f, 1.0f};
    math::Vec2 maskMin_{0.0f, 0.0f};
    math::Vec2 maskMax_{1.0f, 1.0f};
    std::vector<uint32_t> sounds_;
    bool containAudio_ = false;
    bool loadedContainAudio_ = false;
    num::NotifyEvent<Video> endNotification_;
    float stepAccumulator_ = 0.0f;
    bool renderTargetsSupported_ = false;
    bool measuring_ = false;
    bool restarting_ = false;
    bool zoomedOut_ = false;
    math::Vec2 lastPointer_{0.0f, 0.0f};
    bool pointerKnown_ = false;
};

} // namespace cutscene
