// UI themes: scalable frames for widgets. A skin is, per mouse state (off, over, click), either
// one image stretched over the widget or a nine-slice picture (four corners, four edges and a
// centre) laid out with one corner size. A theme file (tables "Settings" and "Skin") fills the
// process-wide skin set; a widget that names a skin holds a skin element of that name.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/math_vector.h"
#include "core/named_set.h"

namespace ui {

class UISprite;

// One mouse state of a skin: nine slices (slots 0..8, "TL" ... "BR") and a single image
// (slot 9), drawn alone when the single flag is set.
class UISkinState {
public:
    static constexpr int kSlotCount = 10;
    static constexpr int kSingleSlot = 9;
    // The table keys of slots 0..8.
    static constexpr std::array<const char*, 9> kSliceKeys = {"TL", "TC", "TR", "CL", "CC",
                                                              "CR", "BL", "BC", "BR"};

    UISkinState();
    ~UISkinState();
    UISkinState(const UISkinState&) = delete;
    UISkinState& operator=(const UISkinState&) = delete;

    // Slot 0..9; out-of-range slots answer the single image.
    UISprite& GetPart(int slot);
    const UISprite& GetPart(int slot) const;

    bool IsSingle() const { return single_; }
    void SetSingle(bool on) { single_ = on; }

    // The sprite whose size is the corner size: slot 9 when single, else slot 0.
    UISprite& GetDefiningPart() { return GetPart(single_ ? kSingleSlot : 0); }
    const UISprite& GetDefiningPart() const { return GetPart(single_ ? kSingleSlot : 0); }
    // Whether the defining sprite has an image or a sprite-set instance with frames.
    bool HasImage() const;
    // The displayed size of the defining sprite; (0, 0) when it has no image.
    math::Vec2 GetCornerSize() const;

private:
    // Frees a slot's sprite where its type is complete.
    struct PartDeleter {
        void operator()(UISprite* sprite) const;
    };
    std::array<std::unique_ptr<UISprite, PartDeleter>, kSlotCount> parts_;
    bool single_ = false;
};

// One skin of a theme.
class UISkinData {
public:
    static constexpr int kStateCount = 3;  // 0 mouse off, 1 mouse over, 2 mouse click

    explicit UISkinData(std::string name, bool clampSize = true);
    ~UISkinData();
    UISkinData(const UISkinData&) = delete;
    UISkinData& operator=(const UISkinData&) = delete;

    const std::string& GetName() const { return name_; }
    bool GetClampSize() const { return clampSize_; }
    void SetClampSize(bool on) { clampSize_ = on; }

    // State 0..2; anything else answers state 0.
    UISkinState& GetState(int index);
    const UISkinState& GetState(int index) const;

private:
    std::string name_;
    std::array<UISkinState, kStateCount> states_;
    bool clampSize_ = true;
};

// The skin as one widget uses it. It keeps the skin's name and finds the skin again after a
// theme load, so a theme reload never leaves it on a deleted skin. Owned by its widget.
class UISkinElement {
public:
    explicit UISkinElement(std::string name);

    const std::string& GetName() const { return name_; }
    // The skin of that name in the current theme; null when the theme has none.
    UISkinData* GetSkin() const;
    // 1 / corner size of the state drawn last; (0, 0) before the first draw.
    math::Vec2 GetInverseCornerSize() const { return inverseCorner_; }

private:
    friend class UISkin;

    std::string name_;
    // The skin found for theme generation generation_; found again when the theme changed.
    mutable UISkinData* skin_ = nullptr;
    mutable uint64_t generation_ = 0;
    // Reset with the binding: a new skin has its own corner size.
    mutable math::Vec2 inverseCorner_{0.0f, 0.0f};
};

// The process-wide skin set, keyed by skin name without regard to case.
class UISkin {
public:
    // The set, empty until a theme is loaded.
    static UISkin& Instance();
    // Tests only: delete every skin.
    static void ResetForTests();

    // Hands the widgets their skin operations (element by name, its name, its deletion, size
    // snapping). Loading a theme does it too; calling it again changes nothing.
    static void InstallWidgetLinks();

    // Replaces all skins by the skins of the theme file. False (with a log line and an empty
    // set) when the file cannot be run.
    bool Load(const std::string& fileName);
    // Deletes every skin.
    void Clear();

    // A new element for the skin of that name (without a skin when the set has none); the
    // caller owns it.
    UISkinElement* CreateElement(const std::string& name) const;
    // Draws the element for mouse state 0..2 over the rectangle (screen units).
    void DrawElement(UISkinElement* element, int state, const math::Vec2& position, const math::Vec2& size,
                     num::ColorARGB color) const;
    // The size a widget of the requested size takes: whole multiples of the corner size.
    math::Vec2 SnapSize(const UISkinElement* element, const math::Vec2& size) const;
    // Empty name: the slot's sprite is released; otherwise it shows the image with the full
    // UV rectangle at the image's displayed size.
    static void SetPartImage(UISkinState& state, int slot, const std::string& imageName);

    UISkinData* Find(const std::string& name) const { return skins_.Find(name); }
    size_t GetCount() const { return skins_.GetCount(); }
    // Changes with every load or clear; elements look their skin up again when it moved on.
    uint64_t GetGeneration() const { return generation_; }
    // The rescale factor of the last theme loaded (1 when it was not rescaled).
    float GetScale() const { return scale_; }

private:
    UISkin();

    num::NamedSet<UISkinData*> skins_;
    uint64_t generation_ = 1;
    float scale_ = 1.0f;
};

}  // namespace ui
