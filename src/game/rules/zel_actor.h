// Every person of the salon, customers and staff: the framework's actor with the game's look on
// top: the hair colour drawn from the actor's colour lists and tinted by a hue shader, two hair
// styles, texture swaps and animation overrides from the animation-modifier table, patience
// hearts over waiting customers, side-facing bubbles for seated customers, bubble anchors from
// the anchor table, morphing into another actor record and a spawn tile cleaners return to.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "hst/world/hst_actor.h"
#include "ui/ui_sprite.h"

class Shader;

// Binds a shader around the drawing of the animation parts it is hooked to (none while null).
class ZELShaderHook : public bones::VAnimRenderHook {
public:
    void Begin() override;
    void End() override;
    Shader* shader = nullptr;
};

class ZELActor : public hst::HSTActor {
public:
    // Tries beyond the first draw when the new colour must differ from the current one.
    static constexpr int32_t kHairColorRetries = 5;
    // The hearts' sprites: low, half, full.
    static constexpr int32_t kHeartLow = 0;
    static constexpr int32_t kHeartHalf = 1;
    static constexpr int32_t kHeartFull = 2;

    // One heart of the patience row: which sprite, where (x offset in heart widths from the
    // row's base) and its alpha byte.
    struct HeartDraw {
        int32_t sprite = kHeartFull;
        float offsetWidths = 0.0f;
        uint32_t alpha = 255;
    };
    // The row for patience left f (0..1) shown as the given number of hearts.
    static std::vector<HeartDraw> LayoutPatienceHearts(float patienceLeft, int32_t hearts);

    explicit ZELActor(hst::HSTLevel* level);
    ~ZELActor() override;

    // The framework's Init; on success the actor takes a hair colour from its first list,
    // remembers the record it was made from (what "morph" suffixes apply to), finds its spawn
    // tile from the stage's actor list and takes its anchors from the anchor table.
    bool Init(const std::string& data) override;
    // The framework's tick with the salon's rules: actors in the staff bed's room draw in front
    // of it, idle cleaners walk back to where they came in.
    void Tick(float frameTime) override;
    // Hair tint, the framework's drawing, the patience hearts, then the overlay.
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    // The hair's hue shader adds the highlight to the tinted hair instead of tinting it.
    void OnHighlightPass(bool drawing) override;
    // The outline's copies take the outline colour everywhere, the hair too: its hue shader
    // stands aside while they are drawn.
    void DrawGlow(const math::Vec2& cameraOffset, float zoom) override;
    // The framework's request; then texture swaps, overrides and anchors of the new animation.
    bool SetAnimation(const std::string& name, bool loop, bool force, const std::string& extraName = {}) override;
    // An order bubble; seated, reclining, pool and mud customers get it beside them.
    void ShowBubble(const std::vector<std::string>& content) override;
    void ReplaceBubble(hst::HSTBubble* bubble) override;
    // The bubble kind answers the anchor of the current animation when the table has one.
    bool GetAttachNodePosition(int32_t kind, int32_t index, math::Vec2& out) override;
    // The framework's part refresh, then the hair style's part names.
    void RefreshPartNames() override;

    // A colour at random from the first list, or from the new-colour list. An empty list is
    // filled from the hair-colour table for the actor's record first; nothing changes while it
    // stays empty. Avoiding the current colour only works with two colours or more to choose from.
    void PickHairColor(bool useNewColors, bool avoidCurrent);
    // Stored, and handed to the hue shader that tints the hair when there is one.
    void SetHairColor(num::ColorARGB color);
    // Flips between the two hair styles; the refresh of the part names lets the hair follow.
    void ToggleHairStyle();
    // Takes on the look of the record named base record + "_" + suffix (the base record itself
    // for an empty suffix). False, logged, when the table has no such record.
    bool Morph(const std::string& suffix);

