/*
 * Turns pointer, wheel and key input in the background editor into changes to the scene. An
 * element brush keeps one element in the scene under the pointer: the scene owns it, and the brush
 * holds a plain pointer that must be cleared or replaced whenever the element leaves its hands.
 * The base class runs the cycle of making, following, dragging a motion, placing and making the
 * next, while the derived brushes supply the element, the list, the help text and the meaning of
 * the modifier keys. The tile brush stands apart and works on the scene's tile grid, or on its
 * single background image when there is no grid.
 */
#include "editor/bg_brushes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random.h"
#include "editor/editor_keys.h"
#include "editor/ui_selection.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "scene/background/bg_elements.h"
#include "scene/bones/biped_instance.h"
#include "scene/bones/vanim_cache.h"
#include "text/font_manager.h"

namespace background {

namespace {

constexpr num::ColorARGB kBrushWhite = 0xFFFFFFFFu;
constexpr num::ColorARGB kBrushMagenta = 0xFFFF00FFu;

// Counts on the letter key codes being consecutive and on an upper-case c: 'M' gives LetterA + 12.
constexpr int32_t BrushLetter(char c)
{
    return input::vk::LetterA + (c - 'A');
}

// Into 0..360 (360 itself wraps to 0).
float BrushWrapDegrees(float degrees)
{
    // fmod keeps the sign of its input, so -90 stays -90 here and the next line makes it 270; 450
    // becomes 90.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    return wrapped;
}

// Indexed by the brush's decal kind, as is kDecalElementKinds below. The two tables must keep the
// same order, or the help line would name another kind than the one made.
const char* const kDecalKindNames[DecalBrush::kKindCount] = {"Plain", "transient", "Rotating", "Bobbing", "UV", "GLOW"};
const int32_t kDecalElementKinds[DecalBrush::kKindCount] = {BGElement::kDecal,    BGElement::kPanDecal,
                                                            BGElement::kRotDecal, BGElement::kBobDecal,
                                                            BGElement::kUVDecal,  BGElement::kGlowDecal};

std::string BrushAdditiveHelp(bool additive)
{
    return additive ? "[SHIFT] Toggle Non-Additive" : "[SHIFT] Toggle Additive";
}

} // namespace

// ---- Element brush ------------------------------------------------------------------------------

ElementBrush::ElementBrush(BGEditor* owner) : EditorBrush(owner), scene_(owner->GetScene())
{
    // With jitter on, the brush starts on a random layer from 1 up to just under 2, so elements of
    // different brushes seldom share exactly the same layer. 25000 steps, for example, give 1.25.
    if (scene_.GetLayerJitter()) {
        const int32_t steps = (num::Rand15() * 32768 + num::Rand15()) % 100000;
        layer_ = 1.0f + static_cast<float>(steps) * 0.00001f;
    }
}

ElementBrush::~ElementBrush()
{
    // Ending the brush (Space, another brush, F9 before it saves) must not cost the scene an
    // element that was placed before the brush took it over.
    LetGo();
}

// Kept out of the constructor because both calls end in virtual methods of the derived brush,
// which a base constructor cannot reach.
void ElementBrush::Start()
{
    CreateElement(std::string());
    OpenList();
}

// The owning pointer that RemoveElement returns is discarded, and that deletes the element. taken_
// is cleared even when nothing is held, so callers that need it must read it first.
void ElementBrush::DropElement()
{
    taken_ = false;
    if (!element_) return;
    scene_.RemoveElement(element_);
    element_ = nullptr;
}

// Only position and motion are put back for an element taken over; a layer, rotation or size
// changed while it was held stays changed. Neither this nor DropElement is virtual, so the
// destructor can use them.
void ElementBrush::LetGo()
{
    if (!taken_ || !element_) {
        DropElement();
        return;
    }
    element_->SetPosition(takenPosition_);
    element_->SetDirection(takenMotion_);
    element_ = nullptr;
    taken_ = false;
}

// The plain pointer is read before the move, since the unique_ptr is empty afterwards. The old
// element is dropped first, so the brush never holds two.
void ElementBrush::SetElement(std::unique_ptr<BGElement> element)
{
    DropElement();
    element_ = element.get();
    scene_.AddElement(std::move(element));
}

// Takes the element out and adds it again, so that the scene files it by its present position and
// layer. The object itself is the same throughout, which keeps element_ valid.
void ElementBrush::Refile()
{
    if (!element_) return;
    std::unique_ptr<BGElement> element = scene_.RemoveElement(element_);
    if (!element) {
        // The scene lost it (a load emptied it): nothing is held any more.
        element_ = nullptr;
        return;
    }
    scene_.AddElement(std::move(element));
}

// The element must be in the scene before UpdateElement, which refiles it, and before RebuildHelp,
// which in the particle brush reads the held element. If MakeElement gives nothing, the element
// held so far stays.
void ElementBrush::CreateElement(const std::string& name)
{
    std::unique_ptr<BGElement> element = MakeElement();
    if (!element) return;
    element->SetResource(name);
    element->SetPosition(GetPointerWorldPos());
    element->SetRotation(rotation_);
    element->SetSort(layer_);
    SetElement(std::move(element));
    UpdateElement(lastPosition_);
    RebuildHelp();
}

// The position passed in is only remembered; the element is placed from the pointer's world
// position.
void ElementBrush::UpdateElement(const math::Vec2& position)
{
    if (element_) {
        if (!motionDrag_) {
            const math::Vec2 world = GetPointerWorldPos();
            // With snap on, the element's position is the pointer itself; otherwise the element is
            // centred on it. A size of 2 by 1 with the pointer at (10, 5) gives the position (9,
            // 4.5).
            element_->SetPosition(owner_->GetSnap() ? world : world - element_->GetSize() * 0.5f);
        } else if (MotionIsLive()) {
            element_->SetDirection(motion_);
        }
        Refile();
    }
    lastPosition_ = position;
}

void ElementBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    FontManager& fonts = FontManager::GetInstance();
    if (owner_->IsHelpShown()) {
        fonts.Printf({0.02f, 0.675f},
                     "Layer : %.1f. [Up/Down for single steps, +ALT for steps of 10]. >0 is above the game board, ",
                     static_cast<double>(layer_));
        fonts.Printf({0.02f, 0.7f},
                     "Rotation : %.1f. [Left/Right to rotation 90 degrees. Mousewheel to rotate single degrees",
                     static_cast<double>(rotation_));
        fonts.Printf({0.02f, 0.725f}, "Alpha : %.3f. [Ins/Del]", static_cast<double>(intensity_));
    }
    if (!element_) return;
    const math::Vec2& pointer = owner_->GetPointer();
    if (motionDrag_) {
        dd::Manager::GetInstance().AddLine2D(motionStart_, pointer, kBrushWhite);
        // The motion is measured here, while drawing, from the point of the first click to the
        // pointer. OnRelease then applies the value from the last frame drawn.
        motion_ = pointer - motionStart_;
        if (MotionIsLive()) element_->SetDirection(motion_);
        if (owner_->IsHelpShown()) fonts.Printf({0.04f, 0.75f}, "%s", "[Enter] to turn off motion");
    } else {
        element_->SetPosition(GetPointerWorldPos());
    }
    if (owner_->CanEdit()) element_->Render(cameraOffset, zoom);
}

