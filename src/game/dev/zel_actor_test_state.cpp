/*
 * Shows one actor at a time with a run of its animations playing side by side, and lets keys and
 * the pointer change hair, chair, scale, speed and a test bubble. SelectActor turns an actor's
 * records into part overrides and a sorted list of animation names, and FillSlots loads the names
 * from firstAnimation_ on into slots_. Update advances figures and bubbles; RenderBelowUI paints
 * the background and RenderAboveUI the rest. An open inspector_ narrows both input and drawing to
 * a single figure. The slots can refer to hairHook_, so it has to be taken off them before it or
 * its shader goes.
 */
#include "game/dev/zel_actor_test_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/string_utils.h"
#include "game/rules/zel_actor.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_autoform_bubble.h"
#include "game/rules/zel_bubble.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_floater.h"
#include "game/rules/zel_util.h"
#include "gameflow/game_flow_manager.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/shader.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/interface/hst_autosize_window.h"
#include "platform/key_codes.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "text/font_manager.h"

namespace {

constexpr num::ColorARGB kWhite = 0xFFFFFFFFu;
constexpr num::ColorARGB kYellow = 0xFFFFFF00u;
constexpr num::ColorARGB kGreen = 0xFF00FF00u;
constexpr num::ColorARGB kRed = 0xFFFF0000u;
constexpr num::ColorARGB kGrey = 0xFF646464u;
constexpr num::ColorARGB kAxes = 0xFF00F000u;
constexpr num::ColorARGB kListPanel = 0xFF000064u;
constexpr num::ColorARGB kAnchorBox = 0xFF0064FFu;

// Positions here are fractions of the screen, while the names ending in Pixels go through PixelsX
// or PixelsY first. On a screen 600 pixels high, a list row of 15 pixels is 0.025.
constexpr float kSlotX = 0.11f;
constexpr float kSlotStep = 0.21f;
constexpr float kSlotY = 0.72f;
constexpr float kSlotYUnscaled = 0.82f;
constexpr float kListX = 0.86f;
constexpr float kListTop = 0.2461f;
constexpr float kListRowPixels = 15.0f;
constexpr float kHelpLinePixels = 13.0f;
constexpr float kHelpTopPixels = 9.0f;
constexpr float kInspectorLinePixels = 13.0f;

const char* const kOrderItem = "payment4";
const char* const kGreeting = "Hello there!";
const char* const kAutoFormItem = "env2_pineapple_juice3";
const char* const kAccessoryItem = "env4_accessories2_01";

float PixelsX(float pixels) { return pixels * gfx::GetInvScreenWidth(); }
float PixelsY(float pixels) { return pixels * gfx::GetInvScreenHeight(); }

// Names that differ only in case count as equal, which keeps this a valid ordering for std::sort.
bool LessNoCase(const std::string& a, const std::string& b)
{
    return num::ToLowerCopy(a) < num::ToLowerCopy(b);
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// "*" matches any run of characters, letters without regard to case.
bool MatchesWildcard(const std::string& name, const std::string& pattern)
{
    // A greedy match that backtracks only to the last star seen: star is its place in the pattern,
    // resume the place in the name where the text after it was last tried. Earlier stars need no
    // second look, because whatever a later star can match it can also match from there.
    const std::string n = num::ToLowerCopy(name);
    const std::string p = num::ToLowerCopy(pattern);
    size_t ni = 0, pi = 0, star = std::string::npos, resume = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            resume = ni;
        } else if (pi < p.size() && p[pi] == n[ni]) {
            ++pi;
            ++ni;
        } else if (star != std::string::npos) {
            // A mismatch after a star makes that star swallow one more character. With "*ab"
            // against "aab", 'b' fails on the second 'a', so matching starts again at the
            // pattern's 'a' and the name's index 1, and succeeds.
            pi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // Anything left in the pattern but stars means the name was too short: "girl" does not fit
    // "girl_*".
    return pi == p.size();
}

// The animations every loaded pack knows whose names fit the pattern, once each, sorted.
std::vector<std::string> FindAnimations(const std::string& pattern)
{
    std::vector<std::string> all;
    bones::VAnimCache::Instance().GetNames(all);
    std::vector<std::string> found;
    for (const std::string& name : all) {
        if (!MatchesWildcard(name, pattern)) continue;
        // Names are compared without case, and the first spelling met is the one kept. The search
        // is linear for each name, so the cost grows with the square of the matches.
        const bool seen = std::any_of(found.begin(), found.end(),
                                      [&](const std::string& other) { return num::EqualsNoCase(other, name); });
        if (!seen) found.push_back(name);
    }
    std::sort(found.begin(), found.end(), LessNoCase);
    return found;
}

// Reads the word between the first two underscores: "girl_leftface_walk" gives 'L'. A name with no
// underscore gives 0, and one with no second underscore or an unknown word gives '?'. The
// comparison is case-sensitive, unlike the name searches above.
char FaceLetter(const std::string& animation)
{
    const size_t first = animation.find('_');
    if (first == std::string::npos) return 0;
    const size_t second = animation.find('_', first + 1);
    if (second == std::string::npos) return '?';
    const std::string face = animation.substr(first + 1, second - first - 1);
    for (const char* known : {"frontface", "backface", "leftface", "rightface"}) {
        if (face == known) return static_cast<char>(known[0] - 'a' + 'A');
    }
    return '?';
}

// The default covers both 'F' and the 0 of a name without a face word.
num::ColorARGB FaceColour(char letter)
{
    switch (letter) {
    case 'B': return 0xFFFFC896u;
    case 'L': return 0xFF64E1FFu;
    case 'R': return 0xFF64FF96u;
    case '?': return 0xFFFF6464u;
    default: return kWhite;
    }
}

// The offset a rig node gives: its point in pixels, in screen units.
bool RigNodeOffset(const hst::NameListRecords& nodes, const char* wanted, math::Vec2& out)
{
    // The first record with the wanted name and exactly two values wins; a record of that name
    // with another count is passed over. On false, out is untouched, so the caller can keep its
    // old offset. Text that is not a number reads as 0.
    for (const hst::NameListRecord& node : nodes) {
        if (!num::EqualsNoCase(node.name.GetName(), wanted) || node.values.size() != 2) continue;
        out = math::Vec2(PixelsX(std::strtof(node.values[0].c_str(), nullptr)),
                         PixelsY(std::strtof(node.values[1].c_str(), nullptr)));
        return true;
    }
    return false;
}

} // namespace

ZELActorTestState::ZELActorTestState(camera::FbCamera* camera)
    : gameflow::UIState(camera),
      hairHook_(std::make_unique<ZELShaderHook>()),
      orderBubble_(std::make_unique<ZELBubble>(nullptr)),
      dialog_(std::make_unique<hst::HSTAutosizeWindow>()),
      floater_(std::make_unique<ZELFloater>())
{
    // No panel of its own: the screen is the viewer's drawing.
    SetSceneOff(true);
}

ZELActorTestState::~ZELActorTestState()
{
    // The parts must not call into the hook once it is gone.
    for (bones::VAnimInstance& slot : slots_) ZELActor::ApplyHairColor(slot, *hairHook_, nullptr);
}

// ---- Entering and leaving ----------------------------------------------------------------------

bool ZELActorTestState::OnEnter()
{
    if (!gameflow::UIState::OnEnter()) return false;
    SetupWidgets();
    return true;
}

// Brings the viewer's choices back to their defaults on entry. The flip, the axes, and the
// bubble's kind, side and offset are not reset here, so they carry over from an earlier visit of
// the same state object.
void ZELActorTestState::SetupWidgets()
{
    actorIndex_ = 0;
    firstAnimation_ = 0;
    chairIndex_ = 0;
    hairColorIndex_ = -1;
    backgroundGrey_ = 0;
    animationSpeed_ = 1.0f;
    alternativeHair_ = false;
    unscaled_ = false;
    bubbleSlot_ = 1;
    dragging_ = false;
    BuildActorNames();
    // The front name belongs to the actorIndex_ of 0 set above; MoveActor steps from that index,
    // so the two must agree.
    if (!actorNames_.empty()) SelectActor(actorNames_.front());
    BuildChairNames();
    chair_.SetAnimation(chairNames_.empty() ? std::string(kDefaultChair) : chairNames_.front());
    recliningChair_.SetAnimation(kRecliningChair);
    bed_.SetAnimation(kBed);
}

bool ZELActorTestState::OnExit()
{
    for (bones::VAnimInstance& slot : slots_) {
        // The hook is taken off while the slot still has its parts, before the empty name replaces
        // the animation.
        ZELActor::ApplyHairColor(slot, *hairHook_, nullptr);
        slot.SetAnimation("");
    }
    chair_.SetAnimation("");
    recliningChair_.SetAnimation("");
    bed_.SetAnimation("");
    actorNames_.clear();
    animationNames_.clear();
    chairNames_.clear();
    overrides_.clear();
    inspector_.reset();
    // The hook holds a plain pointer to the shader, so it is cleared before hueShader_ lets the
    // shader go.
    hairHook_->shader = nullptr;
    hueShader_.reset();
    // Escape leads back to the game only while this is set, so a later visit goes to the menu
    // unless the flag is set again.
    fromGame_ = false;
    gameflow::UIState::OnExit();
    ZELUtil::ReleaseScreenResources(ZELUtil::kReleaseOnExit);
    return true;
}

void ZELActorTestState::BuildActorNames()
{
    actorNames_.clear();
    for (const auto& entry : hst::HSTActorData::Instance().GetRecords()) {
        const hst::HSTActorInfo* info = entry.second;
        // Actors without a bone rig have no base animation to search by, so they are left out, as
        // are null records.
        if (info && !info->BoneRig.GetName().empty()) actorNames_.push_back(info->Name.GetName());
    }
    std::sort(actorNames_.begin(), actorNames_.end(), LessNoCase);
}

void ZELActorTestState::BuildChairNames()
{
    chairNames_.clear();
    // The pattern also finds the chairs' shadow animations, which the check below drops.
    // FindAnimations has already sorted the names, so chairIndex_ steps through them in
    // alphabetical order.
    for (const std::string& name : FindAnimations("*_chair_0*")) {
        if (!Contains(num::ToLowerCopy(name), "shadow")) chairNames_.push_back(name);
    }
}

// ---- Actors and their animations -------------------------------------------------------------

void ZELActorTestState::SelectActor(const std::string& name)
{
    // The lists are emptied before the lookups, so an actor or rig that is not found leaves no
    // animation names and RenderAboveUI prints "NO ANIMATIONS" instead of figures.
    overrides_.clear();
    animationNames_.clear();
    firstAnimation_ = 0;
    const hst::HSTActorInfo* actor = hst::HSTActorData::Instance().Find(num::HashedName(name));
    if (!actor) return;
    actorName_ = actor->Name.GetName();
    boneRig_ = actor->BoneRig.GetName();
    actorScale_ = actor->Scale;
    actorSpeed_ = actor->AnimationSpeedScale;
    baseAnimation_.clear();
    const hst::HSTBoneRigInfo* rig = hst::HSTBoneRigData::Instance().Find(actor->BoneRig);
    if (!rig || rig->BaseAnim.empty()) return;
    baseAnimation_ = rig->BaseAnim;
    const std::pair<const num::HashedNameList*, const std::string*> groups[] = {
        {&rig->SkinGroup, &actor->SkinPost},
        {&rig->HairGroup, &actor->HairPost},
        {&rig->TopGroup, &actor->TopPost},
        {&rig->LegsGroup, &actor->LegsPost},
    };
    // The groups run in the order skin, hair, top, legs, and a part has one override. If a part is
    // in both the skin and the top group, the later top suffix replaces the skin one.
    for (const auto& [parts, post] : groups) {
        for (const num::HashedName& part : *parts) {
            auto it = std::find_if(overrides_.begin(), overrides_.end(),
                                   [&](const PartOverride& o) { return o.nameHash == part.GetHash(); });
            if (it != overrides_.end()) it->postCategory = *post;
            else overrides_.push_back({part.GetHash(), part.GetName(), *post});
        }
    }
    // The underscore before the star keeps out other rigs whose names merely begin alike: base
    // "girl" takes "girl_leftface_walk" but not "girls_leftface_walk".
    animationNames_ = FindAnimations(baseAnimation_ + "_*");
    FillSlots();
}

void ZELActorTestState::MoveActor(int32_t step)
{
    if (actorNames_.empty()) return;
    const auto count = static_cast<int32_t>(actorNames_.size());
    // The second modulo is for negative steps, since % keeps the sign in C++. With 10 actors,
    // index 0 and step -1 give -1, then 9. Page steps larger than the list wrap the same way.
    actorIndex_ = ((actorIndex_ + step) % count + count) % count;
    SelectActor(actorNames_[static_cast<size_t>(actorIndex_)]);
}

void ZELActorTestState::FillSlots()
{
    // Loads the visible run of animations and puts the part suffixes, hair colour and hair style
    // on again. It has to follow any change of firstAnimation_ or animationNames_, or the figures
    // no longer match the list.
    if (!animationNames_.empty()) {
        const auto count = static_cast<int32_t>(animationNames_.size());
        for (int32_t i = 0; i < kSlotCount; ++i) {
            bones::VAnimInstance& slot = slots_[static_cast<size_t>(i)];
            // The hook comes off the old parts before the animation changes; ApplyHairColor after
            // the loop puts it on the new ones.
            ZELActor::ApplyHairColor(slot, *hairHook_, nullptr);
            // The modulo repeats names when there are fewer animations than slots: with two names,
            // slot 2 shows the first name again.
            slot.SetAnimation(animationNames_[static_cast<size_t>((firstAnimation_ + i) % count)]);
            if (!slot.HasAnimation()) continue;
            for (const PartOverride& part : overrides_) {
                // A rig can list parts that this animation does not have; their overrides are
                // skipped.
                if (bones::VAnimInstance::PartData* data = slot.FindPart(num::HashedName(part.partName))) {
                    data->textureSuffix = part.postCategory;
                }
            }
        }
    }
    ApplyHairColor();
    ApplyHairStyle();
}

void ZELActorTestState::ApplyHairColor()
{
    // An index of -1, or one past the table, leaves the shader null, and a null shader takes the
    // colour off the slots. One hook and one shader serve all slots, so they share the same
    // colour.
    const auto& rows = ZELHairColorData::Get().GetList();
    Shader* shader = nullptr;
    if (hairColorIndex_ >= 0 && static_cast<size_t>(hairColorIndex_) < rows.size()) {
        // The shader is fetched when a colour is first chosen and kept until OnExit. Without a
        // Graphics instance it stays null and the hair is drawn undyed.
        if (!hueShader_) {
            if (Graphics* graphics = Graphics::GetInstance()) hueShader_.reset(graphics->GetShaderPackage(kHueShader));
        }
        if (hueShader_) {
            const num::ColorARGB colour = rows[static_cast<size_t>(hairColorIndex_)]->color;
            // Unpacks the ARGB value into red, green, blue, alpha from 0 to 1. 0xFF804020 becomes
            // about (0.502, 0.251, 0.125, 1.0): alpha moves from the top byte to the last
            // component.
            hueShader_->SetParameter("blend_color",
                                     math::Vec4(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                                                static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                                                static_cast<float>(colour & 0xFF) / 255.0f,
                                                static_cast<float>(colour >> 24) / 255.0f));
        }
        shader = hueShader_.get();
    }
    for (bones::VAnimInstance& slot : slots_) ZELActor::ApplyHairColor(slot, *hairHook_, shader);
}

void ZELActorTestState::ApplyHairStyle()
{
    for (bones::VAnimInstance& slot : slots_) ZELActor::ApplyHairStyle(slot, alternativeHair_ ? 1 : 0);
}

// Shortens a name for the list by replacing everything up to the second underscore with the face
// letter. "girl_leftface_walk" becomes "[L] walk" and "girl_idle" becomes "[?] idle"; a name
// without an underscore is returned whole.
std::string ZELActorTestState::DisplayName(const std::string& animation)
{
    const size_t first = animation.find('_');
    if (first == std::string::npos) return animation;
    const size_t second = animation.find('_', first + 1);
    const std::string rest = animation.substr((second == std::string::npos ? first : second) + 1);
    return std::string("[") + FaceLetter(animation) + "] " + rest;
}

math::Vec2 ZELActorTestState::SlotPosition(int32_t slot, bool unscaled)
{
    // A slot's x is the centre its figure and caption share: slot 0 is at 0.11 and slot 2 at 0.53.
    // Unscaled figures stand lower, at 0.82 instead of 0.72.
    return math::Vec2(kSlotX + kSlotStep * static_cast<float>(slot), unscaled ? kSlotYUnscaled : kSlotY);
}

math::Vec2 ZELActorTestState::ListRowPosition(int32_t row)
{
    // Both the drawing of the list and the frame around its visible rows use this. OnMousePress
    // inverts the same formula to find the clicked row, so they must change together.
    return math::Vec2(kListX, kListTop + PixelsY(kListRowPixels) * static_cast<float>(row));
}

float ZELActorTestState::ScreenScale() const
{
    const ZELApp* app = ZELUtil::GetApp();
    // Without an app the figures are drawn at full size.
    return app ? app->GetPlayScale() : 1.0f;
}

float ZELActorTestState::FigureScale() const { return (unscaled_ ? 1.0f : ScreenScale()) * actorScale_; }

// ---- Bubbles -----------------------------------------------------------------------------------

math::Vec2 ZELActorTestState::GetBubbleAnchor() const
{
    // The anchor is the slot's position, moved up and left by a scaled 16 by 32 pixels, plus the
    // dragged or loaded offset. For slot 1 at 800 by 600 and scale 1, (0.32, 0.72) becomes about
    // (0.30, 0.667) before the offset.
    const float scale = ScreenScale();
    const int32_t slotIndex = std::clamp(bubbleSlot_, 0, kSlotCount - 1);
    math::Vec2 anchor = SlotPosition(slotIndex, unscaled_) -
                        math::Vec2(PixelsX(16.0f), PixelsY(32.0f)) * scale + bubbleOffset_;
    if (bubbleKind_ != kBubbleOrder) return anchor;
    const bones::VAnimInstance& slot = slots_[static_cast<size_t>(slotIndex)];
    // Only the order bubble follows the head, so its anchor moves with the animation. A figure
    // without a head part keeps the plain slot anchor.
    if (const bones::VAnimInstance::PartData* head = slot.FindPart(num::HashedName("head")); head && head->object) {
        math::Vec2 low, high;
        head->object->GetScreenBounds(low, high);
        math::Vec2 centre = (low + high) * 0.5f;
        // The figure draws its x mirrored unless flipped.
        if (!slot.flipped) centre.x = -centre.x;
        // The head's bounds are in the figure's own space, so they need the actor's scale as well
        // as the screen's.
        anchor += centre * FigureScale();
    }
    // Smaller y is higher on the screen, so this lifts the bubble for a reclining figure.
    if (Contains(slot.animationName, "_reclining")) anchor.y -= 0.025f * scale;
    return anchor;
}

void ZELActorTestState::SetBubbleKind(int32_t kind, int32_t side)
{
    bubbleKind_ = kind;
    bubbleSide_ = side;
    // Bubbles are tested at the in-game scale only. The multiply key keeps the other half of this
    // rule by switching the bubble off when it changes the scale mode.
    unscaled_ = false;
    dragging_ = false;
    ShowBubble();
}

void ZELActorTestState::ShowBubble()
{
    // Places the current bubble again from the current slot, side and offset, so it has to follow
    // a change of those. The floater only gets its position here; its texts are added in Update.
    const math::Vec2 anchor = GetBubbleAnchor();
    switch (bubbleKind_) {
    case kBubbleOrder:
        orderBubble_->anchor = anchor;
        orderBubble_->SetSideMode(bubbleSide_ != kSideTop, bubbleSide_ == kSideRight);
        orderBubble_->ShowOrder({kOrderItem}, false, "");
        break;
    case kBubbleDialog:
        dialog_->Init(num::HashedName("dialog"), num::ToWString(kGreeting), std::u16string(), anchor,
                      math::Vec2(0.4f, 0.22f), math::Vec2(0.4f, 0.22f), 0.0f, 0.0f, 0.0f, bubbleSide_);
        break;
    case kBubbleFloater:
        floater_->position = anchor;
        break;
    default:
        break;
    }
}

void ZELActorTestState::ReloadBubbleOffset()
{
    if (bubbleKind_ == kBubbleNone) return;
    const hst::HSTBoneRigInfo* rig = hst::HSTBoneRigData::Instance().Find(num::HashedName(boneRig_));
    if (!rig) return;
    // The kind picks the list of nodes and the side picks the node in it, except that the floater
    // has the single node "center".
    const hst::NameListRecords& nodes = bubbleKind_ == kBubbleOrder    ? rig->BubbleNodes
                                        : bubbleKind_ == kBubbleDialog ? rig->DialogNodes
                                                                       : rig->FloaterNodes;
    const char* node = bubbleKind_ == kBubbleFloater ? "center"
                       : bubbleSide_ == kSideLeft    ? "left"
                       : bubbleSide_ == kSideRight   ? "right"
                                                     : "top";
    math::Vec2 offset;
    // A missing node leaves the current offset alone. The loaded offset is multiplied by the
    // screen scale because bubbleOffset_ is kept in on-screen units; DrawBubbleTest divides the
    // scale out again for display.
    if (RigNodeOffset(nodes, node, offset)) bubbleOffset_ = offset * ScreenScale();
    ShowBubble();
}

// Starts again with a new bubble and a list of one item, dropping whatever AddAutoFormItems had
// gathered.
void ZELActorTestState::ReplaceAutoFormBubble()
{
    autoFormItems_.clear();
    autoFormItems_.push_back(num::HashedName(kAutoFormItem));
    autoForm_ = std::make_unique<ZELAutoFormBubble>();
    autoForm_->SetAnchor(math::Vec2(0.05f, 0.5f));
    autoForm_->Open(autoFormItems_);
}

void ZELActorTestState::AddAutoFormItems(int32_t state, bool accessory)
{
    // There is nothing to extend until Q has made a bubble. The list then grows with each call and
    // is handed over whole: Q, W and R in turn give 1, 2 and 4 items.
    if (!autoForm_) return;
    autoFormItems_.push_back(num::HashedName(kAutoFormItem));
    if (accessory) autoFormItems_.push_back(num::HashedName(kAccessoryItem));
    autoForm_->SetState(state, autoFormItems_);
}

bool ZELActorTestState::HitsBubble(const math::Vec2& point)
{
    // Decides whether a press starts a drag. The dialog must be ready before its rectangle counts,
    // and the floater is hit through any one of its texts, with the text's position as the upper
    // left corner. Edges count as hits.
    switch (bubbleKind_) {
    case kBubbleOrder: return orderBubble_->HitTest(point);
    case kBubbleDialog: {
        const math::Vec2& low = dialog_->GetTopLeft();
        const math::Vec2& high = dialog_->GetBottomRight();
        return dialog_->IsReady() && point.x >= low.x && point.y >= low.y && point.x <= high.x && point.y <= high.y;
    }
    case kBubbleFloater:
        for (const hst::HSTFloater::Text& text : floater_->GetTexts()) {
            const float height = ZELFloater::HeightOf(text);
            if (point.x >= text.position.x && point.y >= text.position.y && point.x <= text.position.x + text.width &&
                point.y <= text.position.y + height) {
                return true;
            }
        }
        return false;
    default: return false;
    }
}

// ---- Inspector ---------------------------------------------------------------------------------

void ZELActorTestState::OpenInspector(int32_t slotIndex)
{
    // Takes a snapshot of the slot for DrawInspector, which then reads only the running time and
    // the loaded pictures from the live slot. The index must be a valid slot, as it is not checked
    // here.
    const bones::VAnimInstance& slot = slots_[static_cast<size_t>(slotIndex)];
    auto inspector = std::make_unique<Inspector>();
    inspector->slot = slotIndex;
    inspector->animation = slot.animationName;
    inspector->displayName = DisplayName(slot.animationName);
    if (slot.data) {
        inspector->frameCount = slot.data->frameCount;
        // DrawInspector divides by the frame time, so a value near zero is replaced by 1.
        inspector->frameTime = slot.data->frameTime < 0.001f ? 1.0f : slot.data->frameTime;
    }
    const hst::HSTActorInfo* actor = hst::HSTActorData::Instance().Find(num::HashedName(actorName_));
    // Without an actor or any parts, the groups and objects stay empty and the inspector prints
    // only its headings. If just the rig is missing, the objects are still listed, all of them
    // ungrouped.
    if (!actorName_.empty() && actor && !slot.parts.empty()) {
        if (const hst::HSTBoneRigInfo* rig = hst::HSTBoneRigData::Instance().Find(actor->BoneRig)) {
            const std::pair<const char*, std::pair<const num::HashedNameList*, const std::string*>> groups[] = {
                {"Skin", {&rig->SkinGroup, &actor->SkinPost}},
                {"Hair", {&rig->HairGroup, &actor->HairPost}},
                {"Top", {&rig->TopGroup, &actor->TopPost}},
                {"Legs", {&rig->LegsGroup, &actor->LegsPost}},
            };
            for (const auto& [name, group] : groups) {
                InspectorGroup built{name, *group.second, {}};
                for (const num::HashedName& part : *group.first) built.parts.push_back(part.GetName());
                inspector->groups.push_back(std::move(built));
            }
        }
        // Finds an object by name without regard to case, or adds it. The reference lasts only
        // until the next call, because an added element can move the vector's storage.
        const auto objectOf = [&](const std::string& name) -> InspectorObject& {
            for (InspectorObject& object : inspector->objects) {
                if (num::EqualsNoCase(object.name, name)) return object;
            }
            inspector->objects.push_back({name, {}, false, {}});
            return inspector->objects.back();
        };
        for (const auto& part : slot.parts) {
            if (!part->object) continue;
            InspectorObject& object = objectOf(part->object->name.GetName());
            object.inAnimation = true;
            object.spriteName = part->imageOverride;
            const std::vector<bones::VAnimFrame>& frames = part->object->frames;
            // An image override wins over the frame's texture. Otherwise the name is the current
            // frame's texture with the part's own suffix, or the slot's suffix if the part has
            // none. The clamp keeps the frame index inside a part that has fewer frames.
            if (object.spriteName.empty() && !frames.empty()) {
                const int32_t frame = std::clamp(slot.GetFrameIndex(), 0, static_cast<int32_t>(frames.size()) - 1);
                object.spriteName = frames[static_cast<size_t>(frame)].texture +
                                    (part->textureSuffix.empty() ? slot.textureSuffix : part->textureSuffix);
            }
        }
        // Runs after the animation's parts, so an object first added here is one the rig lists but
        // this animation lacks; its inAnimation stays false and it is printed grey.
        for (size_t g = 0; g < inspector->groups.size(); ++g) {
            for (const std::string& part : inspector->groups[g].parts) {
                objectOf(part).groups.push_back(static_cast<int32_t>(g));
            }
        }
        // Sorting is safe at this point because objects refer to groups by index, and nothing
        // refers to objects by index.
        std::sort(inspector->objects.begin(), inspector->objects.end(),
                  [](const InspectorObject& a, const InspectorObject& b) { return LessNoCase(a.name, b.name); });
    }
    inspector_ = std::move(inspector);
}

// ---- Per frame ---------------------------------------------------------------------------------

bool ZELActorTestState::Update(float dt)
{
    if (!gameflow::UIState::Update(dt)) return false;
    // There are three clocks. With dt 0.02, a viewer speed of 2 and an actor speed of 0.5, the
    // furniture advances by 0.04 and the figures by 0.02, while the order bubble and the floater
    // run on the plain 0.02.
    const float figureTime = dt * animationSpeed_;
    const float slotTime = figureTime * actorSpeed_;
    for (bones::VAnimInstance& slot : slots_) slot.Update(slotTime);
    chair_.Update(figureTime);
    recliningChair_.Update(figureTime);
    bed_.Update(figureTime);
    orderBubble_->Tick(dt);
    // The floater stands still while a drag is on, so its texts do not move away from under the
    // pointer.
    if (!dragging_) floater_->Tick(dt);
    // Adds at most one text a frame until the wanted number is reached, which also replaces texts
    // that have run out.
    if (bubbleKind_ == kBubbleFloater && floater_->GetTexts().size() < kFloaterTexts) {
        floater_->AddText(kGreeting, 0xFF9696F0u, 50, false, 0);
    }
    if (autoForm_) autoForm_->Tick(figureTime);
    return true;
}

// ---- Keys and pointer --------------------------------------------------------------------------

void ZELActorTestState::OnKeyDown(const input::KeyState& key)
{
    // Q of the floater test is also the auto-form bubble's, so both tables hear it.
    const bool viewerKey = !inspector_ && OnViewerKey(key.code);
    // An open inspector shuts out the viewer's keys, so Escape then reaches OnCommonKey and closes
    // the inspector. With no inspector open, OnViewerKey takes Escape first and leaves the screen.
    if (!viewerKey || key.code == 'Q') OnCommonKey(key.code);
    gameflow::UIState::OnKeyDown(key);
}

// Returns true for a key this table has used, even if it changed nothing, such as an arrow at the
// end of the list. False passes the key on to OnCommonKey.
bool ZELActorTestState::OnViewerKey(int32_t code)
{
    switch (code) {
    case input::vk::Escape:
        gameflow::GameFlowManager::Instance().GoToState(kTransition, fromGame_ ? kGameState : kMenuState);
        return true;
    case input::vk::Up: MoveActor(-1); return true;
    case input::vk::Down: MoveActor(1); return true;
    case input::vk::PageUp: MoveActor(-kPageStep); return true;
    case input::vk::PageDown: MoveActor(kPageStep); return true;
    case input::vk::Left:
        if (firstAnimation_ - 1 >= 0) {
            --firstAnimation_;
            FillSlots();
        }
        return true;
    case input::vk::Right:
        // Scrolling stops when the last name is in the last slot; unlike MoveActor it does not
        // wrap. With fewer names than slots the limit is negative and the key does nothing.
        if (firstAnimation_ + 1 <= static_cast<int32_t>(animationNames_.size()) - kSlotCount) {
            ++firstAnimation_;
            FillSlots();
        }
        return true;
    case '1': SetBubbleKind(kBubbleNone, kSideTop); return true;
    case '2': SetBubbleKind(kBubbleOrder, kSideLeft); return true;
    case '3': SetBubbleKind(kBubbleOrder, kSideTop); return true;
    case '4': SetBubbleKind(kBubbleOrder, kSideRight); return true;
    case '5': SetBubbleKind(kBubbleDialog, kSideLeft); return true;
    case '6': SetBubbleKind(kBubbleDialog, kSideTop); return true;
    case '7': SetBubbleKind(kBubbleDialog, kSideRight); return true;
    case '8': SetBubbleKind(kBubbleFloater, kSideTop); return true;
    case 'L': ReloadBubbleOffset(); return true;
    case 'Q':
        if (bubbleKind_ != kBubbleFloater) return false;
        floater_->AddText("Big bad bonus!", 0xFFFF8080u, 300, false, 0);
        return true;
    case input::vk::Multiply:
        unscaled_ = !unscaled_;
        bubbleKind_ = kBubbleNone;
        return true;
    default: return false;
    }
}

bool ZELActorTestState::OnCommonKey(int32_t code)
{
    switch (code) {
    case input::vk::Escape:
        if (!inspector_) return false;
        inspector_.reset();
        return true;
    case input::vk::Space:
        backgroundGrey_ += kGreyStep;
        // Going back to 0 keeps the value within one byte, which RenderBelowUI relies on when it
        // spreads it over the three colour channels.
        if (backgroundGrey_ > 255) backgroundGrey_ = 0;
        return true;
    case 'A': axes_ = !axes_; return true;
    case 'C': {
        const auto rows = static_cast<int32_t>(ZELHairColorData::Get().GetList().size());
        // The value -1, no dye, is one stop in the cycle: with three colours it runs -1, 0, 1, 2,
        // -1. An empty table brings it straight back to -1.
        ++hairColorIndex_;
        if (hairColorIndex_ >= rows) hairColorIndex_ = -1;
        ApplyHairColor();
        return true;
    }
    case 'F': flipped_ = !flipped_; return true;
    case 'H':
        alternativeHair_ = !alternativeHair_;
        ApplyHairStyle();
        return true;
    case 'S':
        // The empty check guards the modulo against a zero count; the default chair is then loaded
        // instead.
        if (!chairNames_.empty()) chairIndex_ = (chairIndex_ + 1) % static_cast<int32_t>(chairNames_.size());
        chair_.SetAnimation(chairNames_.empty() ? std::string(kDefaultChair)
                                                : chairNames_[static_cast<size_t>(chairIndex_)]);
        return true;
    case input::vk::Add: animationSpeed_ = std::min(animationSpeed_ + kSpeedStep, kMaxSpeed); return true;
    case input::vk::Subtract: animationSpeed_ = std::max(animationSpeed_ - kSpeedStep, kMinSpeed); return true;
    case 'Q': ReplaceAutoFormBubble(); return true;
    case 'W': AddAutoFormItems(2, false); return true;
    case 'E': AddAutoFormItems(9, false); return true;
    case 'R': AddAutoFormItems(5, true); return true;
    default: return false;
    }
}

void ZELActorTestState::OnMousePress(const input::GestureEvent&, const input::MouseState& state)
{
    // The areas are tried in turn: the list column, then the bubble, then the figures. A bubble
    // that overlaps a figure therefore gets the press.
    if (inspector_) return;
    const math::Vec2 point = state.position;
    const auto count = static_cast<int32_t>(animationNames_.size());
    if (point.x >= kListX && point.y >= kListTop) {
        const auto row = static_cast<int32_t>((point.y - kListTop) / PixelsY(kListRowPixels));
        // A row above the visible run becomes the first slot and a row below it becomes the last,
        // so the list scrolls no further than needed. A row inside the run, or past the end of the
        // list, leaves the position as it is.
        if (row < count && row < firstAnimation_) {
            firstAnimation_ = row;
        } else if (row < count && row > firstAnimation_ + kSlotCount - 1) {
            firstAnimation_ = row - (kSlotCount - 1);
        }
        FillSlots();
        return;
    }
    if (bubbleKind_ != kBubbleNone && HitsBubble(point)) {
        dragging_ = true;
        // Keeping the difference stops the bubble from jumping to the pointer. With offset (0.05,
        // 0) grabbed at (0.30, 0.60), the difference is (-0.25, -0.60); moving to (0.32, 0.60)
        // gives offset (0.07, 0).
        grabOffset_ = bubbleOffset_ - point;
        return;
    }
    if (point.x < 0.85f && point.y > 0.2f) {
        // Each slot takes a column 0.21 wide: x of 0.40 gives 1.88, so slot 1. The minimum keeps a
        // press near the right limit in the last slot, and a press left of 0.005 is truncated to
        // slot 0.
        const int32_t slot = std::min(static_cast<int32_t>((point.x - 0.005f) / kSlotStep), kSlotCount - 1);
        if (!slots_[static_cast<size_t>(slot)].HasAnimation()) return;
        // While a bubble is being tested, a click ties it to the clicked figure; the inspector
        // opens only when no bubble is on.
        if (bubbleKind_ != kBubbleNone) {
            bubbleSlot_ = slot;
            ShowBubble();
        } else {
            OpenInspector(slot);
        }
    }
}

void ZELActorTestState::OnMouseMove(const math::Vec2&, const math::Vec2& newPosition)
{
    if (!dragging_) return;
    bubbleOffset_ = newPosition + grabOffset_;
    // The dialog takes its position when it is set up, so it is set up again for each move. The
    // order bubble gets a new anchor in DrawBubbleTest anyway, and the floater is moved on
    // release.
    if (bubbleKind_ == kBubbleDialog) ShowBubble();
}

void ZELActorTestState::OnMouseRelease(const input::GestureEvent&, const input::MouseState&)
{
    if (!dragging_) return;
    dragging_ = false;
    if (bubbleKind_ == kBubbleFloater) ShowBubble();
}

void ZELActorTestState::OnMouseWheel(int32_t direction, const input::MouseState&)
{
    if (inspector_) return;
    // The wheel shares the arrow keys' path and so stops at the same ends of the list.
    OnViewerKey(direction < 1 ? input::vk::Right : input::vk::Left);
}

// ---- Drawing -----------------------------------------------------------------------------------

bool ZELActorTestState::RenderBelowUI()
{
    const auto grey = static_cast<num::ColorARGB>(backgroundGrey_);
    dd::Manager& draw = dd::Manager::GetInstance();
    // Multiplying by 0x010101 copies the grey into red, green and blue: 0x40 becomes 0x404040,
    // with full alpha added.
    draw.AddBox2D(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), 0xFF000000u + grey * 0x010101u, true);
    draw.InitRenderData();
    return true;
}