    // The hue shader drawn around the hair parts of the instance (none: plain hair).
    void ApplyHairColor(bones::VAnimInstance& body, Shader* shader);
    // The same through a hook of the caller's, for figures drawn without an actor.
    static void ApplyHairColor(bones::VAnimInstance& body, ZELShaderHook& hook, Shader* shader);
    // "hair01" <-> "hair02" (and the hairtie and hairback variants) in the hair parts' names.
    static void ApplyHairStyle(bones::VAnimInstance& body, int32_t style);
    // Texture swaps and overrides the modifier record of the current animation asks for.
    void UpdateTextures();
    // The anchors of the current animation, facing and pose; the Init ones when none.
    void UpdateAnchors();
    // The patience hearts over the actor's waiting group.
    virtual void DrawPatienceHearts(const math::Vec2& cameraOffset, float zoom);
    // Lying on a bed facing away or towards the player: the bed is drawn over the figure, so the
    // controller draws the hearts once the whole group is down.
    bool LeavesHeartsToController() const;
    // Whether this member's drawing carries its group's row of hearts: only its first visible
    // member's does.
    bool ShowsGroupHearts() const;
    // The screen box of the heart row as last drawn; false when this actor drew none yet.
    bool GetHeartRowBounds(math::Vec2& low, math::Vec2& high) const;

    num::ColorARGB GetHairColor() const { return hairColor_; }
    int32_t GetHairStyle() const { return hairStyle_; }
    const num::HashedName& GetBaseRecord() const { return baseRecord_; }
    std::vector<num::ColorARGB>& GetHairColors() { return hairColors_; }
    std::vector<num::ColorARGB>& GetNewHairColors() { return newHairColors_; }
    Shader* GetHueShader() const { return hueShader_.get(); }
    Shader* GetBlurShader() const { return blurShader_.get(); }
    int32_t GetSpawnTileX() const { return spawnX_; }
    int32_t GetSpawnTileY() const { return spawnY_; }
    const num::HashedName& GetUtilityProp() const { return utilityProp_; }
    void SetUtilityProp(const std::string& prop) { utilityProp_ = num::HashedName(prop); }
    // The bubble anchor and the second anchor now (pixels of the actor's art).
    const math::Vec2& GetBubbleAnchor() const { return anchorB_; }
    const math::Vec2& GetSecondAnchor() const { return anchorH_; }
    // Drawn after the actor; not owned.
    void SetOverlay(hst::HSTObj* overlay) { overlay_ = overlay; }
    const ui::UISprite& GetHeartSprite(int32_t which) const { return hearts_[static_cast<size_t>(which)]; }

private:

    // A replacement of the record's texture entries of that key, and of its repeats key_, key__...
    void ApplyTextureEntries(const void* record, const std::string& key, const char* because);
    // The stage's bed rule for this tick: true when the sort offset was raised.
    bool RaiseNearBed(const char* bedName);
    // One heart's outline through the blur shader; keep: worth keeping for the next frame.
    void DrawHeartOutline(ui::UISprite& sprite, bool keep);

    std::unique_ptr<Shader> hueShader_;
    std::unique_ptr<Shader> blurShader_;
    std::unique_ptr<ZELShaderHook> hairHook_;
    std::vector<num::ColorARGB> hairColors_;
    std::vector<num::ColorARGB> newHairColors_;
    // 0 for none.
    num::ColorARGB hairColor_ = 0;
    std::array<ui::UISprite, 3> hearts_;
    // Where the heart row stood when last drawn, and the hearts' width: a row that stands still
    // has its outlines kept by the device.
    math::Vec2 heartRowAt_{-1.0f, -1.0f};
    float heartRowWidth_ = 0.0f;
    math::Vec2 heartsLow_{0.0f, 0.0f};
    math::Vec2 heartsHigh_{0.0f, 0.0f};
    hst::HSTObj* overlay_ = nullptr;
    int32_t hairStyle_ = 0;
    int32_t spawnX_ = 0;
    int32_t spawnY_ = 0;
    num::HashedName baseRecord_;
    num::HashedName utilityProp_;
    // The anchors set at Init and the ones of the current animation.
    math::Vec2 initAnchorB_{0.0f, 0.0f};
    math::Vec2 initAnchorH_{0.0f, 0.0f};
    math::Vec2 anchorB_{0.0f, 0.0f};
    math::Vec2 anchorH_{0.0f, 0.0f};
    // Set while an override plays: an override of the override is not followed (no loops).
    bool overriding_ = false;
};