// Placing takes one or two releases. The first fixes the position and starts the motion drag;
// kinds that need a motion stop there and are placed by the second. Other kinds fall through and
// are placed at once. Alt picks an element instead, but not in the middle of a drag.
void ElementBrush::OnRelease()
{
    if (editor::IsAltDown() && !motionDrag_) {
        PickElement();
        return;
    }
    if (!element_) return;
    if (!motionDrag_) {
        element_->SetPosition(GetPointerWorldPos());
        motionStart_ = owner_->GetPointer();
        motionDrag_ = true;
        if (NeedsMotion()) return;
    }
    // The element stays where it is, moving by the dragged motion; the next one is made.
    element_->SetDirection(motion_);
    // Cleared before the next element is made, because the decal brush copies motion_ into every
    // new decal.
    motion_ = {0.0f, 0.0f};
    // Forgetting the pointer without removing the element is what leaves it in the scene. It has
    // to happen before CreateElement, which drops whatever is still held.
    element_ = nullptr;
    taken_ = false;
    CreateElement(name_);
    motionDrag_ = false;
}

// Takes over the first fitting element in the order the scene returns them. The held element lies
// under the pointer too and is skipped.
void ElementBrush::PickElement()
{
    std::vector<BGElement*> under;
    scene_.PickElements(GetPointerWorldPos(), under, false);
    for (BGElement* candidate : under) {
        // Skipping the held element also keeps the candidate valid after LetGo, which may delete
        // the held one. The loop returns after a take-over and so does not touch the list again.
        if (candidate == element_ || !TakesKind(*candidate)) continue;
        // Only an unplaced element goes; one taken over before returns to its place.
        LetGo();
        element_ = candidate;
        taken_ = true;
        takenPosition_ = candidate->GetPosition();
        takenMotion_ = candidate->GetDirection();
        // Elements made after this one is placed use the same resource name.
        name_ = candidate->GetResourceName();
        // Comes after element_ is set, since the decal brush reads its kind from there.
        SyncFromElement();
        return;
    }
}