void ZELActorTestState::DrawFigure(bones::VAnimInstance& figure, const math::Vec2& position, bool unscaled)
{
    if (!figure.HasAnimation()) return;
    const float scale = (unscaled ? 1.0f : ScreenScale()) * actorScale_;
    const std::string& name = figure.animationName;
    // Only right-facing animations are flipped; the other faces ignore the setting.
    const bool flip = flipped_ && Contains(name, "_rightface");
    // One chair, recliner and bed serve all slots. Each is placed anew for the figure being drawn,
    // so two sitting figures share the same chair and its animation time.
    bones::VAnimInstance* furniture = nullptr;
    if (Contains(name, "_sitting")) furniture = &chair_;
    else if (Contains(name, "_reclining")) furniture = &recliningChair_;
    else if (Contains(name, "_rightface") && Contains(name, "_bed")) furniture = &bed_;
    // The style swaps pictures by the names a figure has drawn, so a new animation takes it on
    // from its second frame.
    ZELActor::ApplyHairStyle(figure, alternativeHair_ ? 1 : 0);
    // The furniture comes first so that the figure lies over it, and both get the same position,
    // scale and flip to stay lined up.
    for (bones::VAnimInstance* drawn : {furniture, &figure}) {
        if (!drawn || !drawn->HasAnimation()) continue;
        drawn->position = position;
        drawn->scale = math::Vec2(scale, scale);
        drawn->flipped = flip;
        drawn->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    }
    if (axes_) {
        dd::Manager& draw = dd::Manager::GetInstance();
        draw.AddLine2D(math::Vec2(position.x - 0.1f, position.y), math::Vec2(position.x + 0.1f, position.y), kAxes);
        draw.AddLine2D(math::Vec2(position.x, 0.25f), math::Vec2(position.x, 0.88f), kAxes);
    }
}

