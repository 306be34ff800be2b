// The actor viewer, a developer screen: the game's actors with their vertex animations four side
// by side, each with the chair, reclining chair or bed its pose needs. Keys switch actors,
// animations, chairs, hair colour and style, flip, scale and speed; keys 1 to 8 try the order
// bubble, the dialog window and the floating texts over a figure, which the mouse drags to tune
// their offsets; a click on a figure opens an inspector of its parts and their sprite groups.
// Reached by F9 from the menu or a level while cheats are on; Esc goes back there.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "gameflow/ui_state.h"
#include "scene/bones/vanim_instance.h"

class Shader;
class ZELAutoFormBubble;
class ZELBubble;
class ZELFloater;
class ZELShaderHook;

namespace hst {
class HSTAutosizeWindow;
}

class ZELActorTestState : public gameflow::UIState {
public:
    static constexpr const char* kStateName = "actor_test";
    static constexpr const char* kTransition = "fade";
    static constexpr const char* kGameState = "game";
    static constexpr const char* kMenuState = "menu";
    // The chair when no chair animation is found, the reclining chair and the bed.
    static constexpr const char* kDefaultChair = "env1_chair_01";
    static constexpr const char* kRecliningChair = "env1_chair_04";
    static constexpr const char* kBed = "env2_facial_bed";
    static constexpr const char* kHueShader = "ZELChangeHue";
    static constexpr int32_t kSlotCount = 4;
    static constexpr int32_t kPageStep = 10;
    static constexpr int32_t kGreyStep = 51;
    static constexpr float kSpeedStep = 0.05f;
    static constexpr float kMinSpeed = 0.05f;
    static constexpr float kMaxSpeed = 3.0f;
    // The floater test keeps adding texts while it holds fewer than this.
    static constexpr size_t kFloaterTexts = 16;

    enum BubbleKind : int32_t { kBubbleNone = 0, kBubbleOrder = 1, kBubbleDialog = 2, kBubbleFloater = 3 };
    enum BubbleSide : int32_t { kSideTop = 0, kSideLeft = 1, kSideRight = 2 };

    // One part's sprite variant: the post category its group's actor field names.
    struct PartOverride {
        int32_t nameHash = 0;
        std::string partName;
        std::string postCategory;
    };

    // A sprite group of the rig in the inspector, and one object of its list.
    struct InspectorGroup {
        std::string name;
        std::string postCategory;
        std::vector<std::string> parts;
    };
    struct InspectorObject {
        std::string name;
        // Indices into the groups that name it.
        std::vector<int32_t> groups;
        // The animation has a part of that name.
        bool inAnimation = false;
        std::string spriteName;
    };
    struct Inspector {
        int32_t slot = 0;
        std::string animation;
        std::string displayName;
        int32_t frameCount = 0;
        float frameTime = 1.0f;
        std::vector<InspectorGroup> groups;
        std::vector<InspectorObject> objects;
    };

    explicit ZELActorTestState(camera::FbCamera* camera);
    ~ZELActorTestState() override;

    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    // The plain grey background.
    bool RenderBelowUI() override;
    // The figures, lists, texts and bubbles.
    bool RenderAboveUI() override;
    void OnKeyDown(const input::KeyState& key) override;
    void OnMousePress(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) override;
    void OnMouseWheel(int32_t direction, const input::MouseState& state) override;

    // Set by the game state's F9, so Esc returns to the level.
    void SetFromGame(bool on) { fromGame_ = on; }
    bool IsFromGame() const { return fromGame_; }

    // "customer_leftface_idle" -> "[L] idle": the text after the second "_" (the first when
    // there is only one) behind the facing's letter, "?" for no known facing; a name without
    // "_" stays as it is.
    static std::string DisplayName(const std::string& animation);
    // The positions of the layout.
    static math::Vec2 SlotPosition(int32_t slot, bool unscaled);
    static math::Vec2 ListRowPosition(int32_t row);

    // Chooses the actor of that record name (see the file's notes for what stays when the
    // records are missing).
    void SelectActor(const std::string& name);