// Cancels a motion drag, so the held element follows the pointer again, and deletes at most one
// other element under the pointer. Any pickable kind goes, not just the kind this brush makes.
// True only if one was deleted.
bool ElementBrush::OnRightUp(const math::Vec2&)
{
    if (!element_) return false;
    motionDrag_ = false;
    std::vector<BGElement*> under;
    scene_.PickElements(GetPointerWorldPos(), under, false);
    for (BGElement* candidate : under) {
        if (candidate == element_ || !candidate->IsPickable()) continue;
        scene_.RemoveElement(candidate);
        return true;
    }
    return false;
}

// Up and Down move the layer without a limit: from layer 1, Alt+Down gives -9. The held element is
// refiled because its sort value has changed.
bool ElementBrush::OnKey(const input::KeyState& key)
{
    if (key.code != input::vk::Up && key.code != input::vk::Down) return false;
    const float step = editor::IsAltDown() ? 10.0f : 1.0f;
    layer_ += key.code == input::vk::Up ? step : -step;
    if (element_) {
        element_->SetSort(layer_);
        Refile();
    }
    return true;
}

// The sum is rounded first and wrapped afterwards: 37 + 90 = 127 becomes 90, and 270 + 90 = 360
// becomes 0.
void ElementBrush::Rotate(float step)
{
    // To the nearest quarter turn, halves upward.
    rotation_ = BrushWrapDegrees(std::floor((rotation_ + step) / 90.0f + 0.5f) * 90.0f);
    if (element_) {
        element_->SetRotation(rotation_);
        UpdateElement(lastPosition_);
    }
}

void ElementBrush::NudgeX(float step)
{
    // Held arrow keys send steps of 1: only the wheel (5 a notch) turns by single degrees.
    if (std::fabs(step) < 2.0f) return;
    // Only the sign of the step counts, so a larger step still turns by one degree. 359 goes up to
    // 0, and 0 goes down to 359.
    rotation_ = BrushWrapDegrees(rotation_ + (step < 0.0f ? -1.0f : 1.0f));
    if (element_) element_->SetRotation(rotation_);
}

// Changes the brush's value only. Brushes whose elements have an alpha override this and copy
// intensity_ to the held element.
void ElementBrush::AdjustIntensity(float delta)
{
    EditorBrush::AdjustIntensity(delta);
}

void ElementBrush::OnPicked(const std::string& name)
{
    // Remembered as well as used, since OnRelease makes each following element from name_.
    name_ = name;
    CreateElement(name);
}

// ---- Decals -------------------------------------------------------------------------------------

int32_t DecalBrush::ElementKindOf(int32_t decalKind)
{
    // A kind out of range counts as a plain decal, so the table is never read outside its bounds.
    return decalKind >= 0 && decalKind < kKindCount ? kDecalElementKinds[decalKind] : BGElement::kDecal;
}