bool ZELActorTestState::RenderAboveUI()
{
    // DrawHelp moves this down as it prints, so it has to start from the top in each frame.
    helpY_ = PixelsY(kHelpTopPixels);
    // Filled boxes go down at once, under the figures and the texts.
    DrawHairStrip();
    if (!inspector_ && !animationNames_.empty()) {
        dd::Manager::GetInstance().AddBox2D(math::Vec2(0.85f, 0.2f), math::Vec2(1.0f, 1.0f), kListPanel, true);
    }
    dd::Manager::GetInstance().InitRenderData();
    DrawTexts();
    FontManager& fonts = FontManager::GetInstance();
    if (inspector_) {
        // The figure is drawn at the actor's own scale, without the screen scale, and before the
        // inspector's text, which checks what pictures the drawing has loaded.
        DrawFigure(slots_[static_cast<size_t>(inspector_->slot)], math::Vec2(0.65f, 0.8f), true);
        DrawInspector();
        DrawHelp({"use numpad -/+ to change animation speed;"});
    } else {
        if (unscaled_) fonts.Printf(math::Vec2(0.01f, 0.139f), "%s", "Scale mode: 100% [no scale]");
        else fonts.Printf(math::Vec2(0.01f, 0.139f), "Scale mode: %.1f%% [in-game]", static_cast<double>(ScreenScale() * 100.0f));
        if (animationNames_.empty()) {
            fonts.PrintfCentered(math::Vec2(0.5f, 0.5f), "%s", "NO ANIMATIONS");
        } else {
            DrawAnimationList();
            for (int32_t i = 0; i < kSlotCount; ++i) {
                bones::VAnimInstance& slot = slots_[static_cast<size_t>(i)];
                const math::Vec2 at = SlotPosition(i, unscaled_);
                DrawFigure(slot, at, unscaled_);
                if (slot.HasAnimation()) fonts.PrintfCentered(math::Vec2(at.x, 0.2f), "%s", slot.animationName.c_str());
            }
            DrawBubbleTest();
            DrawHelp({"use Up/Down/PgUp/PgDown to switch between actors;",
                      "use Left/Right arrows to switch between animations;", "numpad -/+ to change animation speed;",
                      "numpad * to switch scaling mode;", "keys 1-8 to test dialog bubbles;"});
        }
    }
    // These keys work with or without the inspector, so their lines follow whichever help was
    // printed above.
    DrawHelp({"spacebar to change background color;", "keys C/H to switch hair color/style;",
              "keys A/F to toggle axes/flipping;", "key S to select next chair."});
    if (autoForm_) autoForm_->Render(math::Vec2(0.0f, 0.0f), ScreenScale());
    return true;
}

