/*
 * Turns pointer movement, clicks and held keys into changes to the particle group selected in the
 * current editor. The group is looked up again at each use, so a brush has no effect on it once
 * the editor, system or selection is gone. Node brushes share one path: Tick calls Update, which
 * moves the current node, gives later nodes a neutral value and calls Apply to write the group,
 * while releases move on to the next node. The colour brush keeps a ramp of its own and copies it
 * into the group.
 */
#include "editor/part_editor_brushes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/editor_main.h"
#include "editor/part_editor.h"
#include "editor/ui_selection.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "scene/part2d/part2d_forces.h"
#include "text/font_manager.h"

namespace part2d {

namespace {

constexpr num::ColorARGB kNodeRed = 0xFFFF0000u;

// The camera offset is taken off before scaling: world 0.75 with offset 0.25 and zoom 2 lands at
// 1.0.
math::Vec2 ToScreen(const math::Vec2& world, const math::Vec2& offset, float zoom)
{
    return (world - offset) * zoom;
}

math::Vec2 Abs(const math::Vec2& v)
{
    return {std::fabs(v.x), std::fabs(v.y)};
}

// Reads the present state of the key rather than an event, so it stays true on each frame the key
// is held.
bool KeyHeld(int32_t code)
{
    return input::Keyboard::GetInstance().IsKeyDown(static_cast<uint32_t>(code));
}

} // namespace

// ---- Groups -------------------------------------------------------------------------------

GroupBrush::GroupBrush(editor::EditorMain* owner) : EditorBrush(owner)
{
    helpText_ = "[LMB]:\tSelect group \n[RMB]: Delete group \n[CTRL+LMB]: Create new group\n[ALT+LMB]: Resize "
                "group\n[SHIFT+MOVE]: Move Group\n[UP/DOWN]: Increase/Decrease the number of particle\n";
}

void GroupBrush::OnRelease()
{
    PartEditor* editor = PartEditor::GetCurrent();
    Part2D* system = editor ? editor->GetSystem() : nullptr;
    if (!system) return;
    const math::Vec2 pointer = GetPointerWorldPos();
    Part2DGroup* group = nullptr;
    if (input::IsCtrlDown()) {
        group = system->CreateGroup();
        // Offsets are relative to the system, so this puts the new group's centre under the
        // pointer.
        group->offset = pointer - system->position;
        group->Reset(100, PartEditor::kDefaultImage);
    } else {
        group = editor->GroupAt(pointer);
        // A click on empty space keeps the current selection.
        if (!group) return;
    }
    editor->SetSelected(group);
    // Tick counts on from this value, so it is reloaded for each selection. Otherwise the next
    // arrow key would give this group the previous one's count.
    count_ = static_cast<float>(group->GetRequestedCapacity());
}

// Returns true only when a group was under the pointer and has been deleted.
bool GroupBrush::OnRightUp(const math::Vec2&)
{
    PartEditor* editor = PartEditor::GetCurrent();
    if (!editor) return false;
    Part2DGroup* group = editor->GroupAt(GetPointerWorldPos());
    if (!group) return false;
    editor->DeleteGroup(group);
    return true;
}

void GroupBrush::Tick(float dt)
{
    PartEditor* editor = PartEditor::GetCurrent();
    Part2DGroup* group = editor ? editor->GetSelected() : nullptr;
    Part2D* system = editor ? editor->GetSystem() : nullptr;
    if (!group || !system) return;
    const math::Vec2 pointer = GetPointerWorldPos();
    // Shift wins when both keys are held, so a group is never moved and resized in the same tick.
    if (input::IsShiftDown()) {
        group->offset = pointer - system->position;
    } else if (input::IsAltDown()) {
        // The half-extent keeps its sign: a centre at 0.5 and a pointer at 0.3 store -0.2, and
        // HandleContains takes the absolute value.
        group->fuzzyBirth = pointer - editor->GroupCentre(*group);
    }
    float step = 0.0f;
    if (KeyHeld(input::vk::Up)) step = kCountPerSecond * dt;
    else if (KeyHeld(input::vk::Down)) step = -kCountPerSecond * dt;
    else return;
    count_ = std::clamp(count_ + step, kMinCount, kMaxCount);
    // The capacity drops the fraction but count_ keeps it: 100.6 sets 100 and the next step starts
    // from 100.6. Steps smaller than one particle would otherwise be lost on every frame.
    group->SetCapacity(static_cast<int32_t>(count_));
}

// ---- Picture ------------------------------------------------------------------------------

SpriteSelectBrush::SpriteSelectBrush(editor::EditorMain* owner) : EditorBrush(owner)
{
    if (editor::UISpriteSet* panel = owner->OpenSpriteSelect(this, "Sprites")) panel->BuildSprite(kSpriteList, true);
}

// The picture goes to the group selected at the time of the pick, not the one selected when the
// panel opened.
void SpriteSelectBrush::OnPicked(const std::string& name)
{
    PartEditor* editor = PartEditor::GetCurrent();
    Part2DGroup* group = editor ? editor->GetSelected() : nullptr;
    if (group) group->SetImage(name);
}

// ---- Node brushes -------------------------------------------------------------------------

Force2Brush::Force2Brush(editor::EditorMain* owner, int32_t nodes)
    : EditorBrush(owner), count_(nodes), nodes_(static_cast<size_t>(nodes) + 1, math::Vec2(0.0f, 0.0f))
{
}

PartEditor* Force2Brush::Editor() const
{
    return PartEditor::GetCurrent();
}

// A non-null result also proves that there is an editor, which is why Centre can use Editor()
// without another check.
Part2DGroup* Force2Brush::Group() const
{
    PartEditor* editor = Editor();
    return editor && editor->GetSystem() ? editor->GetSelected() : nullptr;
}

math::Vec2 Force2Brush::Centre() const
{
    Part2DGroup* group = Group();
    return group ? Editor()->GroupCentre(*group) : math::Vec2(0.0f, 0.0f);
}

void Force2Brush::Tick(float)
{
    // Once all nodes are placed the pointer no longer changes the group, which keeps the values
    // applied last.
    if (done_ || !Group()) return;
    Update();
}

void Force2Brush::Update()
{
    // The vector has one element more than count_, so the index stays valid even when current_ has
    // reached count_.
    nodes_[static_cast<size_t>(current_)] = GetPointerWorldPos();
    const math::Vec2 centre = Centre();
    // A node at the centre stands for a zero vector, so nodes not yet placed add no length or
    // force.
    for (size_t i = static_cast<size_t>(current_) + 1; i < nodes_.size(); ++i) nodes_[i] = centre;
    Apply();
}

void Force2Brush::OnRelease()
{
    // With two nodes the first release moves on to node 1, and the second reaches 2 and finishes
    // the brush.
    current_ = std::min(current_ + 1, count_);
    if (current_ >= count_) done_ = true;
}

bool Force2Brush::OnRightUp(const math::Vec2&)
{
    // The previous node follows the pointer again. At node 0 there is nothing to step back to.
    if (current_ > 0) --current_;
    return false;
}

void Force2Brush::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (!Group()) return;
    const math::Vec2 centre = ToScreen(Centre(), cameraOffset, zoom);
    for (int32_t i = 0; i < count_; ++i) {
        const math::Vec2 node = ToScreen(nodes_[static_cast<size_t>(i)], cameraOffset, zoom);
        dd::Manager::GetInstance().AddLine2D(centre, node, kNodeRed);
        const std::string label = NodeLabel(i);
        // The label sits halfway along the line; an empty one is not drawn.
        if (!label.empty()) FontManager::GetInstance().Printf((centre + node) * 0.5f, "%s", label.c_str());
    }
}

