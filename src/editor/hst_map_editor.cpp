/*
 * Edits the waypoints of a map through one brush that adds, inserts and removes nodes in the map's
 * object list. The order of that list is the path: neighbours form the segments, and each change
 * ends with the map renumbering its nodes. The map side sees only a port, whose link object owns
 * the editor and passes ticks, drawing and input on to it. InstallMapEditorCreator has to run
 * before a map can get such an editor from the installed creator.
 */
#include "editor/hst_map_editor.h"

#include <memory>
#include <vector>

#include "editor/editor_keys.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_waypoint.h"
#include "platform/key_codes.h"

namespace hst {

namespace {

constexpr num::ColorARGB kMapEdWhite = 0xFFFFFFFFu;
constexpr num::ColorARGB kMapEdRed = 0xFFFF0000u;
constexpr float kMapEdPointerPixels = 5.0f;
constexpr float kMapEdFarAway = 1e11f;

} // namespace

HSTMapEditor::HSTMapEditor(HSTMap* map) : EditorMain(map), map_(map)
{
    helpText_ = "[1]: Place Waypoint \n[F9]: Save map \n[F10]:Load map \n";
    AddBrushType("HSTWaypointBrush", input::vk::Digit0 + 1, [](editor::EditorMain& e) {
        return std::make_unique<HSTMapWaypointBrush>(static_cast<HSTMapEditor*>(&e));
    });
    // The save and load dialogs open on the map's own file.
    if (map_ && map_->GetRegion()) SetDialogFolder(map_->GetRegion()->MapFile);
}

HSTMapEditor::~HSTMapEditor() = default;

HSTMapWaypointBrush::HSTMapWaypointBrush(HSTMapEditor* owner) : HSTMapEditorBrush(owner)
{
    helpText_ = "LMB: Place Waypoint. +CTRL to insert +SHIFT to insert gate\nRMB: Remove object\n"
                "C:  Center view on last waypoint\n";
}

HSTMap* HSTMapWaypointBrush::Map() const
{
    return owner_ ? static_cast<HSTMapEditor*>(owner_)->GetMap() : nullptr;
}

// Returns the index of the nearest segment's first node, or -1 without a map or with fewer than
// two nodes. For nodes at (0, 0), (10, 0), (10, 10) and a point at (9, 6) the distances are 6 and
// 1, so the result is 1. The last node is not joined to the first.
int32_t HSTMapWaypointBrush::NearestSegment(const math::Vec2& point) const
{
    const HSTMap* map = Map();
    if (!map) return -1;
    const std::vector<HSTMapWaypoint*>& nodes = map->GetObjects().Objects();
    if (nodes.size() < 2) return -1;
    int32_t best = -1;
    float bestDistance = kMapEdFarAway;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const float distance = math::DistanceToSegment(nodes[i]->GetPosition(), nodes[i + 1]->GetPosition(), point);
        // A later pair wins only when strictly nearer.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

void HSTMapWaypointBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    const math::Vec2 at = (GetPointerWorldPos() - cameraOffset) * zoom;
    dd::Manager& lines = dd::Manager::GetInstance();
    lines.AddCircle2D(at, kMapEdPointerPixels * gfx::GetInvScreenWidth(), kMapEdWhite);
    if (!editor::IsControlDown() && !editor::IsShiftDown()) return;
    // The two red lines run to the nodes between which a press at this point would insert, as
    // OnPress asks the same NearestSegment. A result of 0 or more also means Map() is not null
    // below.
    const int32_t segment = NearestSegment(GetPointerWorldPos());
    if (segment < 0) return;
    const std::vector<HSTMapWaypoint*>& nodes = Map()->GetObjects().Objects();
    for (size_t i : {static_cast<size_t>(segment), static_cast<size_t>(segment) + 1}) {
        lines.AddLine2D(at, (nodes[i]->GetPosition() - cameraOffset) * zoom, kMapEdRed);
    }
}

void HSTMapWaypointBrush::OnPress()
{
    HSTMap* map = Map();
    if (!map) return;
    const math::Vec2 world = GetPointerWorldPos();
    HSTMapWaypointList& list = map->GetObjects();
    const bool insert = editor::IsControlDown() || editor::IsShiftDown();
    const int32_t segment = insert ? NearestSegment(world) : -1;
    // Decided before a waypoint is created, so a refused insert leaves nothing to clean up.
    // Inserting empties and refills the list, which must not happen while it is being walked.
    if (insert && (segment < 0 || list.IsWalking())) return;
    HSTMapWaypoint* node = map->CreateLevelWaypoint();
    if (!node) return;
    node->SetPosition(world);
    if (insert) {
        std::vector<HSTMapWaypoint*> nodes = list.TakeObjects();
        // With segment 1 of A, B, C the node goes in at index 2, giving A, B, new, C.
        nodes.insert(nodes.begin() + segment + 1, node);
        for (HSTMapWaypoint* each : nodes) list.AddObject(each);
    } else {
        list.AddObject(node);
    }
    node->AssignFreeID();
    map->RenumberLevelWaypoints();
}

bool HSTMapWaypointBrush::OnRightUp(const math::Vec2&)
{
    HSTMap* map = Map();
    HSTMapWaypointList* list = map ? &map->GetObjects() : nullptr;
    if (!list || !list->IsPickingEnabled() || list->Empty()) return false;
    HSTMapWaypoint* node = list->FindObjectAt(GetPointerWorldPos(), 1);
    if (!node) return false;
    // While the list is being walked the node only keeps its mark and is not taken out here.
    node->SetRemove(true);
    // The numbers close up over the gap at once, not on the map's next tick.
    if (!list->IsWalking()) list->RemoveFlaggedObjects();
    map->RenumberLevelWaypoints();
    return false;
}

// ---- What the map sees ------------------------------------------------------------------------------

namespace {

input::KeyState MapEdKeyOf(int32_t code)
{
    input::KeyState key;
    key.code = code;
    return key;
}

class MapEditorLink : public HSTMapEditorPort {
public:
    // The editor keeps a plain pointer to the map, so the map has to outlive this link.
    explicit MapEditorLink(HSTMap& map) : editor_(std::make_unique<HSTMapEditor>(&map)) {}

    void Tick(float dt) override { editor_->Tick(dt); }
    void Render(const math::Vec2& scroll, float zoom) override { editor_->Render(scroll, zoom); }
    void OnKeyDown(int32_t key) override { editor_->OnKeyDown(MapEdKeyOf(key)); }
    void OnKeyHeld(int32_t key) override { editor_->OnKeyHeld(MapEdKeyOf(key)); }
    void OnMouseMove(const math::Vec2& from, const math::Vec2& to) override { editor_->OnMouseMove(from, to); }
    void OnMouseDown(int32_t button, const math::Vec2& point) override { editor_->OnMouseDown(button, point); }
    bool OnMouseUp(int32_t button, const math::Vec2& point) override { return editor_->OnMouseUp(button, point); }
    void OnMouseWheel(int32_t delta) override { editor_->OnMouseWheel(delta, 0); }
    void OnClose() override { editor_->OnClose(); }

private:
    std::unique_ptr<HSTMapEditor> editor_;
};

class MapEditorMaker : public HSTMapEditorCreator {
public:
    std::unique_ptr<HSTMapEditorPort> Create(HSTMap& map) override { return std::make_unique<MapEditorLink>(map); }
};

} // namespace

void InstallMapEditorCreator()
{
    // Static, so the pointer given to Install stays valid after this function returns; a second
    // call installs the same object again.
    static MapEditorMaker maker;
    HSTMapEditorCreator::Install(&maker);
}

} // namespace hst