void ZELActorTestState::DrawTexts()
{
    FontManager& fonts = FontManager::GetInstance();
    const double percent = 100.0;
    fonts.Printf(math::Vec2(0.01f, 0.012f), "Actor: [%d] %s", actorIndex_ + 1, actorName_.c_str());
    fonts.Printf(math::Vec2(0.01f, 0.029f), "Chair: [%d] %s", chairIndex_ + 1, chair_.animationName.c_str());
    fonts.Printf(math::Vec2(0.01f, 0.046f), "Scale: %.1f%%", static_cast<double>(actorScale_) * percent);
    fonts.Printf(math::Vec2(0.01f, 0.063f), "Speed: %.1f%%", static_cast<double>(actorSpeed_) * percent);
    fonts.Printf(math::Vec2(0.01f, 0.088f), "Flipped:    %s", flipped_ ? "YES" : "NO");
    fonts.Printf(math::Vec2(0.01f, 0.105f), "Anim speed: x%.2f", static_cast<double>(animationSpeed_));
    fonts.Printf(math::Vec2(0.01f, 0.122f), "Hair style: %s", alternativeHair_ ? "alternative" : "normal");
}

void ZELActorTestState::DrawHairStrip()
{
    dd::Manager& draw = dd::Manager::GetInstance();
    FontManager& fonts = FontManager::GetInstance();
    const num::HashedName actor(actorName_);
    const auto& rows = ZELHairColorData::Get().GetList();
    // The boxes are 0.065 apart and 0.058 wide, which leaves a gap of 0.007; box 2 starts at
    // 0.137.
    for (size_t j = 0; j < rows.size(); ++j) {
        const ZELHairColorInfo& row = *rows[j];
        math::Vec2 at(0.007f + 0.065f * static_cast<float>(j), 0.97f);
        math::Vec2 size(0.058f, 0.02f);
        const float centreX = at.x + size.x * 0.5f;
        if (static_cast<int32_t>(j) == hairColorIndex_) {
            // The chosen box grows by 0.0035 on both sides, so its centre stays at the centreX
            // worked out before. Downwards it runs from 0.945 to past the lower edge of the
            // screen.
            at -= math::Vec2(0.0035f, 0.025f);
            size += math::Vec2(0.007f, 0.055f);
        }
        draw.AddBox2D(at, at + size, row.color, true);
        fonts.PrintfCenteredColor(math::Vec2(centreX, 0.96f), 0xFFB4B4B4u, "%s", row.name.c_str());
        // An actor can be in the row's plain list, its dyed list, both or neither, and the mark
        // below tells which. Without a selected actor no mark is shown.
        const bool plain = !actorName_.empty() && row.actors.ContainsHash(actor.GetHash());
        const bool dyed = !actorName_.empty() && row.dyedActors.ContainsHash(actor.GetHash());
        const char* mark = plain && dyed ? "O & Dyed" : plain ? "--O--" : dyed ? "Dyed" : nullptr;
        if (mark) fonts.PrintfCentered(math::Vec2(centreX, 0.983f), "%s", mark);
    }
}