// The index runs down the left column, then the right: 0 is (0.25, 0.25), 1 is (0.25, 0.75), 2 is
// (0.75, 0.25) and 3 is (0.75, 0.75).
math::Vec2 Box2Brush::NodeAnchor(int32_t index)
{
    return {0.25f + 0.5f * static_cast<float>(index / 2), 0.25f + 0.5f * static_cast<float>(index % 2)};
}

void Box2Brush::Update()
{
    // Sizes are measured on the screen, where the anchors are.
    nodes_[static_cast<size_t>(current_)] = Abs(owner_->GetPointer() - NodeAnchor(current_));
    // Nodes hold sizes here, not positions, so the neutral value is zero instead of the group's
    // centre.
    for (size_t i = static_cast<size_t>(current_) + 1; i < nodes_.size(); ++i) nodes_[i] = {0.0f, 0.0f};
    Apply();
}

void Box2Brush::Render(const math::Vec2&, float)
{
    if (!Group()) return;
    for (int32_t i = 0; i < count_; ++i) {
        const math::Vec2 anchor = NodeAnchor(i);
        // The stored size is the full width of the box. A pointer 0.1 right of the anchor at 0.25
        // gives a box from 0.2 to 0.3.
        const math::Vec2 half = nodes_[static_cast<size_t>(i)] * 0.5f;
        dd::Manager::GetInstance().AddBox2D(anchor - half, anchor + half, kNodeRed);
        const std::string label = NodeLabel(i);
        if (!label.empty()) FontManager::GetInstance().Printf(anchor, "%s", label.c_str());
    }
}

