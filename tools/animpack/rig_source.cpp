/*
 * Turns a rig described in Lua into finished vertex animations, one for each combination of
 * facing, animation and state. ExpandRig runs the script, ReadRig copies its tables into plain
 * structs, and the Lua state is closed before building starts, so the build works on those copies
 * alone. BuildAnimation then samples the keys with PoseAt for each part and frame, and PlaceQuad
 * turns the pose into four corners. Part names tie it all together: poses and facing overrides are
 * looked up by them, so the parts have to be read first.
 */
#include "rig_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "scene/bones/vanim_data.h"

namespace {

using script::LuaObject;
using script::ScriptHelper;

constexpr double kRigPi = 3.14159265358979323846;

// An offset from the part's rest place, in pixels. The defaults are the rest pose itself: no turn,
// no shift, scale 1.
struct RigPose {
    float rot = 0.0f;  // degrees about the pivot
    float x = 0.0f;
    float y = 0.0f;
    float sx = 1.0f;
    float sy = 1.0f;
};

struct RigPart {
    std::string name;
    std::string texture;
    math::Vec2 size;
    math::Vec2 pivot;  // in the picture, pixels from its top left corner
    math::Vec2 at;     // where the pivot rests, pixels from the feet
    float sort = 0.0f;
    bool upper = false;  // follows the key's Lift
};

// The poses map holds only the parts the key names. A part left out counts as being at rest in
// this key; it does not carry on its pose from the key before.
struct RigKey {
    int frame = 0;
    float lift = 0.0f;
    std::map<std::string, RigPose> poses;
};

struct RigAnimation {
    std::string name;
    std::string pose;  // a seat's pose ("sitting"): named after the mood, as actors ask for it
    int frames = 1;
    float fps = 12.0f;
    std::vector<RigKey> keys;      // front and back
    std::vector<RigKey> sideKeys;  // rightface; the front keys when empty
};

// Overrides for one facing, by part name. A part without an entry keeps its own texture, place and
// sort value, and a width factor of 1.
struct RigFacing {
    std::map<std::string, std::string> textures;
    std::map<std::string, math::Vec2> at;
    std::map<std::string, float> sort;
    std::map<std::string, float> width;  // a narrower quad seen from the side
};

// A variation of every animation: amp scales the poses around rest (0 is motionless, 1 as written)
// and speed multiplies the frame rate. The defaults change nothing.
struct RigState {
    std::string name;  // empty: no mood, no suffix
    std::string tint;  // the mood picture laid over the head; none when empty
    float amp = 1.0f;
    float speed = 1.0f;
};

struct Rig {
    std::string base;
    std::vector<RigPart> parts;
    std::map<std::string, RigFacing> facings;
    std::vector<RigAnimation> animations;
    std::vector<RigState> states;
};

// A root that is no table gives an empty list, so a rig without shared motions can still be asked
// for them.
std::vector<LuaObject> RigList(const LuaObject& table, const char* key)
{
    if (!table.IsTable()) return {};
    return script::ListEntries(table.GetByName(key), 4096, key);
}

// The fallbacks must match the RigPose defaults; a missing scale read as 0 would collapse the
// part.
RigPose ReadRigPose(const LuaObject& t)
{
    RigPose pose;
    pose.rot = ScriptHelper::GetTableFloat(t, "Rot", 0.0f);
    pose.x = ScriptHelper::GetTableFloat(t, "X", 0.0f);
    pose.y = ScriptHelper::GetTableFloat(t, "Y", 0.0f);
    pose.sx = ScriptHelper::GetTableFloat(t, "SX", 1.0f);
    pose.sy = ScriptHelper::GetTableFloat(t, "SY", 1.0f);
    return pose;
}

// Only names of known parts are looked up in a key, so a pose under any other name is ignored.
std::vector<RigKey> ReadRigKeys(const LuaObject& list, const std::vector<RigPart>& parts)
{
    std::vector<RigKey> keys;
    for (const LuaObject& k : script::ListEntries(list, 4096, "Keys")) {
        if (!k.IsTable()) continue;
        RigKey key;
        key.frame = ScriptHelper::GetTableInt(k, "Frame", 0);
        key.lift = ScriptHelper::GetTableFloat(k, "Lift", 0.0f);
        for (const RigPart& part : parts) {
            const LuaObject pose = k.GetByName(part.name);
            if (pose.IsTable()) key.poses[part.name] = ReadRigPose(pose);
        }
        keys.push_back(std::move(key));
    }
    // PoseAt walks the keys in rising frame order. Being stable, the sort keeps two keys of the
    // same frame as written, which makes a hard cut: with two keys at frame 6, earlier frames ease
    // towards the first and frame 6 starts from the second.
    std::stable_sort(keys.begin(), keys.end(), [](const RigKey& a, const RigKey& b) { return a.frame < b.frame; });
    return keys;
}

// Stores a value only for parts the table really names, because a missing entry is what makes the
// build fall back to the part's own value. The reader gets the table and key, not the value, to
// suit the ScriptHelper getters.
template <class Value, class Read>
void ReadRigMap(const LuaObject& facing, const char* key, const std::vector<RigPart>& parts,
                std::map<std::string, Value>& out, Read read)
{
    const LuaObject table = facing.GetByName(key);
    if (!table.IsTable()) return;
    for (const RigPart& part : parts) {
        const LuaObject value = table.GetByName(part.name);
        if (!value.IsNil()) out[part.name] = read(table, part.name);
    }
}

// Animations and States come from the rig, or else from the shared Motions table.
bool ReadRig(const LuaObject& root, const LuaObject& motions, const std::string& path, Rig& rig)
{
    rig.base = ScriptHelper::GetTableString(root, "Base", "");
    for (const LuaObject& p : RigList(root, "Parts")) {
        RigPart part;
        part.name = ScriptHelper::GetTableString(p, "Name", "");
        part.texture = ScriptHelper::GetTableString(p, "Texture", "");
        part.size = ScriptHelper::GetTableVec2(p, "Size", math::Vec2(0.0f, 0.0f));
        part.pivot = ScriptHelper::GetTableVec2(p, "Pivot", math::Vec2(0.0f, 0.0f));
        part.at = ScriptHelper::GetTableVec2(p, "At", math::Vec2(0.0f, 0.0f));
        part.sort = ScriptHelper::GetTableFloat(p, "Sort", 0.0f);
        part.upper = ScriptHelper::GetTableBool(p, "Upper", false);
        if (part.name.empty() || part.texture.empty() || part.size.x <= 0.0f || part.size.y <= 0.0f) {
            std::fprintf(stderr, "animpack rig: %s: a part needs Name, Texture and a Size above 0\n", path.c_str());
            return false;
        }
        rig.parts.push_back(part);
    }
    const LuaObject facings = root.GetByName("Facings");
    for (const char* name : kRigFacings) {
        // Creates the entry even when the rig says nothing about this facing; BuildAnimation
        // fetches it with at(), which throws on a missing name.
        RigFacing& facing = rig.facings[name];
        const LuaObject f = facings.IsTable() ? facings.GetByName(name) : LuaObject();
        if (!f.IsTable()) continue;
        ReadRigMap(f, "Textures", rig.parts, facing.textures,
                   [](const LuaObject& t, const std::string& k) { return ScriptHelper::GetTableString(t, k, ""); });
        ReadRigMap(f, "At", rig.parts, facing.at, [](const LuaObject& t, const std::string& k) {
            return ScriptHelper::GetTableVec2(t, k.c_str(), math::Vec2(0.0f, 0.0f));
        });
        ReadRigMap(f, "Sort", rig.parts, facing.sort,
                   [](const LuaObject& t, const std::string& k) { return ScriptHelper::GetTableFloat(t, k, 0.0f); });
        ReadRigMap(f, "Width", rig.parts, facing.width,
                   [](const LuaObject& t, const std::string& k) { return ScriptHelper::GetTableFloat(t, k, 1.0f); });
    }
    // Each source is chosen on its own, so a rig can bring its own Animations and still use the
    // shared States. A table in the rig replaces the shared one whole; the two are not merged.
    const LuaObject& animationsFrom = root.GetByName("Animations").IsTable() ? root : motions;
    const LuaObject& statesFrom = root.GetByName("States").IsTable() ? root : motions;
    for (const LuaObject& a : RigList(animationsFrom, "Animations")) {
        RigAnimation animation;
        animation.name = ScriptHelper::GetTableString(a, "Name", "");
        animation.pose = ScriptHelper::GetTableString(a, "Pose", "");
        // At least one frame and a rate of at least 1 keep the frame arrays filled and the frame
        // time's divisor above 0.
        animation.frames = std::clamp(ScriptHelper::GetTableInt(a, "Frames", 1), 1, 240);
        animation.fps = std::clamp(ScriptHelper::GetTableFloat(a, "Fps", 12.0f), 1.0f, 60.0f);
        animation.keys = ReadRigKeys(a.GetByName("Keys"), rig.parts);
        animation.sideKeys = ReadRigKeys(a.GetByName("SideKeys"), rig.parts);
        if (animation.name.empty()) {
            std::fprintf(stderr, "animpack rig: %s: an animation needs a Name\n", path.c_str());
            return false;
        }
        rig.animations.push_back(std::move(animation));
    }
    for (const LuaObject& s : RigList(statesFrom, "States")) {
        RigState state;
        state.name = ScriptHelper::GetTableString(s, "Name", "");
        state.tint = ScriptHelper::GetTableString(s, "Tint", "");
        state.amp = ScriptHelper::GetTableFloat(s, "Amp", 1.0f);
        // Together with the rate limits this keeps a frame between 1 / (60 * 4) = 1/240 second and
        // 1 / (1 * 0.25) = 4 seconds.
        state.speed = std::clamp(ScriptHelper::GetTableFloat(s, "Speed", 1.0f), 0.25f, 4.0f);
        rig.states.push_back(state);
    }
    // ExpandRig builds one animation per state, so an empty list would yield none. The default
    // state has no name and adds no suffix.
    if (rig.states.empty()) rig.states.push_back(RigState{});
    if (rig.base.empty() || rig.parts.empty() || rig.animations.empty()) {
        std::fprintf(stderr, "animpack rig: %s needs Base, Parts and Animations\n", path.c_str());
        return false;
    }
    return true;
}

// The pose of a part at a frame: the keys around it, eased; the last key runs into the first
// one again, so every animation loops without a seam.
RigPose PoseAt(const std::vector<RigKey>& keys, int frames, int frame, const std::string& part, float& lift)
{
    // Set before the early return so the caller gets a defined value without keys. The lift
    // belongs to the key, not the part, and is the same for all parts of a frame.
    lift = 0.0f;
    if (keys.empty()) return RigPose{};
    // Ends at the last key whose frame is not after the wanted one, or at the first key if there
    // is none.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].frame <= frame) ++i;
    const RigKey& a = keys[i];
    const RigKey& b = i + 1 < keys.size() ? keys[i + 1] : keys[0];
    // After the last key the first one counts as lying a whole loop later. With 24 frames and keys
    // at 0 and 12, frame 18 has a span of 0 + 24 - 12 = 12 and is 6 / 12 = 0.5 of the way back.
    int span = (i + 1 < keys.size() ? b.frame : b.frame + frames) - a.frame;
    float t = span > 0 ? static_cast<float>(frame - a.frame) / static_cast<float>(span) : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // Smoothstep: the motion starts and stops gently at each key. A share of 0.25 becomes 0.0625 *
    // 2.5 = 0.156, while 0.5 stays 0.5.
    t = t * t * (3.0f - 2.0f * t);
    const auto pa = a.poses.find(part);
    const auto pb = b.poses.find(part);
    const RigPose from = pa != a.poses.end() ? pa->second : RigPose{};
    const RigPose to = pb != b.poses.end() ? pb->second : RigPose{};
    lift = a.lift + (b.lift - a.lift) * t;
    RigPose out;
    out.rot = from.rot + (to.rot - from.rot) * t;
    out.x = from.x + (to.x - from.x) * t;
    out.y = from.y + (to.y - from.y) * t;
    out.sx = from.sx + (to.sx - from.sx) * t;
    out.sy = from.sy + (to.sy - from.sy) * t;
    return out;
}

// Vertices hold tenths of a pixel in 16 bits: 12.34 becomes 123. The clamp limits positions to
// -3276.8 to 3276.7 pixels, where a bare cast could wrap to the other side.
int16_t RigTenths(float pixels)
{
    return static_cast<int16_t>(std::clamp(std::lround(pixels * 10.0f), -32768L, 32767L));
}

// One quad of a part in one frame: TL, TR, BL, BR.
void PlaceQuad(const RigPart& part, const RigFacing& facing, const RigPose& pose, float lift, float amp,
               bones::VAnimFrame& frame)
{
    const auto at = facing.at.find(part.name);
    const math::Vec2 rest = at != facing.at.end() ? at->second : part.at;
    const auto w = facing.width.find(part.name);
    const float width = w != facing.width.end() ? w->second : 1.0f;
    // Amp scales the distance from 1, not the scale itself: 1.2 at amp 0.5 gives 1.1. The facing's
    // width comes on top untouched by amp, so a width of 0.6 makes it 0.66.
    const float sx = (1.0f + (pose.sx - 1.0f) * amp) * width;
    const float sy = 1.0f + (pose.sy - 1.0f) * amp;
    const double angle = static_cast<double>(pose.rot * amp) * kRigPi / 180.0;
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    const float ox = rest.x + pose.x * amp;
    const float oy = rest.y + (pose.y + (part.upper ? lift : 0.0f)) * amp;
    const math::Vec2 corners[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    frame.vertices.resize(4);
    for (int v = 0; v < 4; ++v) {
        // Corners are measured from the pivot, scaled, then turned, so the pivot stays at (ox, oy)
        // and the stretch follows the part's own axes. A part 40 wide with its pivot at 20 and sx
        // 1.1 reaches from -22 to 22.
        const float lx = (corners[v].x * part.size.x - part.pivot.x) * sx;
        const float ly = (corners[v].y * part.size.y - part.pivot.y) * sy;
        bones::VAnimVertex& out = frame.vertices[static_cast<size_t>(v)];
        out.x = RigTenths(ox + lx * c - ly * s);
        out.y = RigTenths(oy + lx * s + ly * c);
        out.u = static_cast<int16_t>(corners[v].x > 0.0f ? 4095 : 0);
        out.v = static_cast<int16_t>(corners[v].y > 0.0f ? 4095 : 0);
    }
}

// Two triangles, TL TR BL and BL TR BR, sharing a diagonal; the indices rely on the corner order
// in PlaceQuad. The frames are only sized here, and the caller must fill each one.
bones::VAnimObject RigObject(const std::string& name, int frames)
{
    bones::VAnimObject object;
    object.name = num::HashedName(name);
    object.type = num::HashedName("part");
    object.vertexCount = 4;
    object.indexCount = 6;
    object.indices = {0, 1, 2, 2, 1, 3};
    object.frameCount = frames;
    object.frames.resize(static_cast<size_t>(frames));
    return object;
}

// The result is allocated with new and belongs to the caller.
bones::VAnimData* BuildAnimation(const Rig& rig, const std::string& facingName, const RigAnimation& animation,
                                 const RigState& state)
{
    const RigFacing& facing = rig.facings.at(facingName);
    const bool side = facingName == "rightface";
    // Side keys replace the front ones as a whole list, and only for rightface.
    const std::vector<RigKey>& keys = side && !animation.sideKeys.empty() ? animation.sideKeys : animation.keys;
    auto* data = new bones::VAnimData();
    // The order of the pieces is fixed: base "hero", animation "idle", state "angry" and pose
    // "sitting" give "hero_rightface_idle_angry_sitting". An empty state or pose leaves out its
    // underscore too.
    std::string name = rig.base + "_" + facingName + "_" + animation.name;
    if (!state.name.empty()) name += "_" + state.name;
    if (!animation.pose.empty()) name += "_" + animation.pose;
    data->name = num::HashedName(name);
    data->frameCount = animation.frames;
    // Speed shortens the time per frame and leaves the frame count alone: 12 frames a second at
    // speed 2 last 1/24 second each.
    data->frameTime = 1.0f / (animation.fps * state.speed);
    const RigPart* head = nullptr;
    for (const RigPart& part : rig.parts) {
        // Points into rig.parts, which does not change during the build. If several parts bear
        // this name, the last one carries the mood.
        if (part.name == "head") head = &part;
        bones::VAnimObject object = RigObject(part.name, animation.frames);
        const auto texture = facing.textures.find(part.name);
        const auto sort = facing.sort.find(part.name);
        for (int f = 0; f < animation.frames; ++f) {
            bones::VAnimFrame& frame = object.frames[static_cast<size_t>(f)];
            frame.texture = texture != facing.textures.end() ? texture->second : part.texture;
            frame.sort = sort != facing.sort.end() ? sort->second : part.sort;
            float lift = 0.0f;
            const RigPose pose = PoseAt(keys, animation.frames, f, part.name, lift);
            PlaceQuad(part, facing, pose, lift, state.amp, frame);
        }
        data->objects.push_back(std::move(object));
    }
    // The mood lies over the head and moves with it; additive, as its name begins with "_".
    if (head && !state.tint.empty() && facingName != "backface") {
        // Pose and place are looked up under the head's name, so the corners match the head's quad
        // in each frame; only name, texture and sort differ. A rig without a head part gets no
        // mood.
        bones::VAnimObject object = RigObject("_mood", animation.frames);
        for (int f = 0; f < animation.frames; ++f) {
            bones::VAnimFrame& frame = object.frames[static_cast<size_t>(f)];
            frame.texture = state.tint;
            frame.sort = 10.0f;
            float lift = 0.0f;
            const RigPose pose = PoseAt(keys, animation.frames, f, head->name, lift);
            PlaceQuad(*head, facing, pose, lift, state.amp, frame);
        }
        data->objects.push_back(std::move(object));
    }
    // Counted last, so that the mood object is included.
    data->objectCount = static_cast<int32_t>(data->objects.size());
    return data;
}

} // namespace

// Appends to the list, and the caller owns the new animations. Building starts only once the whole
// rig has been read, so a failure leaves the list as it was. With 5 animations and 3 states each
// facing adds 15 entries.
bool ExpandRig(const std::string& path, std::vector<bones::VAnimData*>& out)
{
    lua_State* L = ScriptHelper::NewState(false);
    if (!L || !ScriptHelper::DoFile(L, path)) {
        ScriptHelper::DestroyState(L);
        std::fprintf(stderr, "animpack rig: cannot run %s\n", path.c_str());
        return false;
    }
    Rig rig;
    bool ok = false;
    {
        // The Lua objects stay inside this block so that they are gone before DestroyState closes
        // the state they refer to.
        const LuaObject root = ScriptHelper::GetGlobal(L, "Rig");
        const std::string motionsPath = root.IsTable() ? ScriptHelper::GetTableString(root, "Motions", "") : "";
        if (!root.IsTable()) {
            std::fprintf(stderr, "animpack rig: %s defines no table Rig\n", path.c_str());
        } else if (!motionsPath.empty() && !ScriptHelper::DoFile(L, motionsPath)) {
            std::fprintf(stderr, "animpack rig: %s: cannot run its motions %s\n", path.c_str(), motionsPath.c_str());
        } else {
            // Motions is fetched only now, as its script has just run in the same state. Without a
            // motions path the rig script may define that global itself, or do without it if it
            // has its own Animations.
            ok = ReadRig(root, ScriptHelper::GetGlobal(L, "Motions"), path, rig);
        }
    }
    ScriptHelper::DestroyState(L);
    if (!ok) return false;
    for (const char* facing : kRigFacings) {
        for (const RigAnimation& animation : rig.animations) {
            for (const RigState& state : rig.states) out.push_back(BuildAnimation(rig, facing, animation, state));
        }
    }
    return true;
}
