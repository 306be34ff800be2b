// One thing on the stage of a video cutscene: its name and type, its ID (which orders
// drawing), its size, the state its keys give it at the current time and its keys. What it
// looks like is its visual, made from the visual type its object type names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/factory.h"
#include "core/math_vector.h"
#include "cutscene/vid_keyframe_sequence.h"

namespace script {
class LuaObject;
class WriteLua;
} // namespace script

namespace cutscene {

class Video;
class VideoVisBase;

class VidObjBase {
public:
    explicit VidObjBase(Video* video);
    virtual ~VidObjBase();
    VidObjBase(const VidObjBase&) = delete;
    VidObjBase& operator=(const VidObjBase&) = delete;

    virtual void Render(const math::Vec2& offset, float scale);
    virtual void DebugRender(const math::Vec2& offset, float scale);
    virtual void Update(float dt);
    // Places the object at time t; answers whether a key became current. A key's one-shot
    // settings apply then: its image and flags, its sound with trigger, its event with moving.
    virtual bool Tick(float t, bool moving, bool trigger);
    virtual void Save(script::WriteLua& writer);
    // False for an element that is not a table (nothing changes then).
    virtual bool LoadState(const script::LuaObject& table);
    virtual void SetImage(const std::string& name);
    virtual void DropVoiceLink();
    virtual void ResetState();
    virtual bool CanRemove() { return true; }
    virtual bool IsDeleted() const { return deleted; }
    virtual void Broadcast(const math::Vec2& offset, float scale);
    virtual void SaveExtra(script::WriteLua&) {}
    virtual void LoadExtra(const script::LuaObject&) {}

    // An object of a registered type for the video, with its visual; null (logged) otherwise.
    static VidObjBase* CreateFromName(const std::string& type, Video* video);
    static std::vector<std::string> GetTypeNames();

    // Position and scale after the video's zoom and placement offset.
    math::Vec2 GetScreenPos() const;
    math::Vec2 GetScreenScale() const;
    bool HitTest(const math::Vec2& point) const;
    VideoVisBase* SetVisual(const std::string& visualType);
    void Reset();
    void SeekVisual(float time);
    // The smallest non-negative ID no object of the video uses.
    void AssignFreeID();
    VidKey* FindKeyAtCurrentFrame() const;
    void SetKeyFromState(VidKey& key) const;
    void SetKey(int32_t frame);
    void CopyTimeline(const VidObjBase& other, bool keepPositions);
    VidObjBase* Clone(Video* video) const;

    VideoVisBase* GetVisual() const { return visual.get(); }
    VidKeyframeSequence& GetSequence() { return sequence; }
    const VidKeyframeSequence& GetSequence() const { return sequence; }
    Video* GetVideo() const { return video; }

    int32_t index = -1;
    Video* video = nullptr;
    std::string type;
    std::string name;
    math::Vec2 size{0.1f, 0.1f};
    math::Vec2 position{0.0f, 0.0f};
    math::Vec2 loadedSize{0.1f, 0.1f};
    bool visible = false;
    bool flipped = false;
    bool additive = false;
    bool enabled = true;
    bool canClick = false;
    bool canMask = true;
    bool deleted = false;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t id = -1;
    std::unique_ptr<VideoVisBase> visual;
    VidKeyframeSequence sequence;
    float rotation = 0.0f;
    math::Vec2 scale{1.0f, 1.0f};
    math::Vec2 drawnMin{0.0f, 0.0f};
    math::Vec2 drawnMax{0.0f, 0.0f};
    float lastTickTime = 0.0f;
};

using VidObjFactory = num::MetaFactory1<VidObjBase, Video*>;

} // namespace cutscene