InitialForceBrush::InitialForceBrush(editor::EditorMain* owner) : Force2Brush(owner, 2)
{
    helpText_ = "[LMB]:\tDefine min/max nodes \n[RMB]: Clear last node nodes ";
}

void InitialForceBrush::Apply()
{
    Part2DGroup* group = Group();
    if (!group) return;
    const math::Vec2 centre = Centre();
    const math::Vec2& a = nodes_[0];
    const math::Vec2& b = nodes_[1];
    // Sorting each axis on its own makes the order of the clicks irrelevant: nodes (0.7, 0.4) and
    // (0.6, 0.9) give low (0.6, 0.4) and high (0.7, 0.9).
    const math::Vec2 low{std::min(a.x, b.x), std::min(a.y, b.y)};
    const math::Vec2 high{std::max(a.x, b.x), std::max(a.y, b.y)};
    // The force is three times the distance from the centre: with the centre at 0.5, a low x of
    // 0.6 becomes 0.3.
    group->SetInitialForce((low - centre) * 3.0f, (high - centre) * 3.0f, 0.0f);
}

ParticleSizeBrush::ParticleSizeBrush(editor::EditorMain* owner) : Box2Brush(owner, 4)
{
    helpText_ = "[LMB]:\tDefine Size \n[RMB]: Clear any set nodes ";
}

std::string ParticleSizeBrush::NodeLabel(int32_t index)
{
    static const char* const kLabels[] = {"Min From", "Max From", "Min To", "Max To"};
    return index >= 0 && index < 4 ? kLabels[index] : "";
}

void ParticleSizeBrush::Apply()
{
    // The arguments follow the order of the labels, the two "From" sizes before the two "To"
    // sizes.
    if (Part2DGroup* group = Group()) group->SetSizeRange(nodes_[0], nodes_[1], nodes_[2], nodes_[3]);
}

GravityBrush::GravityBrush(editor::EditorMain* owner) : Force2Brush(owner, 1)
{
    helpText_ = "[LMB] set gravity direction and magnitude";
}

void GravityBrush::Apply()
{
    Part2DGroup* group = Group();
    if (!group) return;
    P2DForceLinear* linear = nullptr;
    // Apply runs on every tick while the node moves, so an existing linear force is reused.
    // Creating one each time would pile up forces in the group. The type code is checked before
    // the cast because the list holds base pointers.
    for (const auto& force : group->GetForces()) {
        if (force && force->typeCode == P2DForce::TYPE_LINEAR) {
            linear = static_cast<P2DForceLinear*>(force.get());
            break;
        }
    }
    if (!linear) linear = static_cast<P2DForceLinear*>(group->CreateForce("linear"));
    if (linear) linear->force = (nodes_[0] - Centre()) * 3.0f;
}

LifespanBrush::LifespanBrush(editor::EditorMain* owner) : Force2Brush(owner, 2)
{
    helpText_ = "[LMB]:\tDefine min/max nodes \n[RMB]: Clear last node nodes ";
}

std::string LifespanBrush::NodeLabel(int32_t index)
{
    // The text shows the group's stored lifespan, not the node positions, so it needs a group and
    // one of the two indices.
    Part2DGroup* group = Group();
    if (!group || index < 0 || index > 1) return std::string();
    char text[64];
    std::snprintf(text, sizeof(text), index == 0 ? "Min life range %1.2f" : "Max life range %1.2f",
                  static_cast<double>(index == 0 ? group->lifespan.x : group->lifespan.y));
    return text;
}

void LifespanBrush::Apply()
{
    Part2DGroup* group = Group();
    if (!group) return;
    const math::Vec2 centre = Centre();
    // Only the distance from the centre counts, not the direction. While the first node is being
    // placed the second lies at the centre, so the maximum is 0 until the first release.
    group->lifespan = {(nodes_[0] - centre).Length() * kSecondsPerUnit, (nodes_[1] - centre).Length() * kSecondsPerUnit};
}

StretchPartBrush::StretchPartBrush(editor::EditorMain* owner) : Force2Brush(owner, 1)
{
    helpText_ = "[LMB] Set speed-stretching\n[RMB] Clear speed-stretch";
}