int32_t DecalBrush::DecalKindOf(int32_t elementKind)
{
    for (int32_t i = 0; i < kKindCount; ++i) {
        if (kDecalElementKinds[i] == elementKind) return i;
    }
    return -1;
}

// Everything made here must derive from BGDecal, because CreateElement casts the result without a
// check. A kind added to the tables also needs a case here, or it comes out as a plain decal.
std::unique_ptr<BGElement> DecalBrush::MakeElement()
{
    switch (ElementKindOf(decalKind_)) {
    case BGElement::kPanDecal: return std::make_unique<BGPanDecal>(&scene_);
    case BGElement::kRotDecal: return std::make_unique<BGRotDecal>(&scene_);
    case BGElement::kBobDecal: return std::make_unique<BGBobDecal>(&scene_);
    case BGElement::kUVDecal: return std::make_unique<BGUVDecal>(&scene_);
    case BGElement::kGlowDecal: return std::make_unique<BGGlowDecal>(&scene_);
    default: return std::make_unique<BGDecal>(&scene_);
    }
}

bool DecalBrush::TakesKind(const BGElement& element) const
{
    // Alt-click takes only decals of the kind the brush is set to; for another kind, Ctrl has to
    // select it first.
    return element.GetKind() == ElementKindOf(decalKind_);
}

void DecalBrush::CreateElement(const std::string& name)
{
    // A decal taken over from the scene and re-made as another kind is still that decal: it
    // goes back to its place, not away, when the brush ends without placing it.
    const bool taken = taken_ && element_;
    DropElement();
    // Ends any drag, so that UpdateElement below moves the new decal to the pointer instead of
    // leaving it in place.
    motionDrag_ = false;
    std::unique_ptr<BGElement> element = MakeElement();
    element->SetResource(name);
    element->SetPosition(GetPointerWorldPos());
    element->SetDirection(motion_);
    element->SetRotation(rotation_);
    element->SetSort(layer_);
    // A new decal wears what the help line says the brush holds; a plain one would make the
    // next Shift toggle the brush without changing what is seen.
    static_cast<BGDecal&>(*element).SetAdditive(additive_);
    static_cast<BGDecal&>(*element).SetAlpha(intensity_);
    SetElement(std::move(element));
    // Set again only now, because both the drop above and the one inside SetElement clear it.
    // takenPosition_ and takenMotion_ are untouched, so LetGo still knows the old place.
    taken_ = taken;
    UpdateElement(lastPosition_);
    RebuildHelp();
}

// Kind 1, the pan decal, does not receive the motion while it is being dragged; OnRelease sets it
// when the decal is placed.
bool DecalBrush::MotionIsLive()
{
    return decalKind_ != 1;
}

// Kinds 1 to 4 (pan, rotating, bobbing, UV) take a second release for their motion. Plain (0) and
// glow (5) are placed by the first.
bool DecalBrush::NeedsMotion()
{
    return decalKind_ >= 1 && decalKind_ <= 4;
}

void DecalBrush::SyncFromElement()
{
    if (element_) {
        const int32_t kind = DecalKindOf(element_->GetKind());
        // An element that is no decal kind gives -1 and leaves the brush's kind as it was, which
        // keeps decalKind_ a valid index for the help text.
        if (kind >= 0) decalKind_ = kind;
    }
    RebuildHelp();
}

void DecalBrush::RebuildHelp()
{
    helpText_ = std::string("Decal Type [CTRL]: ") + kDecalKindNames[decalKind_] + "\n" + BrushAdditiveHelp(additive_);
}

void DecalBrush::OnShiftDrag(const math::Vec2& movement)
{
    // Grows by twice the movement, where the particle and soft body brushes add the movement
    // itself.
    if (element_) element_->SetSize(element_->GetSize() + movement * 2.0f);
}

void DecalBrush::OnShiftKey()
{
    additive_ = !additive_;
    // The cast gives null when nothing is held. The brush's own flag has changed all the same and
    // applies to the next decal.
    if (auto* decal = dynamic_cast<BGDecal*>(element_)) decal->SetAdditive(additive_);
    RebuildHelp();
}

