/*
 * Places drop effects in a background scene in three clicks: origin, destination, then frequency
 * and gravity. Templates come from a Lua collection, and TemplateStep copies the chosen one into a
 * new scene element that follows the pointer. The scene owns that element and current_ only points
 * at it, so the methods fetch it through GetCurrent before use. The third click leaves the effect
 * in the scene and starts another from the same template, while changing template or destroying
 * the brush removes the unplaced one.
 */
#include "editor/vfx_drop_brush.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/scripthelper.h"
#include "editor/bg_editor.h"
#include "editor/editor_keys.h"
#include "editor/editor_main.h"
#include "platform/key_codes.h"
#include "scene/background/bg_scene.h"
#include "scene/vfx/vfx_drops.h"
#include "text/font_manager.h"

namespace editor {

namespace {

// Indexed by step_, so the order must match the three steps and the clamp in RefreshHelp.
const char* const kDropHelp[] = {
    "Place Drop Origin",
    "Place Destination",
    "Set Parameters; [CTRL] Accelerate Frequency [SHIFT] Accelerate Gravity",
};

// Compares addresses only and does not look into the element, so it can be asked about a pointer
// whose element is already destroyed.
bool HoldsElement(const background::BGScene& scene, const background::BGElement* element)
{
    const auto holds = [element](const std::vector<std::unique_ptr<background::BGElement>>& list) {
        return std::any_of(list.begin(), list.end(), [element](const auto& e) { return e.get() == element; });
    };
    return holds(scene.GetLowerElements()) || holds(scene.GetUpperElements());
}

} // namespace

VFXDropBrush::VFXDropBrush(EditorMain* owner, background::BGScene* scene) : EditorBrush(owner), scene_(scene)
{
    RefreshHelp();
}

VFXDropBrush::~VFXDropBrush()
{
    DropCurrent();
}

// If the owner is not a background editor the scene is null; the brush still loads its templates,
// but TemplateStep then creates nothing.
std::unique_ptr<EditorBrush> VFXDropBrush::Make(EditorMain& owner)
{
    auto* editor = dynamic_cast<background::BGEditor*>(&owner);
    auto brush = std::make_unique<VFXDropBrush>(&owner, editor ? &editor->GetScene() : nullptr);
    brush->LoadSet(kCollectionFile);
    // The first template follows the pointer at once.
    brush->TemplateStep(0);
    return brush;
}

// False means only that the script did not run. A script without the table is logged and still
// returns true with no templates; the old ones are gone in either case.
bool VFXDropBrush::LoadSet(const std::string& path)
{
    templates_.clear();
    templateIndex_ = 0;
    script::ScopedState state;
    lua_State* L = state.Get();
    if (!L || !script::ScriptHelper::DoFile(L, path)) {
        LOG_MSG(MSG_ERROR) << "Unable to load VFXDrop collection " << path << "!";
        return false;
    }
    const script::LuaObject collection = script::ScriptHelper::GetGlobal(L, kCollectionTable);
    if (!collection.IsTable()) {
        LOG_MSG(MSG_BADDATA) << "VFXDrop collection " << path << " defines no table " << kCollectionTable;
        return true;
    }
    // The first nil ends the list, while an entry that is not a table is skipped. With entries 1,
    // 2 and 4 set, only 1 and 2 are read.
    for (int index = 1;; ++index) {
        const script::LuaObject entry = collection.GetByIndex(index);
        if (entry.IsNil()) break;
        if (!entry.IsTable()) continue;
        if (templates_.size() >= kMaxTemplates) {
            LOG_MSG(MSG_BADDATA) << "VFXDrop collection " << path << " holds more than " << kMaxTemplates
                                 << " templates; the rest are left out";
            break;
        }
        auto drops = std::make_unique<vfx::VFXDrops>();
        drops->LoadFromTable(entry);
        templates_.push_back(std::move(drops));
    }
    return true;
}

const vfx::VFXDrops* VFXDropBrush::GetTemplate(size_t index) const
{
    return index < templates_.size() ? templates_[index].get() : nullptr;
}

background::BGDropFX* VFXDropBrush::GetCurrent()
{
    // The scene may have dropped it (a load or a clear while the brush lives).
    if (current_ && (!scene_ || !HoldsElement(*scene_, current_))) current_ = nullptr;
    return current_;
}

// RemoveElement hands the ownership back, and dropping its result destroys the effect. scene_
// needs no test, because GetCurrent returns null without a scene.
void VFXDropBrush::DropCurrent()
{
    if (background::BGDropFX* current = GetCurrent()) scene_->RemoveElement(current);
    current_ = nullptr;
}

void VFXDropBrush::RefreshHelp()
{
    SetHelpText(kDropHelp[std::clamp(step_, 0, 2)]);
}

void VFXDropBrush::UpdatePath()
{
    background::BGDropFX* current = GetCurrent();
    if (!current) return;
    current->GetDrops().SetPath(origin_, destination_, gravity_, frequency_);
    // The extent is renewed after the path so that it reflects the new points.
    current->UpdateExtent();
}

// Steps wrap around: with 3 templates, forward from index 2 gives 0 and back from 0 gives 2. Step
// 0 keeps the template and just starts a new effect. The old unplaced effect goes first, so at
// most one hangs on the pointer.
void VFXDropBrush::TemplateStep(int32_t step)
{
    if (templates_.empty() || !scene_) return;
    DropCurrent();
    const size_t count = templates_.size();
    if (step > 0) templateIndex_ = (templateIndex_ + 1) % count;
    else if (step < 0) templateIndex_ = templateIndex_ == 0 ? count - 1 : templateIndex_ - 1;
    templateIndex_ = std::min(templateIndex_, count - 1);

    auto element = std::make_unique<background::BGDropFX>(scene_);
    element->GetDrops().CopyFrom(*templates_[templateIndex_]);
    element->SetSort(layer_);
    step_ = 0;
    origin_ = GetPointerWorldPos();
    // Until the second click the destination sits 0.1 from the origin in y, so the path has some
    // length to show.
    destination_ = origin_ + math::Vec2{0.0f, 0.1f};
    frequency_ = gravity_ = 1.0f;
    element->GetDrops().SetPath(origin_, destination_, 1.0f, 1.0f);
    element->UpdateExtent();
    // The pointer must be taken before the move below empties the unique_ptr.
    current_ = element.get();
    scene_->AddElement(std::move(element));
    RefreshHelp();
}

// The layer is kept even when no effect is held, and TemplateStep gives it to the next one.
// current_ stays valid because the same object goes back in.
void VFXDropBrush::LayerStep(float delta)
{
    layer_ += delta;
    background::BGDropFX* current = GetCurrent();
    if (!current) return;
    // Out and in again: the scene files it under its new layer.
    std::unique_ptr<background::BGElement> element = scene_->RemoveElement(current);
    if (!element) return;
    element->SetSort(layer_);
    scene_->AddElement(std::move(element));
}

// p is the pointer position and world its place in the scene; the first two steps use world, the
// last uses p. Without modifier keys, p of 0.5 by 0.5 sets frequency 5 and gravity 0.5.
void VFXDropBrush::OnPointerMove(const math::Vec2& p, const math::Vec2& world)
{
    if (step_ == 0) {
        origin_ = world;
        destination_ = origin_ + math::Vec2{0.0f, 0.1f};
    } else if (step_ == 1) {
        destination_ = world;
        if (IsShiftDown()) {
            // Straight across or straight down, whichever the pointer is nearer.
            if (std::fabs(world.x - origin_.x) > std::fabs(world.y - origin_.y)) destination_.y = origin_.y;
            else destination_.x = origin_.x;
        }
    } else {
        frequency_ = p.x * (IsControlDown() ? 1.0f : 10.0f);
        gravity_ = p.y * (IsShiftDown() ? 10.0f : 1.0f);
        RefreshHelp();
    }
    UpdatePath();
}

// The path is brought up to date before the step advances. Two clicks move step_ from 0 to 2, and
// the third finishes the effect.
void VFXDropBrush::Click()
{
    UpdatePath();
    if (step_ < 2) {
        ++step_;
        RefreshHelp();
        return;
    }
    // The placed effect stays in the scene; the next one starts from the same template.
    current_ = nullptr;
    TemplateStep(0);
}

void VFXDropBrush::DeleteAt(const math::Vec2& world)
{
    if (!scene_) return;
    // The effect being placed lies under the pointer: it is kept out of the search.
    std::unique_ptr<background::BGElement> held;
    if (background::BGDropFX* current = GetCurrent()) held = scene_->RemoveElement(current);
    scene_->DeleteElementAt(world);
    // Without this the held effect would be destroyed on return. It is the same object, so
    // current_ still points at it.
    if (held) scene_->AddElement(std::move(held));
}

void VFXDropBrush::Tick(float)
{
    if (!owner_) return;
    const math::Vec2 pointer = owner_->GetPointer();
    // An unmoved pointer changes nothing, so values set by a step hold until the next movement;
    // pressing a modifier key alone has no effect.
    if (pointer.x == lastPointer_.x && pointer.y == lastPointer_.y) return;
    lastPointer_ = pointer;
    OnPointerMove(pointer, GetPointerWorldPos());
}

void VFXDropBrush::OnRelease()
{
    if (owner_ && !owner_->CanEdit()) return;
    Click();
}

// Turns the screen position into a scene position: at zoom 2, a click at 0.5 lies 0.25 from the
// camera offset. A zoom of 0 counts as 1 to avoid dividing by zero. Returns true whether or not
// something was deleted.
bool VFXDropBrush::OnRightUp(const math::Vec2& position)
{
    if (!owner_) return false;
    float zoom = owner_->GetZoom();
    if (zoom == 0.0f) zoom = 1.0f;
    DeleteAt(owner_->GetCameraOffset() + position / zoom);
    return true;
}

bool VFXDropBrush::OnKey(const input::KeyState& key)
{
    switch (key.code) {
    case input::vk::Up: LayerStep(1.0f); return true;
    case input::vk::Down: LayerStep(-1.0f); return true;
    case input::vk::PageUp: LayerStep(10.0f); return true;
    case input::vk::PageDown: LayerStep(-10.0f); return true;
    default: return false;
    }
}

// Only the sign counts. Zero is ignored here, since TemplateStep(0) would throw away the effect in
// progress and start again.
void VFXDropBrush::Rotate(float step)
{
    if (step > 0.0f) TemplateStep(1);
    else if (step < 0.0f) TemplateStep(-1);
}

void VFXDropBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (background::BGDropFX* current = GetCurrent()) current->DrawEditor(cameraOffset, zoom);
}

void VFXDropBrush::DrawHelp()
{
    EditorBrush::DrawHelp();
    FontManager& fonts = FontManager::GetInstance();
    fonts.Printf({0.02f, 0.675f},
                 "Layer : %.1f. [Up/Down for single steps, PgUp/PgDown for steps of 10]. >0 is above the game board, ",
                 static_cast<double>(layer_));
    // Tracks the last line used: the values print at 0.725 below a name, or move up to 0.7 when
    // the effect has none.
    float y = 0.675f;
    background::BGDropFX* current = GetCurrent();
    if (current && !current->GetDrops().GetName().empty()) {
        y = 0.7f;
        fonts.Printf({0.02f, y}, "Name : %s", current->GetDrops().GetName().c_str());
    }
    if (step_ == 2) {
        fonts.Printf({0.02f, y + 0.025f}, "Frequency: %5.2f\nGravity: %5.2f", static_cast<double>(frequency_),
                     static_cast<double>(gravity_));
    }
}

} // namespace editor