void ZELActorTestState::DrawAnimationList()
{
    FontManager& fonts = FontManager::GetInstance();
    fonts.PrintfColor(math::Vec2(0.86f, 0.216f), 0xFFAFAFAFu, "%s", "Base anim:");
    fonts.PrintfColor(math::Vec2(0.917f, 0.216f), kYellow, "%s", baseAnimation_.c_str());
    const auto count = static_cast<int32_t>(animationNames_.size());
    // All names are printed, not just those in the slots, so a row number is also an index into
    // animationNames_. OnMousePress depends on that.
    for (int32_t i = 0; i < count; ++i) {
        const std::string& name = animationNames_[static_cast<size_t>(i)];
        fonts.PrintfColor(ListRowPosition(i), FaceColour(FaceLetter(name)), "%s", DisplayName(name).c_str());
    }
    // The frame marks the names now in the slots, and shrinks to the list when it has fewer names
    // than there are slots.
    const int32_t shown = std::min(count, kSlotCount);
    const float rowHeight = PixelsY(kListRowPixels);
    const float top = ListRowPosition(firstAnimation_).y;
    dd::Manager::GetInstance().AddBox2D(math::Vec2(0.855f, top), math::Vec2(0.995f, top + rowHeight * static_cast<float>(shown)),
                                        kWhite);
}