void DecalBrush::OnCtrlKey()
{
    // After the last kind comes the first: (5 + 1) % 6 is 0.
    decalKind_ = (decalKind_ + 1) % kKindCount;
    // The same picture again as the next kind, keeping its motion.
    const math::Vec2 motion = element_ ? element_->GetDirection() : motion_;
    // CreateElement deletes the old decal and reads motion_, so the decal's motion is copied out
    // first, lent to motion_ for the call and then replaced by the brush's own value.
    const math::Vec2 kept = motion_;
    motion_ = motion;
    CreateElement(name_);
    motion_ = kept;
}

void DecalBrush::AdjustIntensity(float delta)
{
    ElementBrush::AdjustIntensity(delta);
    // New decals get the same alpha, since CreateElement reads intensity_.
    if (element_) element_->SetAlpha(intensity_);
}

void DecalBrush::OpenList()
{
    editor::UISpriteSet* list = owner_->OpenSpriteSelect(this, "Decals");
    if (!list) return;
    list->BuildSprite("decals/sprites2.lua", true);
    list->BuildSprite("decals/sprites.lua", false);
}

// ---- Particle systems ---------------------------------------------------------------------------

std::unique_ptr<BGElement> PartBrush::MakeElement()
{
    return std::make_unique<BGPartSys>(&scene_);
}

bool PartBrush::TakesKind(const BGElement& element) const
{
    return element.GetKind() == BGElement::kPartSys;
}

void PartBrush::OpenList()
{
    if (editor::TextSelect* list = owner_->OpenTextSelect(this, "Particles")) {
        list->SetItemsFromFolder("effects/*.p2d", false, true);
    }
}

// Shows 0.000 while no particle system is held.
void PartBrush::RebuildHelp()
{
    const auto* system = dynamic_cast<const BGPartSys*>(element_);
    const float start = system ? system->GetStartTime() : 0.0f;
    helpText_ = num::FormatString("[insert & delete] Adjust start particle generation: %.3f", static_cast<double>(start));
}

void PartBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    ElementBrush::Render(cameraOffset, zoom);
    if (!element_) return;
    // World to screen: the camera offset comes off before the zoom is applied, so position 12 with
    // the camera at 10 and zoom 2 lands at 4. The line runs across the element's box from corner
    // to corner.
    const math::Vec2 from = (element_->GetPosition() - cameraOffset) * zoom;
    dd::Manager::GetInstance().AddLine2D(from, from + element_->GetSize() * zoom, kBrushMagenta);
}

void PartBrush::OnShiftDrag(const math::Vec2& movement)
{
    if (element_) element_->SetSize(element_->GetSize() + movement);
}

// Replaces the base behaviour: the keys move the system's start time and leave intensity_ alone. A
// delta of 0.01 moves it by 1. The help is rebuilt because it shows the value.
void PartBrush::AdjustIntensity(float delta)
{
    auto* system = dynamic_cast<BGPartSys*>(element_);
    if (!system) return;
    system->SetStartTime(system->GetStartTime() + 100.0f * delta);
    RebuildHelp();
}

// ---- Soft bodies --------------------------------------------------------------------------------

std::unique_ptr<BGElement> SoftbodyBrush::MakeElement()
{
    auto body = std::make_unique<BGSoftbody>(&scene_);
    // As with decals: the new body matches the brush's additive state its help line shows.
    body->SetAdditive(additive_);
    return body;
}

bool SoftbodyBrush::TakesKind(const BGElement& element) const
{
    return element.GetKind() == BGElement::kSoftbody;
}

void SoftbodyBrush::OpenList()
{
    if (editor::TextSelect* list = owner_->OpenTextSelect(this, "Softbody")) {
        list->SetItemsFromFolder("effects/*.sbd", false, true);
    }
}

void SoftbodyBrush::RebuildHelp()
{
    helpText_ = BrushAdditiveHelp(additive_);
}

void SoftbodyBrush::OnShiftDrag(const math::Vec2& movement)
{
    if (element_) element_->SetSize(element_->GetSize() + movement);
}

