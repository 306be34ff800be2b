// The vertex-animation widget ("vanim"): plays a random animation of the current mouse state's
// list, switches list when the mouse state changes and, when looping, chooses again each time
// an animation ends. Names that fail to load are remembered and not asked for again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "scene/bones/vanim_instance.h"
#include "ui/ui_widget.h"

namespace ui {

class UIVAnimWidget : public UIWidget {
public:
    static constexpr int32_t kRenderAtPos = 0;
    static constexpr int32_t kRenderAtCenter = 1;

    UIVAnimWidget(UIWidget* parent, const std::string& name);
    ~UIVAnimWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    void LoadImages(bool recursive) override;
    void ReleaseCache(bool destroy) override;
    void OnReloadResources() override;
    bool HasStateImage(int32_t index) const override;
    UIWidget* Clone() override;

    // Plays the named animation once ("" for none); failed names are not asked for again.
    void StartVAnim(const std::string& name);

    // "RenderAtPos" gives 0; anything else (case counts) gives 1.
    static int32_t ParseRenderType(const std::string& text);
    static const char* RenderTypeName(int32_t type);

    bones::VAnimInstance& GetInstance() { return instance_; }
    const bones::VAnimInstance& GetInstance() const { return instance_; }
    // Lists of states 0 (off), 1 (over), 2 (click).
    const num::HashedNameList& GetStateList(int32_t state) const;
    void SetStateList(int32_t state, const std::string& names);
    const std::vector<std::string>& GetFailedNames() const { return failedNames_; }
    int32_t GetRenderType() const { return renderType_; }
    void SetRenderType(int32_t type) { renderType_ = type; }
    bool IsLooping() const { return looping_; }
    void SetLooping(bool on) { looping_ = on; }
    float GetVideoScale() const { return videoScale_; }
    void SetVideoScale(float scale) { videoScale_ = scale; }
    bool IsRestartPending() const { return restartPending_; }
    int32_t GetLastState() const { return lastState_; }

private:
    // The anchor point: the screen position, or the centre.
    math::Vec2 AnchorPoint() const;
    // A random name of a list ("" for an empty list).
    static std::string PickVAnimName(const num::HashedNameList& list);

    bones::VAnimInstance instance_;
    num::HashedNameList stateLists_[3];
    std::vector<std::string> failedNames_;
    int32_t renderType_ = kRenderAtCenter;
    bool looping_ = true;
    float videoScale_ = 1.0f;
    bool restartPending_ = true;
    int32_t lastState_ = 0;
};

} // namespace ui
