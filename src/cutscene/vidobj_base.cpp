/*
 * Implements an animated object of a cutscene video: it holds placement, flags and a key sequence,
 * and leaves the drawing to one visual that it owns. Objects come from a factory keyed by type
 * name, which attaches the matching visual, or get one from LoadState, which replaces the current
 * visual. On each Tick the sequence yields the key in force, whose image and flags are copied to
 * the object and whose sound and event are fired on entry. The visual may be missing, so the
 * methods test it before use.
 */
#include "cutscene/vidobj_base.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "cutscene/video.h"
#include "cutscene/video_vis.h"
#include "graphics/debug_draw.h"

namespace cutscene {

using SH = script::ScriptHelper;

namespace {

// Each object type and the visual type it draws with.
struct ObjectType {
    const char* type;
    const char* visual;
};
// MakeObject and the factory address these rows by index, so a new row also needs its own Register
// line. GetTypeNames lists the rows directly and would offer a row that cannot be created.
constexpr ObjectType kObjectTypes[] = {
    {"biped", "biped"},         {"sprite", "sprite"},     {"partsys", "p2d"}, {"alpha_biped", "alpha_biped"},
    {"softbody", "softbody"},   {"vanim", "vanim"},       {"ogv", "ogv"},
};

// The index is a template argument so that each row gets a plain function of its own, as
// registration takes a function pointer with no room for extra data.
template <size_t I>
VidObjBase* MakeObject(Video* video)
{
    auto* object = new VidObjBase(video);
    object->SetVisual(kObjectTypes[I].visual);
    return object;
}

VidObjFactory& GetVidObjFactory()
{
    // Built on the first call and never deleted, so it stays usable during static destruction too.
    static VidObjFactory* factory = [] {
        auto* made = new VidObjFactory;
        made->Register(kObjectTypes[0].type, &MakeObject<0>);
        made->Register(kObjectTypes[1].type, &MakeObject<1>);
        made->Register(kObjectTypes[2].type, &MakeObject<2>);
        made->Register(kObjectTypes[3].type, &MakeObject<3>);
        made->Register(kObjectTypes[4].type, &MakeObject<4>);
        made->Register(kObjectTypes[5].type, &MakeObject<5>);
        made->Register(kObjectTypes[6].type, &MakeObject<6>);
        return made;
    }();
    return *factory;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    // The size test comes first because std::equal reads as many characters from b as a has. The
    // casts matter as well: tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

VidObjBase::VidObjBase(Video* owner) : video(owner), sequence(owner) {}

VidObjBase::~VidObjBase() = default;

VidObjBase* VidObjBase::CreateFromName(const std::string& typeName, Video* owner)
{
    VidObjBase* object = GetVidObjFactory().Create(typeName, owner);
    if (object == nullptr) {
        LOG_MSG(MSG_ERROR) << "unable to create physics object " << typeName;
        return nullptr;
    }
    // Set here because the maker functions don't know the name they were called by. Save writes
    // it, but LoadState doesn't read it back, so whoever loads an object must create it with the
    // right type first.
    object->type = typeName;
    return object;
}

std::vector<std::string> VidObjBase::GetTypeNames()
{
    GetVidObjFactory();
    std::vector<std::string> names;
    for (const ObjectType& entry : kObjectTypes) names.emplace_back(entry.type);
    return names;
}

void VidObjBase::Render(const math::Vec2& offset, float renderScale)
{
    if (visual && visible) visual->Render(offset, renderScale);
}

void VidObjBase::DebugRender(const math::Vec2& offset, float renderScale)
{
    dd::Manager& dd = dd::Manager::GetInstance();
    // The drawn rectangle is where the visual drew, already placed.
    dd.AddBox2D(drawnMin, drawnMax, 0xFFFFFFFFu);
    if (visual) visual->DebugRender(offset, renderScale);
    // An empty sequence has no front or back key to take the frame range from.
    if (!sequence.HasKeys()) return;
    // The path over the keys, frame by frame, in the colour the object has there.
    const float zoom = video != nullptr ? video->GetZoom() : 1.0f;
    // Zooms about the middle of the screen (0.5) and shifts, as GetScreenPos does, then applies
    // the render offset and scale: a screen x of 0.75 with offset 0.25 and scale 800 lands at 400.
    const math::Vec2 shift = video != nullptr ? video->GetPlacementOffset() : math::Vec2(0.0f, 0.0f);
    const auto place = [&](const math::Vec2& p) {
        const math::Vec2 screen((p.x - 0.5f) * zoom + 0.5f + shift.x, (p.y - 0.5f) * zoom + 0.5f + shift.y);
        return math::Vec2((screen.x - offset.x) * renderScale, (screen.y - offset.y) * renderScale);
    };
    const int32_t first = sequence.GetKeys().front()->frame;
    const int32_t last = sequence.GetKeys().back()->frame;
    math::Vec2 previous = place(sequence.EvaluatePosition(static_cast<float>(first) * VidKeyframeSequence::kFrameLength));
    // Each step joins the previous frame's point to this one, so a single key, where first equals
    // last, draws no line.
    for (int32_t f = first + 1; f <= last; ++f) {
        const float t = static_cast<float>(f) * VidKeyframeSequence::kFrameLength;
        const math::Vec2 point = place(sequence.EvaluatePosition(t));
        dd.AddLine2D(previous, point, sequence.EvaluateColour(t));
        previous = point;
    }
}

void VidObjBase::Update(float dt)
{
    if (visual) visual->Update(dt);
}

// Advances the object from the last tick time to t and returns whether a key applies. Sounds
// depend on trigger and events on moving, and both need a key entered in this step. Without a key,
// the image and flags are not touched here.
bool VidObjBase::Tick(float t, bool moving, bool trigger)
{
    bool entered = false;
    const VidKey* key = sequence.Evaluate(lastTickTime, t, this, entered);
    if (key != nullptr) {
        // Compared before visible is overwritten below, so the visual hears of a change only once.
        const bool visibilityChanged = visible != key->isVisible;
        // Runs on every tick with a key; SetImage drops an unchanged name, without which a biped
        // would restart its animation each time.
        SetImage(key->image);
        visible = key->isVisible;
        flipped = key->isFlipped;
        additive = key->isAdditive;
        if (entered && video != nullptr) {
            if (trigger && !key->triggerSound.empty()) video->PlaySound(this, *key);
            if (moving && !key->triggerEvent.empty()) video->CallEventCallback(this, *key);
        }
        if (visibilityChanged && visual) visual->SetVisible(visible);
    }
    // Moves on even when no key applied, so the next step starts where this one ended.
    lastTickTime = t;
    return key != nullptr;
}

// The sequence and SaveExtra write into the same table as the object's own fields, so their names
// must not clash.
void VidObjBase::Save(script::WriteLua& writer)
{
    writer.BeginTable(nullptr);
    writer.WriteString("Type", type);
    writer.WriteString("Name", name);
    writer.WriteInt("ID", id);
    writer.WriteVec2("Pos", position);
    writer.WriteVec2("Size", size);
    writer.WriteInt("CanClick", canClick ? 1 : 0);
    writer.WriteInt("CanMask", canMask ? 1 : 0);
    if (visual) {
        writer.WriteString("Vis", visual->GetType().GetName());
        writer.WriteString("VisImage", visual->GetImageName());
        writer.WriteInt("Mask", visual->IsMask() ? 1 : 0);
    }
    sequence.Save(writer);
    writer.WriteInt("UseSpline", sequence.GetSplineMode());
    SaveExtra(writer);
    writer.EndTable(true);
}

bool VidObjBase::LoadState(const script::LuaObject& table)
{
    if (!table.IsTable()) return false;
    id = SH::GetTableInt(table, "ID", -1);
    // A missing ID reads as -1 and is replaced by a free one, as is any negative ID.
    if (id < 0) AssignFreeID();
    name = SH::GetTableString(table, "Name", "");
    position = SH::GetTableVec2(table, "Pos", math::Vec2(0.0f, 0.0f));
    size = SH::GetTableVec2(table, "Size", math::Vec2(0.0f, 0.0f));
    if (video != nullptr) {
        position = video->ToScreenPos(position);
        size = video->ToScreenSize(size);
    }
    canClick = SH::GetTableBool(table, "CanClick", false);
    canMask = SH::GetTableBool(table, "CanMask", true);
    // Destroys the old visual before the new one is constructed; the second reset alone would have
    // both alive at once, tied to the same owner.
    visual.reset();
    visual.reset(VideoVisBase::CreateFromName(SH::GetTableString(table, "Vis", ""), this));
    if (visual) {
        // Must follow the reading of Size, because some visuals give the owner the size of their
        // picture when the image is set.
        visual->SetImage(SH::GetTableString(table, "VisImage", ""));
        if (SH::GetTableBool(table, "Mask", false)) visual->SetMask(true);
    }
    sequence.LoadState(table);
    // Out-of-range modes are pulled to the nearest end: 5 becomes 2 and -1 becomes 0.
    sequence.SetSplineMode(std::clamp(SH::GetTableInt(table, "UseSpline", 0), 0, 2));
    LoadExtra(table);
    // Taken last, so it includes any size change made by the visual's image or by LoadExtra.
    loadedSize = size;
    return true;
}

void VidObjBase::SetImage(const std::string& imageName)
{
    // The comparison ignores case, so a name that differs only in case never reaches the visual,
    // not even one that tells them apart itself.
    if (visual && !EqualsNoCase(visual->GetImageName(), imageName)) visual->SetImage(imageName);
}

void VidObjBase::DropVoiceLink()
{
    if (visual) visual->ClearVoiceLink();
}

// Differs from Reset in what it asks of the visual: Renew, with which an alpha biped takes a
// render target if it has none, instead of Reset.
void VidObjBase::ResetState()
{
    if (visual) visual->Renew();
    sequence.SetForce();
}

void VidObjBase::Broadcast(const math::Vec2& offset, float renderScale)
{
    if (visual) visual->Place(offset, renderScale);
}

math::Vec2 VidObjBase::GetScreenPos() const
{
    const float zoom = video != nullptr ? video->GetZoom() : 1.0f;
    const math::Vec2 offset = video != nullptr ? video->GetPlacementOffset() : math::Vec2(0.0f, 0.0f);
    // Zoom works about the screen centre: at zoom 2 with no offset, 0.75 becomes 1.0 while 0.5
    // stays put. Without a video the position comes back unchanged.
    return math::Vec2((position.x - 0.5f) * zoom + 0.5f + offset.x, (position.y - 0.5f) * zoom + 0.5f + offset.y);
}

math::Vec2 VidObjBase::GetScreenScale() const
{
    const float zoom = video != nullptr ? video->GetZoom() : 1.0f;
    return math::Vec2(scale.x * zoom, scale.y * zoom);
}

bool VidObjBase::HitTest(const math::Vec2& point) const
{
    // A visual that has a shape decides alone; otherwise the test falls back to a rectangle
    // centred on the screen position, edges included.
    if (visual && visual->HasShape()) return visual->HitTest(point);
    const math::Vec2 p = GetScreenPos();
    const float hx = 0.5f * scale.x * size.x;
    const float hy = 0.5f * scale.y * size.y;
    return point.x >= p.x - hx && point.x <= p.x + hx && point.y >= p.y - hy && point.y <= p.y + hy;
}

// Returns a borrowed pointer, or null for an unknown type; the old visual is gone in either case.
VideoVisBase* VidObjBase::SetVisual(const std::string& visualType)
{
    visual.reset();
    visual.reset(VideoVisBase::CreateFromName(visualType, this));
    return visual.get();
}

void VidObjBase::Reset()
{
    sequence.SetForce();
    if (visual) visual->Reset();
}

void VidObjBase::SeekVisual(float time)
{
    if (visual) visual->Seek(time);
}

// Picks the lowest ID no other object of the video uses: with 0, 1 and 3 taken it gives 2. The
// object skips itself, so it may get its own ID again; without a video it gets 0.
void VidObjBase::AssignFreeID()
{
    std::set<int32_t> used;
    if (video != nullptr) {
        for (const VidObjBase* other : video->GetObjects()) {
            if (other != this) used.insert(other->id);
        }
    }
    int32_t free = 0;
    while (used.count(free) != 0) ++free;
    id = free;
}

VidKey* VidObjBase::FindKeyAtCurrentFrame() const
{
    if (video == nullptr) return nullptr;
    const int32_t frame = video->GetCurrentFrame();
    for (const auto& key : sequence.GetKeys()) {
        if (key->frame == frame) return key.get();
    }
    return nullptr;
}

void VidObjBase::SetKeyFromState(VidKey& key) const
{
    const math::Vec4 tint = video != nullptr ? video->GetColor() : math::Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    key.pos = position;
    key.scale = scale;
    key.rotation = rotation;
    // Unpacks the colour, whose top byte goes to w: 0x80 there gives 128 / 255, about 0.5, before
    // the tint is applied.
    key.color = math::Vec4(static_cast<float>((colour >> 16) & 0xFF) / 255.0f * tint.x,
                           static_cast<float>((colour >> 8) & 0xFF) / 255.0f * tint.y,
                           static_cast<float>(colour & 0xFF) / 255.0f * tint.z,
                           static_cast<float>((colour >> 24) & 0xFF) / 255.0f * tint.w);
    key.isVisible = visible;
    key.isFlipped = flipped;
    key.isAdditive = additive;
    if (visual) key.image = visual->GetImageName();
}

// Overwrites the key already on this frame, if there is one, instead of adding a second.
void VidObjBase::SetKey(int32_t frame)
{
    for (const auto& key : sequence.GetKeys()) {
        if (key->frame == frame) {
            SetKeyFromState(*key);
            sequence.Rebuild();
            return;
        }
    }
    auto* key = new VidKey;
    key->frame = frame;
    SetKeyFromState(*key);
    sequence.AddKey(key);
}

void VidObjBase::CopyTimeline(const VidObjBase& other, bool keepPositions)
{
    sequence.CopyFrom(other.sequence);
    if (!keepPositions) {
        // Pins every copied key to this object's own position, so it takes over the other's
        // timeline but stays in place. The keys are edited directly, hence the Rebuild afterwards.
        for (const auto& key : sequence.GetKeys()) key->pos = position;
    }
    sequence.Rebuild();
}

// Copies the setup and timeline but not the momentary state, such as rotation, colour or
// visibility. The ID is kept, so a clone put in the same video shares it with the original.
VidObjBase* VidObjBase::Clone(Video* owner) const
{
    auto* copy = new VidObjBase(owner);
    copy->type = type;
    copy->name = name;
    copy->id = id;
    copy->position = position;
    copy->size = size;
    copy->loadedSize = loadedSize;
    copy->canClick = canClick;
    copy->canMask = canMask;
    copy->index = index;
    if (visual) {
        copy->SetVisual(visual->GetType().GetName());
        if (copy->visual) {
            copy->visual->SetImage(visual->GetImageName());
            copy->visual->SetMask(visual->IsMask());
        }
    }
    copy->sequence.CopyFrom(sequence);
    // Comes after CopyFrom so that the copied sequence ends up tied to the new owner.
    copy->sequence.SetVideo(owner);
    return copy;
}

} // namespace cutscene