// The flag belongs to the brush and is given to the held body here and to each later one in
// MakeElement.
void SoftbodyBrush::OnShiftKey()
{
    additive_ = !additive_;
    if (auto* body = dynamic_cast<BGSoftbody*>(element_)) body->SetAdditive(additive_);
    RebuildHelp();
}

void SoftbodyBrush::AdjustIntensity(float delta)
{
    ElementBrush::AdjustIntensity(delta);
    if (element_) element_->SetAlpha(intensity_);
}

// ---- Bipeds -------------------------------------------------------------------------------------

std::unique_ptr<BGElement> BipedBrush::MakeElement()
{
    return std::make_unique<BGBiped>(&scene_);
}

bool BipedBrush::TakesKind(const BGElement& element) const
{
    return element.GetKind() == BGElement::kBiped;
}

void BipedBrush::OpenList()
{
    if (editor::TextSelect* list = owner_->OpenTextSelect(this, "Bipeds")) {
        list->SetItemsFromFolder("bganim/*.sbp", true, true);
    }
}

void BipedBrush::RebuildHelp()
{
    helpText_ = "[CTRL]: toggle Biped flipping";
}

void BipedBrush::OnCtrlKey()
{
    auto* biped = dynamic_cast<BGBiped*>(element_);
    // A biped without an instance is left alone. The flip is stored in the instance and not in the
    // brush, so it does not carry over to the next biped made.
    if (biped && biped->GetInstance()) biped->GetInstance()->SetFlipped(!biped->GetInstance()->GetFlipped());
}

// ---- Vertex animations --------------------------------------------------------------------------

std::unique_ptr<BGElement> VAnimBrush::MakeElement()
{
    return std::make_unique<BGVAnim>(&scene_);
}

bool VAnimBrush::TakesKind(const BGElement& element) const
{
    return element.GetKind() == BGElement::kVAnim;
}

void VAnimBrush::OpenList()
{
    std::vector<std::string> names;
    // The choices are the names the animation cache gives, not the files of a folder as in the
    // particle, soft body and biped brushes.
    bones::VAnimCache::Instance().GetNames(names);
    if (editor::TextSelect* list = owner_->OpenTextSelect(this, "VAnims")) list->SetItems(names, true);
}

void VAnimBrush::RebuildHelp()
{
    helpText_ = "[CTRL]: toggle VAnim flipping";
}

void VAnimBrush::OnShiftDrag(const math::Vec2& movement)
{
    auto* anim = dynamic_cast<BGVAnim*>(element_);
    if (!anim) return;
    // The animation's own size stays; the scale makes the element the dragged size.
    const math::Vec2 size = anim->GetSize();
    const math::Vec2 wanted = size + movement;
    // Without a size there is no ratio to scale by, and the division below would fail.
    if (size.x == 0.0f || size.y == 0.0f) return;
    const math::Vec2& scale = anim->GetScale();
    // The scale grows by wanted size over present size: width 2 at scale 1, dragged by 1, gives 1
    // * 3 / 2 = 1.5.
    anim->SetScale({scale.x * wanted.x / size.x, scale.y * wanted.y / size.y});
}

void VAnimBrush::OnCtrlKey()
{
    if (auto* anim = dynamic_cast<BGVAnim*>(element_)) anim->GetInstance().flipped = !anim->GetInstance().flipped;
}

void VAnimBrush::AdjustIntensity(float delta)
{
    ElementBrush::AdjustIntensity(delta);
    if (element_) element_->SetAlpha(intensity_);
}

// ---- Tiles --------------------------------------------------------------------------------------

BackgroundBrush::BackgroundBrush(BGEditor* owner) : EditorBrush(owner), scene_(owner->GetScene()) {}

void BackgroundBrush::Start()
{
    editor::UISpriteSet* list = owner_->OpenSpriteSelect(this, "Backgrounds");
    if (!list) return;
    list->SetItemsFromFolder("backgrounds/*.tga", true);
    for (const char* pattern : {"backgrounds/*.jpg", "backgrounds/*.png", "ui_img/*.jpg", "img/*.jpg", "tiles/*.jpg"}) {
        list->SetItemsFromFolder(pattern, false);
    }
    // Shown once all the folders have been added.
    list->Show(true);
}

