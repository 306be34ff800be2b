/*
 * Turns mouse and key input into edits of the level: tile types, waypoints, placed objects and the
 * background picture. A list panel hands the picked name to a brush, a press or release applies
 * it, and the render pass previews the result. Object brushes share one state: held_ is the object
 * in hand and moving_ tells whether it was picked up from the level or newly made. That pair
 * decides whether letting go restores or discards the object, so moving_ has to match held_ until
 * ReleaseHeld has run.
 */
#include "editor/hst_editor_brushes.h"

#include <algorithm>

#include "editor/editor_keys.h"
#include "editor/hst_editor.h"
#include "editor/hst_text_select.h"
#include "editor/ui_selection.h"
#include "graphics/debug_draw.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/interface/hst_debug.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_obj.h"
#include "platform/key_codes.h"
#include "text/font_manager.h"

namespace hst {

namespace {

constexpr num::ColorARGB kBrushRed = 0xFFFF0000u;
constexpr num::ColorARGB kBrushBlue = 0xFF0000FFu;
constexpr num::ColorARGB kBrushWhite = 0xFFFFFFFFu;
constexpr num::ColorARGB kBrushQuarterWhite = 0x40FFFFFFu;
constexpr int32_t kBrushKeyTilde = 192;
constexpr int32_t kBrushPageRows = 20;

// The names of a data table's records, sorted.
template <class Table>
std::vector<std::string> BrushSortedNames(const Table& table)
{
    std::vector<std::string> names;
    for (const auto& entry : table.GetRecords()) {
        if (entry.second) names.push_back(entry.second->Name.GetName());
    }
    std::stable_sort(names.begin(), names.end());
    return names;
}

// Prop brushes share this one index. Both writers, ChangeGroup and SetGroupIndex, keep it within 0
// to kGroupCount - 1, and the group letter is computed from it without a further check.
int32_t& BrushPropGroupIndex()
{
    static int32_t index = 0;
    return index;
}

} // namespace

// ---- Base ---------------------------------------------------------------------------------------

HSTEditorBrush::HSTEditorBrush(HSTEditor* owner, int32_t flag) : EditorBrush(owner), flag_(flag)
{
    // A flag outside the table, such as the background brush's -1, touches nothing; the destructor
    // repeats the same test so that it never restores a value that was not saved.
    if (flag_ < 0 || flag_ >= kDebugFlagCount) return;
    uint8_t* flags = GetDebugFlags();
    savedFlag_ = flags[flag_];
    flags[flag_] = 1;
}

HSTEditorBrush::~HSTEditorBrush()
{
    // The old value goes back rather than a plain 0, so a flag that was already on before the
    // brush stays on afterwards.
    if (flag_ >= 0 && flag_ < kDebugFlagCount) GetDebugFlags()[flag_] = savedFlag_;
}

HSTEditor* HSTEditorBrush::Editor() const
{
    return static_cast<HSTEditor*>(owner_);
}

HSTLevel* HSTEditorBrush::Level() const
{
    return owner_ ? Editor()->GetLevel() : nullptr;
}

HSTTile* HSTEditorBrush::TileUnderMouse() const
{
    HSTLevel* level = Level();
    return level ? level->GetTileUnderMouse() : nullptr;
}

// A corner at (300, 200) with the camera at (100, 50) and zoom 2 lands at (400, 300). Level() is
// used unchecked, so the tile passed in has to come from an existing level, as one from
// TileUnderMouse does.
math::Vec2 HSTEditorBrush::TileAnchor(const HSTTile& tile, const math::Vec2& cameraOffset, float zoom) const
{
    return (Level()->GetTileCorner(tile.GetX(), tile.GetY()) - cameraOffset) * zoom;
}

void HSTEditorBrush::DrawTileBox(const HSTTile& tile, const math::Vec2& cameraOffset, float zoom,
                                 num::ColorARGB colour, bool fill) const
{
    const math::Vec2 corner = TileAnchor(tile, cameraOffset, zoom);
    dd::Manager::GetInstance().AddBox2D(corner, corner + Level()->GetTileSize() * zoom, colour, fill);
}

// ---- Tiles --------------------------------------------------------------------------------------

HSTTileBrush::HSTTileBrush(HSTEditor* owner) : HSTEditorBrush(owner, DRAW_GRID)
{
    if (HSTTileData::Instance().GetCount() == 0) done_ = true;
    OpenList();
}

void HSTTileBrush::OpenList()
{
    if (editor::TextSelect* list = Editor()->OpenTextSelect(this, "Tiles")) {
        list->SetItems(BrushSortedNames(HSTTileData::Instance()), true);
    }
}

void HSTTileBrush::OnPress()
{
    if (HSTTile* tile = TileUnderMouse()) tile->SetType(typeName_);
}

bool HSTTileBrush::OnRightUp(const math::Vec2&)
{
    HSTTile* tile = TileUnderMouse();
    if (!tile) return false;
    tile->SetType(std::string());
    return true;
}

void HSTTileBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    const HSTTile* tile = TileUnderMouse();
    if (!tile) return;
    DrawTileBox(*tile, cameraOffset, zoom, tile->GetTypeName() == "Closed" ? kBrushRed : kBrushBlue);
    const math::Vec2 centre = TileAnchor(*tile, cameraOffset, zoom) + Level()->GetTileSize() * (0.5f * zoom);
    FontManager::GetInstance().PrintfCentered(centre, "%s", typeName_.c_str());
    tile->DebugDraw(cameraOffset, zoom);
}

