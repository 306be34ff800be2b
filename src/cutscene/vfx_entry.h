// A cutscene entry: one playable piece of cutscene content loaded from a cutscene file. The
// kind decides what the entry holds and how it ticks and draws; the base keeps the common
// playback state, the life cycle and the loading and saving of the file.
#pragma once

#include <cstdint>
#include <string>

#include "core/game_base.h"
#include "core/math_vector.h"

struct lua_State;

namespace script {
class WriteLua;
}

namespace cutscene {

// Seconds per frame of the 30-per-second cutscene grid.
inline constexpr float kCutsceneFrameLength = 0.033333335f;

class VFXEntry : public editor::GameBase {
public:
    VFXEntry() = default;
    ~VFXEntry() override = default;

    // Writes the kind's tables as Lua text; false when the file cannot be opened.
    bool SaveFile(const std::string& path) override;
    // Clears, runs the file in a fresh script state and lets the kind read its tables.
    virtual bool Load(const std::string& path);
    // The editors' load of a disk path they resolved (a data file, an undo snapshot in the save
    // folder): read as it is, not through the data mounts, in a fresh script state. The entry
    // keeps its name.
    bool LoadFile(const std::string& path) override;
    bool Clear() override = 0;
    // Advances the entry; force advances even a paused one where the kind says so.
    virtual void Tick(float frameTime, bool force) = 0;
    // Content at screen position p is drawn at (p - offset) x scale.
    virtual void Render(const math::Vec2& offset, float scale) = 0;
    virtual void DebugRender(const math::Vec2& offset, float scale);
    virtual bool Save(script::WriteLua& writer);
    // The kind's global tables; Load ignores the answer.
    virtual bool LoadState(lua_State* state);
    virtual void OnMouseButton(int32_t, int32_t) {}
    virtual void OnMouseDown(int32_t, int32_t) {}
    virtual void OnMouseUp(int32_t, int32_t) {}
    virtual void OnMouseMove(int32_t, int32_t) {}
    virtual void OnMouseWheel(int32_t, int32_t) {}
    virtual void OnKeyDown(int32_t) {}
    virtual void OnKeyUp(int32_t) {}
    virtual void SetTime(float seconds) { time_ = seconds; }
    virtual bool IsEditing() const { return false; }
    virtual void ToggleEditor() {}
    // Called by holders once they have placed the entry.
    virtual void Refresh() {}
    virtual void Restart() {}
    // Stops what the entry plays (sounds, callbacks).
    virtual void Stop() {}
    // Playback state back to the file's.
    virtual void ResetState();
    // Frees device resources the entry can make again.
    virtual void ReleaseResources() {}
    virtual void ResetObjects() {}
    virtual bool HitTest(const math::Vec2&, bool) { return false; }
    virtual std::string GetTypeName() const = 0;
    // The screen rectangle the content covers over its whole length, and that of its masks.
    virtual void GetBounds(math::Vec2&, math::Vec2&, math::Vec2&, math::Vec2&) {}
    virtual void SetColor(const math::Vec4& colour) { tint_ = colour; }
    // A placement pass without drawing.
    virtual void Broadcast(const math::Vec2&, float) {}
    virtual VFXEntry* Clone() const = 0;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    float GetSpeed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    // Horizontal flip: a position x becomes 1 - x.
    bool IsMirrored() const { return mirrored_; }
    void SetMirrored(bool on) { mirrored_ = on; }
    // At the end the entry starts over instead of stopping.
    bool IsLooping() const { return looping_; }
    void SetLooping(bool on) { looping_ = on; }
    bool IsPaused() const { return paused_; }
    void SetPaused(bool on) { paused_ = on; }
    bool CanSkip() const { return canSkip_; }
    void SetCanSkip(bool on) { canSkip_ = on; }
    bool IsReady() const { return ready_; }
    const math::Vec4& GetColor() const { return tint_; }
    float GetRenderScale() const { return renderScale_; }
    const math::Vec2& GetRenderOffset() const { return renderOffset_; }
    // Length in frames.
    int32_t GetLength() const { return length_; }
    float GetTime() const { return time_; }
    float GetFrameLength() const { return frameLength_; }
    // ceil(time / frame length).
    int32_t GetCurrentFrame() const;
    // length x frame length.
    float GetDuration() const { return static_cast<float>(length_) * frameLength_; }
    int32_t GetNativeWidth() const { return nativeWidth_; }
    int32_t GetNativeHeight() const { return nativeHeight_; }
    // Added to the content's screen positions.
    const math::Vec2& GetPlacementOffset() const { return placementOffset_; }
    void SetPlacementOffset(const math::Vec2& offset) { placementOffset_ = offset; }
    // Factor on the content's positions about the screen centre and on its sizes.
    float GetZoom() const { return zoom_; }
    void SetZoom(float zoom) { zoom_ = zoom; }

protected:
    std::string name_;
    float speed_ = 1.0f;
    bool mirrored_ = false;
    bool looping_ = false;
    bool paused_ = false;
    bool canSkip_ = true;
    bool ready_ = false;
    bool loadedLooping_ = false;
    bool loadedCanSkip_ = false;
    math::Vec4 tint_{1.0f, 1.0f, 1.0f, 1.0f};
    float renderScale_ = 1.0f;
    math::Vec2 renderOffset_{0.0f, 0.0f};
    int32_t length_ = 100;
    float time_ = 0.0f;
    float frameLength_ = kCutsceneFrameLength;
    int32_t nativeWidth_ = 0;
    int32_t nativeHeight_ = 0;
    math::Vec2 placementOffset_{0.0f, 0.0f};
    float zoom_ = 1.0f;
};

} // namespace cutscene