// False also when the tiles have no size, which is tested before the division. column and row may
// have been written even when the answer is false, so use them only after true. With tiles 1 wide,
// x = 2.5 is column 2.
bool BackgroundBrush::TileUnderPointer(int32_t& column, int32_t& row) const
{
    const math::Vec2 world = const_cast<BackgroundBrush*>(this)->GetPointerWorldPos();
    const math::Vec2& size = scene_.GetTileSize();
    if (size.x <= 0.0f || size.y <= 0.0f) return false;
    column = static_cast<int32_t>(world.x / size.x);
    row = static_cast<int32_t>(world.y / size.y);
    // Truncation puts the first cell's left neighbour at 0 too: it lies outside.
    if (world.x < 0.0f || world.y < 0.0f) return false;
    return column >= 0 && column < scene_.GetWidth() && row >= 0 && row < scene_.GetHeight();
}

void BackgroundBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    int32_t column = 0;
    int32_t row = 0;
    const bool inside = TileUnderPointer(column, row);
    const math::Vec2& size = scene_.GetTileSize();
    const math::Vec2 world = GetPointerWorldPos();
    // The corner of the cell under the pointer. floor, unlike truncation, also works left of and
    // above the grid: with tiles 1 wide, -0.3 gives -1 and 2.7 gives 2.
    const math::Vec2 corner{std::floor(world.x / size.x) * size.x, std::floor(world.y / size.y) * size.y};
    const math::Vec2 at = (corner - cameraOffset) * zoom;
    const math::Vec2 extent = size * zoom;
    // The preview is solid over the grid, half transparent beside it and fainter still in resize
    // mode, where a click paints nothing.
    const uint32_t alpha = paintMode_ ? (inside ? 255u : 128u) : 64u;
    preview_.SetTransform(at, extent, 0.0f, 1.0f, (alpha << 24) | 0x00FFFFFFu);
    preview_.Render();
    dd::Manager::GetInstance().AddBox2D(at, at + extent, inside ? kBrushWhite : 0x80FF0000u);
}

// Without a tile grid the picture becomes the scene's background at once. With one it is only
// loaded into the brush, and OnRelease paints it.
void BackgroundBrush::OnPicked(const std::string& image)
{
    if (!scene_.HasTiles()) scene_.SetBackgroundImage(image);
    name_ = image;
    preview_.Setup(image);
}

// Single, column and row need the pointer on the grid. Painting all tiles does not, so a click
// beside the grid fills it too.
void BackgroundBrush::OnRelease()
{
    if (!paintMode_) return;
    if (!scene_.HasTiles()) {
        scene_.SetBackgroundImage(name_);
        return;
    }
    int32_t column = 0;
    int32_t row = 0;
    const bool inside = TileUnderPointer(column, row);
    const int32_t width = scene_.GetWidth();
    const int32_t height = scene_.GetHeight();
    switch (placement_) {
    case kSingle:
        if (inside) scene_.SetTile(column, row, name_, flipMode_, true);
        break;
    case kColumn:
        if (!inside) break;
        for (int32_t y = 0; y < height; ++y) scene_.SetTile(column, y, name_, flipMode_, true);
        break;
    case kRow:
        if (!inside) break;
        for (int32_t x = 0; x < width; ++x) scene_.SetTile(x, row, name_, flipMode_, true);
        break;
    default:
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) scene_.SetTile(x, y, name_, flipMode_, true);
        }
        break;
    }
}

// Erases in resize mode as well, since paintMode_ is not tested: the tile under the pointer, or
// the whole background image when there is no grid.
bool BackgroundBrush::OnRightUp(const math::Vec2&)
{
    if (!scene_.HasTiles()) {
        scene_.SetBackgroundImage(std::string());
        return false;
    }
    int32_t column = 0;
    int32_t row = 0;
    if (TileUnderPointer(column, row)) scene_.SetTile(column, row, std::string(), 0, true);
    return false;
}