// ---- Waypoints ----------------------------------------------------------------------------------

HSTWaypointBrush::HSTWaypointBrush(HSTEditor* owner) : HSTEditorBrush(owner, DRAW_WAYPOINTS)
{
    kindName_ = num::HashedName(HSTLevel::GetWaypointKindName(kind_));
    helpText_ = "ENTER: Select wp.\nLMB: place wp, RMB : delete wp\nUp/Down: change type of Waypoint\n"
                "Ctrl-click: pickup waypoint\n";
}

bool HSTWaypointBrush::OnKey(const input::KeyState& key)
{
    if (key.code != input::vk::Up && key.code != input::vk::Down) return false;
    // Down adds kKindCount - 1 instead of subtracting 1, because % on a negative number gives a
    // negative result in C++. With three kinds, Down from 0 would give (0 + 2) % 3 = 2.
    kind_ = (kind_ + (key.code == input::vk::Up ? 1 : HSTWP::kKindCount - 1)) % HSTWP::kKindCount;
    kindName_ = num::HashedName(HSTLevel::GetWaypointKindName(kind_));
    return true;
}

// Where waypoints of several kinds share a spot, the lowest kind wins. kindOut is written only on
// a hit, and removal needs it because the waypoint found may belong to another list than that of
// kind_.
HSTWP* HSTWaypointBrush::WaypointUnderPointer(int32_t* kindOut)
{
    HSTLevel* level = Level();
    if (!level) return nullptr;
    const math::Vec2 world = GetPointerWorldPos();
    for (int32_t kind = 0; kind < HSTWP::kKindCount; ++kind) {
        if (HSTWP* wp = level->GetWaypoints(kind).FindObjectAt(world, 1)) {
            if (kindOut) *kindOut = kind;
            return wp;
        }
    }
    return nullptr;
}

void HSTWaypointBrush::OnPress()
{
    HSTTile* tile = TileUnderMouse();
    if (!tile || moving_) return;
    if (editor::IsControlDown()) {
        moving_ = WaypointUnderPointer();
        return;
    }
    if (WaypointUnderPointer()) return;
    HSTWPList& list = Level()->GetWaypoints(kind_);
    // The smallest number no waypoint of the list has: a list numbered 0, 1, 3 gets a 2.
    int32_t number = 0;
    while (std::any_of(list.begin(), list.end(), [number](const HSTWP* wp) { return wp->GetIndex() == number; })) {
        ++number;
    }
    auto* wp = new HSTWP(Level());
    wp->Init(kindName_.GetName(), number);
    wp->SetTile(tile->GetX(), tile->GetY());
    list.AddObject(wp);
}

