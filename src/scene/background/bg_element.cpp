/*
 * Holds the placement that the kinds of background element share, and the registry that makes
 * further kinds by type word. Load converts file values from design units to scene units, lets the
 * scene adjust them and stores a home record, which ResetToHome later restores. ScreenPos turns
 * scene units into screen units, where the view spans 0 to 1, and both culling and the editor box
 * build on it. A custom element comes from CustomComponentFactory::Create, which stamps it with
 * its word so that Save and Clone can name its type again.
 */
#include "scene/background/bg_element.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/log.h"
#include "core/named_set.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "graphics/debug_draw.h"
#include "scene/background/bg_scene.h"

namespace background {

namespace {

// The index is the Kind value, so the order must follow the enum from kPartSys to kSoftbody; a
// word out of place would load and save as another kind.
constexpr std::array<const char*, 10> kBGElementKindWords = {
    "partsys", "decal", "uvdecal", "bobdecal", "rotdecal", "glowdecal", "pandecal", "biped", "vanim", "softbody",
};

} // namespace

BGElement::BGElement(BGScene* scene, int32_t kind) : kind_(kind), scene_(scene)
{
    const math::Vec2 screen = BGScene::GetScreenSize();
    // Until an extent is computed, the element counts as a box of 64 by 64 pixels: on a screen
    // 1280 wide the half width is 32 / 1280 = 0.025.
    halfExtents_ = {32.0f / screen.x, 32.0f / screen.y};
}

BGElement::~BGElement() = default;

const char* BGElement::KindName(int32_t kind)
{
    if (kind < 0 || kind >= static_cast<int32_t>(kBGElementKindWords.size())) return "unknown";
    return kBGElementKindWords[static_cast<size_t>(kind)];
}

int32_t BGElement::KindFromName(const std::string& word)
{
    for (size_t i = 0; i < kBGElementKindWords.size(); ++i) {
        if (num::EqualsNoCase(word, kBGElementKindWords[i])) return static_cast<int32_t>(i);
    }
    return kUnset;
}

std::string BGElement::GetTypeName() const
{
    // Both kCustom and kUnset lie above kSoftbody, so an element with no kind yet gives its custom
    // word, which is empty until SetCustomType.
    if (kind_ > kSoftbody) return customType_;
    return KindName(kind_);
}

void BGElement::SetCustomType(const std::string& word)
{
    customType_ = word;
    kind_ = kCustom;
}

void BGElement::DrawEditor(const math::Vec2& scroll, float zoom)
{
    const math::Vec2 centre = ScreenPos(scroll, zoom);
    const math::Vec2 half = size_ * (zoom * 0.5f);
    dd::Manager::GetInstance().AddBox2D(centre - half, centre + half, 0xFFFF0000u, false);
}

void BGElement::Tick(float) {}

void BGElement::Load(const script::LuaObject& table)
{
    using SH = script::ScriptHelper;
    const math::Vec2 fileSize = BGScene::ToSceneUnits(SH::GetTableVec2(table, "Size", size_));
    const math::Vec2 fileSizeDesign = fileSize;
    if (scene_) {
        // The size comes first because AdjustPosition needs it both as it was before the scene's
        // adjustment and after.
        size_ = scene_->AdjustSize(fileSize);
    } else {
        size_ = fileSize;
    }
    const math::Vec2 filePos = BGScene::ToSceneUnits(SH::GetTableVec2(table, "Pos", {0.0f, 0.0f}));
    position_ = scene_ ? scene_->AdjustPosition(filePos, fileSizeDesign, size_) : filePos;
    direction_ = BGScene::ToSceneUnits(SH::GetTableVec2(table, "Dir", {0.0f, 0.0f}));
    sort_ = SH::GetTableFloat(table, "Sort", 0.0f);
    // The lists are sorted by this: a value that does not compare takes the default.
    if (!std::isfinite(sort_)) sort_ = 0.0f;
    rotation_ = SH::GetTableFloat(table, "Rotation", 0.0f);
    id_ = SH::GetTableString(table, "ID", "");
    anchor_ = position_;
    // The home record is taken after the conversions, so ResetToHome can copy it back without
    // converting again.
    homePosition_ = position_;
    homeSize_ = size_;
    homeDirection_ = direction_;
    homeAnchor_ = anchor_;
    homeSort_ = sort_;
    homeRotation_ = rotation_;
    loaded_ = true;
}

void BGElement::Save(script::WriteLua& writer)
{
    writer.WriteString("Type", GetTypeName());
    // Written for the design size, as the reader converts from it.
    writer.WriteVec2("Pos", BGScene::ToDesignUnits(position_));
    writer.WriteVec2("Size", BGScene::ToDesignUnits(size_));
    writer.WriteVec2("Dir", BGScene::ToDesignUnits(direction_));
    writer.WriteFloat("Sort", sort_);
    writer.WriteFloat("Rotation", rotation_);
    writer.WriteString("ID", id_);
}

void BGElement::UpdateExtent()
{
    // Half the longer side serves both axes: a size of 0.4 by 0.1 gives 0.2 each way.
    const float m = std::max(size_.x, size_.y) * 0.5f;
    halfExtents_ = {m, m};
}

void BGElement::ReloadImages() {}
void BGElement::OnReset() {}
void BGElement::ElementHook() {}

bool BGElement::IsOnScreen(const math::Vec2& scroll, float zoom) const
{
    const math::Vec2 c = ScreenPos(scroll, zoom);
    const math::Vec2 h = halfExtents_ * zoom;
    // At zoom 1 with a half extent of 0.1, a centre at x = 1.2 has its near edge at 1.1, past
    // 1.05, and is culled; a centre at 1.1 is kept.
    constexpr float kFar = 1.0f + kScreenMargin;
    if (c.x - h.x > kFar || c.y - h.y > kFar) return false;
    if (c.x + h.x < -kScreenMargin || c.y + h.y < -kScreenMargin) return false;
    return true;
}

bool BGElement::UsesImage(const std::string&) const { return false; }
std::string BGElement::GetResourceName() const { return {}; }
float BGElement::GetAlpha() const { return 1.0f; }
void BGElement::SetAlpha(float) {}
void BGElement::SetScale(const math::Vec2& scale) { scale_ = scale; }

// Leaves this element's size_, anchor_, scale_ and ID alone; the source's home size and anchor
// take effect through ResetToHome.
void BGElement::CopyFrom(const BGElement& other)
{
    position_ = other.position_;
    direction_ = other.direction_;
    sort_ = other.sort_;
    rotation_ = other.rotation_;
    homePosition_ = other.homePosition_;
    homeSize_ = other.homeSize_;
    homeDirection_ = other.homeDirection_;
    homeAnchor_ = other.homeAnchor_;
    homeSort_ = other.homeSort_;
    homeRotation_ = other.homeRotation_;
    loaded_ = other.loaded_;
}

bool BGElement::SetResource(const std::string&) { return false; }

math::Vec2 BGElement::ScreenPos(const math::Vec2& scroll, float zoom) const
{
    // Half the size moves from the corner to the centre before zooming: position 0.5, scroll 0.2,
    // size 0.2 and zoom 2 give (0.3 + 0.1) x 2 = 0.8.
    return (position_ - scroll + size_ * 0.5f) * zoom;
}

bool BGElement::HitTest(const math::Vec2& point) const
{
    // The point is in scene units, like position_. Sorting the corners per axis lets position 0.5
    // with size -0.2 cover 0.3 to 0.5.
    const math::Vec2 far = position_ + size_;
    const float x0 = std::min(position_.x, far.x);
    const float x1 = std::max(position_.x, far.x);
    const float y0 = std::min(position_.y, far.y);
    const float y1 = std::max(position_.y, far.y);
    return point.x >= x0 && point.x <= x1 && point.y >= y0 && point.y <= y1;
}

void BGElement::ResetToHome()
{
    // Before loading, the home record holds zeros and would collapse the element to nothing at the
    // origin.
    if (!loaded_) return;
    position_ = homePosition_;
    size_ = homeSize_;
    direction_ = homeDirection_;
    anchor_ = homeAnchor_;
    sort_ = homeSort_;
    rotation_ = homeRotation_;
    OnReset();
}

std::unique_ptr<BGElement> BGElement::Clone() const
{
    if (!scene_) return nullptr;
    std::unique_ptr<BGElement> copy = scene_->CreateElement(GetTypeName());
    // CopyFrom is virtual, so the new element's own class also takes over the fields it adds to
    // the common ones.
    if (copy) copy->CopyFrom(*this);
    return copy;
}

// ---- Custom kinds ----

struct CustomComponentFactory::Impl {
    static constexpr int kBuckets = 8;
    num::NamedSet<Record*> records;
    Impl()
    {
        records.InitBuckets(kBuckets);
    }
};

CustomComponentFactory::CustomComponentFactory() : impl_(std::make_unique<Impl>()) {}
CustomComponentFactory::~CustomComponentFactory() = default;

CustomComponentFactory& CustomComponentFactory::Instance()
{
    // Built on the first call, so code that registers kinds during static initialisation finds a
    // ready registry.
    static CustomComponentFactory factory;
    return factory;
}

bool CustomComponentFactory::Register(const std::string& word, Creator creator, const std::string& brushName,
                                      BrushCreator brushCreator)
{
    if (word.empty() || !creator) {
        LOG_MSG(MSG_WARNING) << "Custom background element needs a type word and a creator";
        return false;
    }
    auto record = std::make_unique<Record>();
    record->creator = std::move(creator);
    record->brushName = brushName;
    record->brushCreator = std::move(brushCreator);
    if (!impl_->records.Add(word, record.get())) {
        LOG_MSG(MSG_WARNING) << "Custom background element already registered: " << word;
        return false;
    }
    // Ownership is given up only after Add has taken the pointer; when the word is taken, the
    // unique_ptr still frees the record on return.
    record.release();
    return true;
}

bool CustomComponentFactory::Unregister(const std::string& word)
{
    if (!impl_->records.Contains(word)) return false;
    impl_->records.Remove(word);
    return true;
}

const CustomComponentFactory::Record* CustomComponentFactory::Find(const std::string& word) const
{
    return impl_->records.Find(word);
}

std::unique_ptr<BGElement> CustomComponentFactory::Create(const std::string& word, BGScene* scene) const
{
    const Record* record = Find(word);
    if (!record) return nullptr;
    std::unique_ptr<BGElement> element = record->creator(scene);
    // Replaces whatever kind the creator set, so GetTypeName returns the registered word and a
    // saved scene names the same creator.
    if (element) element->SetCustomType(word);
    return element;
}

size_t CustomComponentFactory::GetCount() const { return impl_->records.GetCount(); }

void CustomComponentFactory::Clear() { impl_->records.Clear(); }

} // namespace background