void BackgroundBrush::NudgeX(float step)
{
    if (!paintMode_) return;
    // Keeps the mode in 0..3 in both directions. The added 4 is for stepping down from 0: -1 % 4
    // is -1 in C++, and (-1 + 4) % 4 is 3.
    flipMode_ = ((flipMode_ + (step < 0.0f ? -1 : 1)) % 4 + 4) % 4;
    // The preview is mirrored for the odd modes, 1 and 3.
    preview_.mirror = (flipMode_ & 1) != 0;
}

void BackgroundBrush::OnCtrlKey()
{
    if (!paintMode_) return;
    placement_ = (placement_ + 1) % 4;
    // In the order of the Placement values, which index it.
    static const char* const kNames[] = {" SINGLE TILE", " ENTIRE COLUMN", " ENTIRE ROW", " ALL TILES"};
    helpText_ = std::string("Toggle [CTRL] to change placement mode. Currently ") + kNames[placement_];
}

bool BackgroundBrush::OnKey(const input::KeyState& key)
{
    if (key.code == BrushLetter('M')) {
        paintMode_ = !paintMode_;
        if (paintMode_) OnCtrlKey();
        else helpText_ = "[CTRL+Arrow Key] to expand background,\n[SHIFT+Arrow Key] to shrink background\n";
        return true;
    }
    // Arrows resize only outside paint mode and only an existing grid; otherwise the key is
    // reported as unused.
    if (paintMode_ || !scene_.HasTiles()) return false;
    const bool arrow = key.code == input::vk::Left || key.code == input::vk::Right || key.code == input::vk::Up ||
                       key.code == input::vk::Down;
    if (!arrow) return false;
    // Tested before Shift, so holding both keys expands the grid.
    if (editor::IsControlDown()) {
        ResizeAtEdge(key.code, 1);
        return true;
    }
    if (editor::IsShiftDown()) {
        ResizeAtEdge(key.code, -1);
        return true;
    }
    return false;
}

// Copies the grid, resizes it and writes every cell back, shifted if the edge is at the left or
// top. Only one dimension changes per call.
void BackgroundBrush::ResizeAtEdge(int32_t key, int32_t count)
{
    const int32_t width = scene_.GetWidth();
    const int32_t height = scene_.GetHeight();
    const bool horizontal = key == input::vk::Left || key == input::vk::Right;
    const bool atStart = key == input::vk::Left || key == input::vk::Up;
    const int32_t newWidth = horizontal ? width + count : width;
    const int32_t newHeight = horizontal ? height : height + count;
    // Removing stops at one column or row.
    if (newWidth < 1 || newHeight < 1) return;

    // Holds copies and not BGTile pointers, so nothing read after the resize depends on the old
    // grid.
    struct Cell {
        std::string image;
        int32_t rot = 0;
    };
    std::vector<Cell> old(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // A cell without a tile keeps the empty image and rotation 0.
            if (const BGTile* tile = scene_.GetTile(x, y)) old[static_cast<size_t>(x + y * width)] = {tile->imageName, tile->rot};
        }
    }
    // An edge at the start moves every kept tile by the change.
    const int32_t shiftX = horizontal && atStart ? count : 0;
    // With 3 columns, adding at the left gives a shift of 1: new column 1 takes old column 0, and
    // new column 0 has no source. Removing there gives -1: new column 0 takes old column 1, and
    // old column 0 is lost.
    const int32_t shiftY = !horizontal && atStart ? count : 0;
    scene_.ResizeTiles(newWidth, newHeight, scene_.GetTileSize());
    for (int32_t y = 0; y < newHeight; ++y) {
        for (int32_t x = 0; x < newWidth; ++x) {
            const int32_t fromX = x - shiftX;
            const int32_t fromY = y - shiftY;
            // A new cell whose source lies outside the old grid is the added column or row, and it
            // is written blank.
            const bool kept = fromX >= 0 && fromX < width && fromY >= 0 && fromY < height;
            const Cell cell = kept ? old[static_cast<size_t>(fromX + fromY * width)] : Cell{};
            scene_.SetTile(x, y, cell.image, cell.rot, true);
        }
    }
}

} // namespace background