void HSTWaypointBrush::OnRelease()
{
    if (!moving_) return;
    HSTTile* tile = TileUnderMouse();
    // The waypoint keeps its tile until this point, so a release off the grid or over a waypoint,
    // itself included, cancels the move simply by not calling SetTile.
    if (tile && !WaypointUnderPointer()) moving_->SetTile(tile->GetX(), tile->GetY());
    moving_ = nullptr;
}

bool HSTWaypointBrush::OnRightUp(const math::Vec2&)
{
    int32_t kind = 0;
    HSTWP* wp = WaypointUnderPointer(&kind);
    if (!wp) return false;
    // moving_ has to be forgotten before the waypoint leaves its list, or the next OnRelease would
    // set a tile on a removed object.
    if (wp == moving_) moving_ = nullptr;
    // A waypoint has no removal mark: its list lets it go at once.
    Level()->GetWaypoints(kind).RemoveObject(wp, true);
    return true;
}

void HSTWaypointBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    const HSTTile* tile = TileUnderMouse();
    if (!tile) return;
    DrawTileBox(*tile, cameraOffset, zoom, kBrushRed);
    if (moving_) {
        DrawTileBox(*tile, cameraOffset, zoom, kBrushWhite);
        if (const HSTTile* from = Level()->GetTile(moving_->GetTileX(), moving_->GetTileY())) {
            DrawTileBox(*from, cameraOffset, zoom, kBrushQuarterWhite, true);
        }
        return;
    }
    const math::Vec2 centre = TileAnchor(*tile, cameraOffset, zoom) + Level()->GetTileSize() * (0.5f * zoom);
    FontManager::GetInstance().PrintfCentered(centre, "%s", kindName_.GetName().c_str());
}

// ---- Objects ------------------------------------------------------------------------------------

HSTObjectBrush::HSTObjectBrush(HSTEditor* owner, const char* typeName, int32_t flag)
    : HSTEditorBrush(owner, flag), type_(typeName)
{
    helpText_ = "ENTER: object palette\nLMB: place/select object, RMB: delete object\n"
                "esc: clear brush/reset object\nup/down: bump object up/down\n"
                "left/right: bump object left/right\nq/a: change object layering (same sort-offset)\n"
                "~: hide mouseover obj of brush type\ntab: unhide all\n";
}

// Hidden, held and highlighted objects may belong to the level and live on after the brush, so
// their visibility, place and highlight are put back here.
HSTObjectBrush::~HSTObjectBrush()
{
    for (HSTObj* obj : hidden_) obj->SetVisible(true);
    hidden_.clear();
    ReleaseHeld();
    if (hover_) hover_->SetHighlighted(false);
    hover_ = nullptr;
}

const char* HSTObjectBrush::ObjectTypeName() const
{
    static const num::HashedName kDeco("deco");
    static const num::HashedName kActor("actor");
    if (type_ == kDeco) return "DECO";
    if (type_ == kActor) return "ACTOR";
    return "PROP";
}

bool HSTObjectBrush::IsOfType(const HSTObj& obj) const
{
    return obj.GetTypeHash() == type_.GetHash();
}

// A candidate replaces the current best unless it sorts strictly before it, so on a tie the object
// later in the list wins. The hide key passes the held object as except to reach what lies beneath
// it.
HSTObj* HSTObjectBrush::TopmostUnderPointer(const HSTObj* except) const
{
    HSTLevel* level = Level();
    if (!level) return nullptr;
    const math::Vec2 world = const_cast<HSTObjectBrush*>(this)->GetPointerWorldPos();
    HSTObj* top = nullptr;
    for (HSTObj* obj : level->GetObjects()) {
        if (obj == except || !IsOfType(*obj) || !obj->ContainsPoint(world)) continue;
        // Later in the drawing order is drawn over: the last such object is on top.
        if (!top || !HSTObj::DrawOrderLess(*obj, *top)) top = obj;
    }
    return top;
}