void StretchPartBrush::Apply()
{
    if (Part2DGroup* group = Group()) group->stretchSpeed = (nodes_[0] - Centre()).Length() * kStretchPerUnit;
}

bool StretchPartBrush::OnRightUp(const math::Vec2&)
{
    // Clears the value instead of stepping back a node. Setting done_ then stops Tick, which would
    // otherwise write the pointer's distance again.
    if (Part2DGroup* group = Group()) group->stretchSpeed = 0.0f;
    done_ = true;
    return false;
}

// ---- Colour ramp --------------------------------------------------------------------------

namespace {

constexpr float kRampWidthPixels = 200.0f;
constexpr float kRampHeightPixels = 20.0f;
constexpr float kRampAbovePixels = 30.0f;

} // namespace

ColorRampBrush::ColorRampBrush(editor::EditorMain* owner) : ColorPickerBrush(owner)
{
    helpText_ = "[LMB] Click on the wheel to select colors\n[LMB] Click on the current color to add it to the "
                "ramp\n[RMB] Remove the last color added to the ramp\n";
    swatch_.SetImage("framework/color_current.png");
    if (Part2DGroup* group = Group()) {
        // Starting from a copy of the group's colours lets new picks extend the existing ramp and
        // lets a right click remove older colours too.
        ramp_ = group->colors;
        WriteRamp();
    }
}

Part2DGroup* ColorRampBrush::Group() const
{
    PartEditor* editor = PartEditor::GetCurrent();
    return editor && editor->GetSystem() ? editor->GetSelected() : nullptr;
}

// Replaces the group's whole colour list with the brush's ramp, so ramp_ has to be changed before
// the call.
void ColorRampBrush::WriteRamp()
{
    Part2DGroup* group = Group();
    if (!group) return;
    group->colors.clear();
    for (const math::Vec4& colour : ramp_) group->colors.push_back(colour);
    // Also for an empty ramp, so the drawn colours never outlive the list.
    group->RebuildColorRamp();
}

// Previews a colour by overwriting the last entry in both lists without changing their length:
// red, green becomes red, blue.
void ColorRampBrush::OnColorChanged(float r, float g, float b, float a)
{
    Part2DGroup* group = Group();
    if (!group) return;
    const math::Vec4 colour{r, g, b, a};
    // Calling back() on an empty vector is undefined, so a white entry is added first and
    // overwritten at once.
    if (ramp_.empty()) ramp_.push_back({1.0f, 1.0f, 1.0f, 1.0f});
    ramp_.back() = colour;
    if (group->colors.empty()) group->colors.push_back({1.0f, 1.0f, 1.0f, 1.0f});
    group->colors.back() = colour;
    group->RebuildColorRamp();
}

void ColorRampBrush::OnColorPicked(float r, float g, float b, float a)
{
    if (!Group()) return;
    // Appends the colour, and later changes then edit this new last entry: picking blue on red,
    // blue gives red, blue, blue, and only the third follows the wheel.
    ramp_.push_back({r, g, b, a});
    WriteRamp();
}

bool ColorRampBrush::OnRightUp(const math::Vec2&)
{
    if (!ramp_.empty()) ramp_.pop_back();
    // Written even when the ramp is empty, so removing the last colour also clears the group's
    // list.
    WriteRamp();
    return false;
}

void ColorRampBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    ColorPickerBrush::Render(cameraOffset, zoom);
    const float pixelX = gfx::GetInvScreenWidth();
    const float pixelY = gfx::GetInvScreenHeight();
    // At least one cell avoids a division by zero and leaves a white bar for an empty ramp.
    const size_t cells = std::max<size_t>(ramp_.size(), 1);
    // The bar keeps its full width and the colours share it: four colours get 50 pixels each.
    const float cellWidth = kRampWidthPixels * pixelX / static_cast<float>(cells);
    const float top = panelPos_.y - kRampAbovePixels * pixelY;
    for (size_t i = 0; i < cells; ++i) {
        const math::Vec4 c = ramp_.empty() ? math::Vec4(1.0f, 1.0f, 1.0f, 1.0f) : ramp_[i];
        swatch_.position = {panelPos_.x + cellWidth * static_cast<float>(i), top};
        swatch_.size = {cellWidth, kRampHeightPixels * pixelY};
        swatch_.colour = num::MakeColorARGB(c.x, c.y, c.z, c.w);
        swatch_.Render();
    }
}

} // namespace part2d