void ZELActorTestState::DrawBubbleTest()
{
    if (bubbleKind_ == kBubbleNone) return;
    FontManager& fonts = FontManager::GetInstance();
    const float scale = ScreenScale();
    const math::Vec2 anchor = GetBubbleAnchor();
    switch (bubbleKind_) {
    case kBubbleOrder: {
        // The anchor is set again in each frame, since it follows both the animated head and a
        // drag in progress.
        orderBubble_->anchor = anchor;
        orderBubble_->Render(math::Vec2(0.0f, 0.0f), scale);
        const math::Vec2 half(0.003f, 0.005f);
        dd::Manager::GetInstance().AddBox2D(anchor - half, anchor + half, kAnchorBox);
        break;
    }
    case kBubbleDialog: dialog_->Render(anchor, 0.0f, 1.0f); break;
    case kBubbleFloater: floater_->Render(math::Vec2(0.0f, 0.0f), scale); break;
    default: break;
    }
    const char* kinds[] = {"", "Bubble", "Dialog", "Floater"};
    const char* sides[] = {" [T]", " [L]", " [R]"};
    const char* side = bubbleKind_ == kBubbleFloater ? "" : sides[std::clamp(bubbleSide_, 0, 2)];
    // Divides the screen scale out again, so the numbers shown do not depend on it: a node offset
    // of 0.05 at scale 0.8 is held as 0.04 and shown as 0.050. A scale near zero shows zeros
    // instead of dividing by it.
    const math::Vec2 shown = scale > 0.01f ? bubbleOffset_ * (1.0f / scale) : math::Vec2(0.0f, 0.0f);
    fonts.PrintfColor(math::Vec2(0.3f, 0.012f), 0xFFFFFF32u, "%s%s offset: %.3f, %.3f", kinds[bubbleKind_], side,
                      static_cast<double>(shown.x), static_cast<double>(shown.y));
    fonts.Printf(math::Vec2(0.3f, 0.037f), "%s", "Drag bubble/text to change its offset or");
    fonts.Printf(math::Vec2(0.3f, 0.054f), "%s", "click on animation to tie bubble/text with it.");
    fonts.Printf(math::Vec2(0.3f, 0.079f), "%s", "Press L key to reload offset from data.");
    if (bubbleKind_ == kBubbleFloater) fonts.Printf(math::Vec2(0.3f, 0.096f), "%s", "Press Q to trigger bonus.");
}