// Lets go of the object in hand and leaves held_ null. A picked-up object stays in the level and
// gets back its saved tile and offsets, while a new one is taken out or deleted. The choice rests
// on moving_, so callers clear that flag after this call; cleared before, a picked-up object would
// be removed from the level.
void HSTObjectBrush::ReleaseHeld()
{
    HSTObj* obj = held_;
    held_ = nullptr;
    if (!obj) return;
    if (moving_) {
        obj->SetXOffset(savedXOffset_);
        obj->SetYOffset(savedYOffset_);
        obj->SetTile(savedTileX_, savedTileY_);
        return;
    }
    HSTLevel* level = Level();
    if (level && level->GetObjects().Contains(obj)) {
        level->RemoveObject(obj);
    } else {
        // Never handed to the level (an actor not yet placed): the brush owns it.
        delete obj;
    }
}

void HSTObjectBrush::CreateObject()
{
    HSTLevel* level = Level();
    if (!level) return;
    ReleaseHeld();
    moving_ = false;
    // The factory initialises it with the name.
    held_ = HSTObj::CreateFromName(ObjectTypeName(), level, infoName_);
    // Props and decorations join the level at once; an actor waits for OnPress and is the brush's
    // to delete until then.
    if (held_ && AddsOnCreate()) level->AddObject(held_);
}

void HSTObjectBrush::OnPicked(const std::string& name)
{
    ReleaseHeld();
    moving_ = false;
    infoName_ = name;
    if (!held_) CreateObject();
}

void HSTObjectBrush::OnEnterKey()
{
    if (HSTTextSelect* list = Editor()->OpenHSTTextSelect(this, ListTitle())) list->SetItems(ListNames(), true);
}

void HSTObjectBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    HSTTile* tile = TileUnderMouse();
    if (!tile) return;
    DrawTileBox(*tile, cameraOffset, zoom, kBrushRed);
    if (!held_) return;
    // Off the grid the held object stays on its last tile. The tick of zero seconds updates it
    // after the move with no time elapsed.
    held_->SetTile(tile->GetX(), tile->GetY());
    held_->Tick(0.0f);
    // A moved object stands in the level, which draws it; a new one is the brush's to show.
    if (!moving_) {
        held_->Render(cameraOffset, zoom);
        held_->DebugDraw(cameraOffset, zoom);
    }
}

void HSTObjectBrush::Tick(float dt)
{
    frameTime_ = dt;
    // Checked on each tick, ahead of the interval test below, so that the brush does not go on
    // using an object that is about to be deleted.
    if (hover_ && hover_->IsMarkedForRemoval()) hover_ = nullptr;
    hoverCounter_.Tick(dt);
    if (hoverCounter_.remaining > 0.0f) return;
    hoverCounter_.remaining = hoverCounter_.duration;
    if (held_) return;
    HSTObj* top = TopmostUnderPointer(nullptr);
    if (top == hover_) return;
    if (hover_) hover_->SetHighlighted(false);
    hover_ = top;
    if (hover_) hover_->SetHighlighted(true);
}

void HSTObjectBrush::OnPress()
{
    HSTTile* tile = TileUnderMouse();
    HSTLevel* level = Level();
    if (!tile || !level) return;
    if (held_) {
        HSTObj* placed = held_;
        placed->SetTile(tile->GetX(), tile->GetY());
        // A new prop or decoration is already in the level through CreateObject and a picked-up
        // object never left it, so only a new actor is added here.
        if (!level->GetObjects().Contains(placed)) level->AddObject(placed);
        // held_ must be null before CreateObject runs, because its ReleaseHeld would otherwise
        // take the object just placed back out of the level. wasNew keeps the old moving_, which
        // is cleared before that call.
        held_ = nullptr;
        const bool wasNew = !moving_;
        moving_ = false;
        // Placing repeats: a fresh object of the same kind is in hand at once.
        if (wasNew) CreateObject();
        return;
    }
    HSTObj* top = TopmostUnderPointer(nullptr);
    if (!top) return;
    held_ = top;
    savedTileX_ = top->GetTileX();
    savedTileY_ = top->GetTileY();
    savedXOffset_ = top->GetXOffset();
    savedYOffset_ = top->GetYOffset();
    moving_ = true;
    // Tick leaves the highlight alone while an object is held, so it has to go now or it would
    // stay on for the whole move.
    if (hover_ == top) {
        hover_->SetHighlighted(false);
        hover_ = nullptr;
    }
}