    const std::vector<std::string>& GetActorNames() const { return actorNames_; }
    int32_t GetActorIndex() const { return actorIndex_; }
    const std::string& GetActorName() const { return actorName_; }
    const std::string& GetBaseAnimation() const { return baseAnimation_; }
    const std::vector<std::string>& GetAnimationNames() const { return animationNames_; }
    const std::vector<PartOverride>& GetPartOverrides() const { return overrides_; }
    int32_t GetFirstAnimation() const { return firstAnimation_; }
    const bones::VAnimInstance& GetSlot(int32_t slot) const { return slots_[static_cast<size_t>(slot)]; }
    const std::vector<std::string>& GetChairNames() const { return chairNames_; }
    int32_t GetChairIndex() const { return chairIndex_; }
    const bones::VAnimInstance& GetChair() const { return chair_; }
    const bones::VAnimInstance& GetRecliningChair() const { return recliningChair_; }
    const bones::VAnimInstance& GetBed() const { return bed_; }
    int32_t GetHairColorIndex() const { return hairColorIndex_; }
    int32_t GetBackgroundGrey() const { return backgroundGrey_; }
    float GetAnimationSpeed() const { return animationSpeed_; }
    bool IsAlternativeHair() const { return alternativeHair_; }
    bool IsFlipped() const { return flipped_; }
    bool AreAxesShown() const { return axes_; }
    bool IsUnscaled() const { return unscaled_; }
    int32_t GetBubbleKind() const { return bubbleKind_; }
    int32_t GetBubbleSide() const { return bubbleSide_; }
    int32_t GetBubbleSlot() const { return bubbleSlot_; }
    const math::Vec2& GetBubbleOffset() const { return bubbleOffset_; }
    bool IsDragging() const { return dragging_; }
    const Inspector* GetInspector() const { return inspector_.get(); }
    ZELBubble& GetOrderBubble() const { return *orderBubble_; }
    hst::HSTAutosizeWindow& GetDialog() const { return *dialog_; }
    ZELFloater& GetFloater() const { return *floater_; }
    ZELAutoFormBubble* GetAutoFormBubble() const { return autoForm_.get(); }
    const num::HashedNameList& GetAutoFormItems() const { return autoFormItems_; }
    // Where the bubble of the current kind hangs now.
    math::Vec2 GetBubbleAnchor() const;

private:
    void SetupWidgets();
    void BuildActorNames();
    void BuildChairNames();
    void MoveActor(int32_t step);
    void FillSlots();
    void ApplyHairColor();
    void ApplyHairStyle();
    void SetBubbleKind(int32_t kind, int32_t side);
    void ShowBubble();
    void ReloadBubbleOffset();
    void ReplaceAutoFormBubble();
    void AddAutoFormItems(int32_t state, bool accessory);
    void OpenInspector(int32_t slot);
    // True when the key was the viewer's.
    bool OnViewerKey(int32_t code);
    bool OnCommonKey(int32_t code);
    bool HitsBubble(const math::Vec2& point);
    float ScreenScale() const;
    float FigureScale() const;
    void DrawFigure(bones::VAnimInstance& figure, const math::Vec2& position, bool unscaled);
    void DrawTexts();
    void DrawHairStrip();
    void DrawAnimationList();
    void DrawBubbleTest();
    void DrawInspector();
    void DrawHelp(const std::vector<const char*>& lines);

    std::vector<std::string> actorNames_;
    int32_t actorIndex_ = 0;
    std::string actorName_;
    std::string boneRig_;
    std::string baseAnimation_;
    float actorScale_ = 1.0f;
    float actorSpeed_ = 1.0f;
    std::vector<PartOverride> overrides_;
    std::vector<std::string> animationNames_;
    int32_t firstAnimation_ = 0;
    std::array<bones::VAnimInstance, kSlotCount> slots_;
    std::vector<std::string> chairNames_;
    int32_t chairIndex_ = 0;
    bones::VAnimInstance chair_;
    bones::VAnimInstance recliningChair_;
    bones::VAnimInstance bed_;
    int32_t hairColorIndex_ = -1;
    std::unique_ptr<Shader> hueShader_;
    std::unique_ptr<ZELShaderHook> hairHook_;
    int32_t backgroundGrey_ = 0;
    float animationSpeed_ = 1.0f;
    bool alternativeHair_ = false;
    bool flipped_ = false;
    bool axes_ = false;
    bool unscaled_ = false;
    int32_t bubbleKind_ = kBubbleNone;
    int32_t bubbleSide_ = kSideTop;
    int32_t bubbleSlot_ = 1;
    math::Vec2 bubbleOffset_{0.0f, 0.0f};
    bool dragging_ = false;
    math::Vec2 grabOffset_{0.0f, 0.0f};
    std::unique_ptr<ZELBubble> orderBubble_;
    std::unique_ptr<hst::HSTAutosizeWindow> dialog_;
    std::unique_ptr<ZELFloater> floater_;
    std::unique_ptr<ZELAutoFormBubble> autoForm_;
    num::HashedNameList autoFormItems_;
    std::unique_ptr<Inspector> inspector_;
    bool fromGame_ = false;
    // The help lines' running height within one frame.
    float helpY_ = 0.0f;
};