void ZELActorTestState::DrawInspector()
{
    // Must be called with the inspector open, since the pointer is used unchecked.
    const Inspector& inspector = *inspector_;
    FontManager& fonts = FontManager::GetInstance();
    const bones::VAnimInstance& slot = slots_[static_cast<size_t>(inspector.slot)];
    fonts.PrintfColor(math::Vec2(0.3f, 0.012f), kGreen, "Anim: %s", inspector.displayName.c_str());
    fonts.PrintfColor(math::Vec2(0.3f, 0.029f), kYellow, "File: %s.va1", inspector.animation.c_str());
    fonts.Printf(math::Vec2(0.3f, 0.054f), "BoneRig:  %s", boneRig_.c_str());
    fonts.Printf(math::Vec2(0.3f, 0.071f), "BaseAnim: %s", baseAnimation_.c_str());
    const int32_t frames = inspector.frameCount;
    const auto step = static_cast<int32_t>(std::floor(slot.time / inspector.frameTime));
    // Wraps the running time into the frame range, also for negative time. With frames of 0.1 and
    // 8 of them, time 0.35 gives step 3 and frame 3, while step -1 gives frame 7. An animation of
    // no frames shows 0, which avoids a modulo by zero.
    const int32_t frame = frames > 0 ? ((step % frames) + frames) % frames : 0;
    // The rate includes both speed factors: an actor speed of 1, a viewer speed of 2 and a frame
    // time of 0.1 show 20 fps.
    fonts.Printf(math::Vec2(0.3f, 0.096f), "Frame: %2i/%2i  [%.1f fps]", frame, frames,
                 static_cast<double>(actorSpeed_ * animationSpeed_ / inspector.frameTime));

    // This is the running text position, which printObject captures by reference and moves down a
    // line for each object.
    float y = 0.17f;
    const float line = PixelsY(kInspectorLinePixels);
    const auto printObject = [&](const InspectorObject& object) {
        // Red marks an object that several groups claim, or one group twice, and it takes
        // precedence over white and grey. Grey is for objects the rig lists but the animation does
        // not have.
        const num::ColorARGB colour = object.groups.size() >= 2 ? 0xFFFF3232u : object.inAnimation ? kWhite : kGrey;
        fonts.PrintfColor(math::Vec2(0.01f, y), colour, "  %s", object.name.c_str());
        // Whether the picture loaded is known once the figure has been drawn.
        const bones::VAnimInstance::PartData* part = slot.FindPart(num::HashedName(object.name));
        const bool hasSprite = part && part->sprite.HasImage();
        fonts.PrintfColor(math::Vec2(0.12f, y), hasSprite ? kWhite : kRed, "%s", object.spriteName.c_str());
        y += line;
    };
    for (size_t g = 0; g < inspector.groups.size(); ++g) {
        const InspectorGroup& group = inspector.groups[g];
        fonts.PrintfColor(math::Vec2(0.01f, y), kYellow, "\"%s\" group:", group.name.c_str());
        fonts.PrintfColor(math::Vec2(0.12f, y), 0xFFFF9600u, "PostCat: %s", group.postCategory.c_str());
        y += line;
        if (group.parts.empty()) {
            fonts.Printf(math::Vec2(0.01f, y), "%s", "  [NO OBJECTS]");
            y += line;
        }
        // The objects are filtered by group index, so they keep their sorted order, and one that
        // belongs to two groups is printed under both.
        for (const InspectorObject& object : inspector.objects) {
            if (std::find(object.groups.begin(), object.groups.end(), static_cast<int32_t>(g)) != object.groups.end()) {
                printObject(object);
            }
        }
    }
    fonts.PrintfColor(math::Vec2(0.01f, y), 0xFFE132E1u, "%s", "Ungrouped:");
    // Ungrouped objects come from the animation alone, as no rig group names them. The check runs
    // first because the heading's second column appears only if there is something to list.
    const bool anyUngrouped = std::any_of(inspector.objects.begin(), inspector.objects.end(),
                                          [](const InspectorObject& object) { return object.groups.empty(); });
    if (!anyUngrouped) {
        y += line;
        fonts.PrintfColor(math::Vec2(0.01f, y), kGrey, "%s", "  [NO OBJECTS]");
        return;
    }
    fonts.PrintfColor(math::Vec2(0.12f, y), kRed, "%s", "PostCat: [NONE]");
    y += line;
    for (const InspectorObject& object : inspector.objects) {
        if (object.groups.empty()) printObject(object);
    }
}

// Prints from helpY_ on and leaves it below the last line, so several calls in one frame form a
// single column. The first line of the first call shares its row with the heading.
void ZELActorTestState::DrawHelp(const std::vector<const char*>& lines)
{
    FontManager& fonts = FontManager::GetInstance();
    for (size_t i = 0; i < lines.size(); ++i) {
        // One heading for all groups, at the top of the help.
        if (i == 0) fonts.Printf(math::Vec2(0.7f, PixelsY(kHelpTopPixels)), "%s", "Help:");
        fonts.Printf(math::Vec2(0.731f, helpY_), "%s", lines[i]);
        helpY_ += PixelsY(kHelpLinePixels);
    }
}