bool HSTObjectBrush::OnRightUp(const math::Vec2&)
{
    HSTLevel* level = Level();
    if (held_ || !level || !level->GetObjects().IsPickingEnabled()) return false;
    const math::Vec2 world = GetPointerWorldPos();
    const std::vector<HSTObj*>& objects = level->GetObjects().Objects();
    // Counting down with i-- > 0 visits 2, 1, 0 for three objects and nothing for an empty list.
    // The first object hit ends the search, so one of another type lying later in the list shields
    // those before it from deletion.
    for (size_t i = objects.size(); i-- > 0;) {
        HSTObj* obj = objects[i];
        if (!obj->ContainsPoint(world)) continue;
        if (IsOfType(*obj)) {
            level->RemoveObject(obj);
            if (hover_ == obj) hover_ = nullptr;
            std::erase(hidden_, obj);
        }
        break;
    }
    return false;
}

// The step is subtracted, so a positive step lowers the offset: tile height 32, a frame of 0.02 s
// and step 1 take off 0.64. The offset may reach two tile widths either way.
void HSTObjectBrush::NudgeX(float step)
{
    HSTLevel* level = Level();
    if (!held_ || !level) return;
    const float limit = 2.0f * level->GetTileWidth();
    held_->SetXOffset(std::clamp(held_->GetXOffset() - level->GetTileHeight() * frameTime_ * step, -limit, limit));
    held_->Tick(0.0f);
}

// Works as NudgeX does but keeps the offset from 0 to ten tile heights, 320 for a height of 32.
void HSTObjectBrush::NudgeY(float step)
{
    HSTLevel* level = Level();
    if (!held_ || !level) return;
    const float limit = 10.0f * level->GetTileHeight();
    held_->SetYOffset(std::clamp(held_->GetYOffset() - level->GetTileHeight() * frameTime_ * step, 0.0f, limit));
    held_->Tick(0.0f);
}

// Swaps the held object with its neighbour of equal depth and rebuilds the list in the new order.
// With depths 1, 2, 1, 2, the held object at index 1 and step +1, slots is {1, 3} and those two
// trade places while 0 and 2 stay put. A list being walked is left alone, since it is emptied and
// refilled here.
void HSTObjectBrush::Relayer(int32_t step)
{
    HSTLevel* level = Level();
    if (!held_ || !level || level->GetObjects().IsWalking()) return;
    HSTObjList& list = level->GetObjects();
    // TakeObjects hands over the whole list, so an early return below would lose the level's
    // objects.
    std::vector<HSTObj*> objects = list.TakeObjects();
    std::vector<size_t> slots;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->GetDepth() == held_->GetDepth()) slots.push_back(i);
    }
    const auto at = std::find_if(slots.begin(), slots.end(), [&](size_t slot) { return objects[slot] == held_; });
    if (at != slots.end()) {
        const auto place = static_cast<size_t>(at - slots.begin());
        const size_t other = step > 0 ? place + 1 : place - 1;
        // Already last or first: it stays.
        if ((step > 0 && place + 1 < slots.size()) || (step < 0 && place > 0)) {
            std::swap(objects[slots[place]], objects[slots[other]]);
        }
    }
    // Each object of that depth takes one of their old places: the others keep theirs.
    for (HSTObj* obj : objects) list.AddObject(obj);
}

bool HSTObjectBrush::OnKey(const input::KeyState& key)
{
    switch (key.code) {
    case input::vk::Tab:
        for (HSTObj* obj : hidden_) obj->SetVisible(true);
        hidden_.clear();
        return true;
    case input::vk::Escape:
        ReleaseHeld();
        moving_ = false;
        return true;
    case editor::LetterKey('Q'):
        if (!held_) return false;
        Relayer(1);
        return true;
    case editor::LetterKey('A'):
        if (!held_) return false;
        Relayer(-1);
        return true;
    case kBrushKeyTilde: {
        HSTObj* top = TopmostUnderPointer(held_);
        if (!top) return false;
        top->SetVisible(false);
        if (std::find(hidden_.begin(), hidden_.end(), top) == hidden_.end()) hidden_.push_back(top);
        return true;
    }
    default:
        return false;
    }
}

// ---- Decorations, props, actors ------------------------------------------------------------------

HSTDecoBrush::HSTDecoBrush(HSTEditor* owner) : HSTObjectBrush(owner, "deco", DRAW_DECO_DEBUG) {}

std::vector<std::string> HSTDecoBrush::ListNames() const
{
    return BrushSortedNames(HSTDecoData::Instance());
}

HSTPropBrush::HSTPropBrush(HSTEditor* owner) : HSTObjectBrush(owner, "prop", DRAW_PROP_DEBUG)
{
    helpText_ += "w/s: change group\n";
    ChangeGroup(0);
}

int32_t HSTPropBrush::GetGroupIndex()
{
    return BrushPropGroupIndex();
}

void HSTPropBrush::SetGroupIndex(int32_t index)
{
    // Out-of-range values are clamped here, 30 to 24 and -3 to 0, whereas ChangeGroup wraps
    // around.
    BrushPropGroupIndex() = std::clamp(index, 0, kGroupCount - 1);
}

std::vector<std::string> HSTPropBrush::ListNames() const
{
    return BrushSortedNames(HSTPropData::Instance());
}

void HSTPropBrush::CreateObject()
{
    // The base call comes first because ChangeGroup(0) writes the group to held_, which has to
    // exist by then.
    HSTObjectBrush::CreateObject();
    ChangeGroup(0);
    list_ = nullptr;
}

void HSTPropBrush::OnEnterKey()
{
    HSTObjectBrush::OnEnterKey();
    list_ = static_cast<HSTTextSelect*>(Editor()->GetSelection());
}

// Wraps at both ends: from 24 a step of +1 gives 0 and GroupA, from 0 a step of -1 gives 24 and
// GroupY. A prop in hand takes the new group at once, whether it is new or picked up.
void HSTPropBrush::ChangeGroup(int32_t step)
{
    int32_t index = BrushPropGroupIndex() + step;
    if (index < 0) index = kGroupCount - 1;
    if (index >= kGroupCount) index = 0;
    BrushPropGroupIndex() = index;
    groupName_ = std::string("Group") + static_cast<char>('A' + index);
    if (held_ && held_->IsProp()) static_cast<HSTProp*>(held_)->SetGroupName(groupName_);
}

bool HSTPropBrush::OnKey(const input::KeyState& key)
{
    if (HSTObjectBrush::OnKey(key)) return true;
    switch (key.code) {
    case editor::LetterKey('W'):
        ChangeGroup(-1);
        return true;
    case editor::LetterKey('S'):
        ChangeGroup(1);
        return true;
    case input::vk::PageUp:
    case input::vk::PageDown:
        // The panel may have gone since: only the one still open is scrolled.
        if (list_ && Editor()->GetSelection() == list_) {
            for (int32_t i = 0; i < kBrushPageRows; ++i) list_->Scroll(key.code == input::vk::PageUp ? -1 : 1);
        }
        return true;
    default:
        return false;
    }
}

HSTActorBrush::HSTActorBrush(HSTEditor* owner) : HSTObjectBrush(owner, "actor", DRAW_ACTOR_DEBUG)
{
    // Opens the actor list as soon as the brush is made. The call belongs in this constructor: in
    // the base class's, ListTitle and ListNames would still be pure virtual.
    OnEnterKey();
}

std::vector<std::string> HSTActorBrush::ListNames() const
{
    return BrushSortedNames(HSTActorData::Instance());
}

// ---- Background -----------------------------------------------------------------------------------

HSTBackgroundBrush::HSTBackgroundBrush(HSTEditor* owner) : HSTEditorBrush(owner, -1)
{
    if (editor::UISpriteSet* sprites = Editor()->OpenSpriteSelect(this, "BG")) sprites->BuildSprite(kSpriteList, true);
}

void HSTBackgroundBrush::OnPicked(const std::string& name)
{
    if (HSTLevel* level = Level()) level->SetFileBackground(name);
    done_ = true;
}

} // namespace hst
