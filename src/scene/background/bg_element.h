// One animated item of a background scene: the common placement, home record and type word of
// every kind, and the process-wide registry of element kinds that are not built in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/math_vector.h"

namespace script {
class LuaObject;
class WriteLua;
} // namespace script

namespace background {

class BGScene;

class BGElement {
public:
    // Built-in kinds; a custom kind is 11, an element whose kind is not set yet 12.
    enum Kind : int32_t {
        kPartSys = 0,
        kDecal = 1,
        kUVDecal = 2,
        kBobDecal = 3,
        kRotDecal = 4,
        kGlowDecal = 5,
        kPanDecal = 6,
        kBiped = 7,
        kVAnim = 8,
        kSoftbody = 9,
        kCustom = 11,
        kUnset = 12,
    };
    // Elements are culled with this much screen around the view.
    static constexpr float kScreenMargin = 0.05f;

    BGElement(BGScene* scene, int32_t kind);
    virtual ~BGElement();
    BGElement(const BGElement&) = delete;
    BGElement& operator=(const BGElement&) = delete;

    // The type word of a built-in kind ("unknown" for any other number), and the kind of a word
    // (ignoring case; kUnset when no word matches).
    static const char* KindName(int32_t kind);
    static int32_t KindFromName(const std::string& word);

    // ---- Per kind ----
    virtual void Render(const math::Vec2& scroll, float zoom) = 0;
    // A red box over the element and its ID (developer overlay).
    virtual void DrawEditor(const math::Vec2& scroll, float zoom);
    virtual void Tick(float dt);
    // The common keys ("Pos", "Size", "Dir", "Sort", "Rotation", "ID"), converted from the
    // design size, then the home record.
    virtual void Load(const script::LuaObject& table);
    virtual void Save(script::WriteLua& writer);
    virtual void UpdateExtent();
    virtual void ReloadImages();
    virtual void OnReset();
    virtual void ElementHook();
    virtual bool IsOnScreen(const math::Vec2& scroll, float zoom) const;
    virtual bool UsesImage(const std::string& name) const;
    virtual std::string GetResourceName() const;
    virtual float GetAlpha() const;
    virtual void SetAlpha(float alpha);
    virtual void SetScale(const math::Vec2& scale);
    virtual void CopyFrom(const BGElement& other);
    // Built-in kinds take their picture, animation or system by name; false when it failed.
    virtual bool SetResource(const std::string& name);

    // ---- Common ----
    // The built-in word of kinds 0..9, the custom type word above.
    std::string GetTypeName() const;
    // The centre on the screen: (position - scroll + size / 2) x zoom.
    math::Vec2 ScreenPos(const math::Vec2& scroll, float zoom) const;
    // Inside position .. position + size, ends included (a negative size spans backwards).
    bool HitTest(const math::Vec2& point) const;
    // Back to the loaded placement (only once loaded), then OnReset.
    void ResetToHome();
    // A new element of the same type word in the same scene, copied from this one.
    std::unique_ptr<BGElement> Clone() const;

    int32_t GetKind() const { return kind_; }
    BGScene* GetScene() const { return scene_; }
    const std::string& GetID() const { return id_; }
    void SetID(const std::string& id) { id_ = id; }
    const std::string& GetCustomType() const { return customType_; }
    // Makes this element a custom kind of that type word.
    void SetCustomType(const std::string& word);

    const math::Vec2& GetPosition() const { return position_; }
    void SetPosition(const math::Vec2& position) { position_ = position; }
    const math::Vec2& GetSize() const { return size_; }
    void SetSize(const math::Vec2& size) { size_ = size; }
    const math::Vec2& GetDirection() const { return direction_; }
    void SetDirection(const math::Vec2& direction) { direction_ = direction; }
    const math::Vec2& GetAnchor() const { return anchor_; }
    const math::Vec2& GetHalfExtents() const { return halfExtents_; }
    float GetSort() const { return sort_; }
    void SetSort(float sort) { sort_ = sort; }
    float GetRotation() const { return rotation_; }
    void SetRotation(float degrees) { rotation_ = degrees; }
    const math::Vec2& GetScale() const { return scale_; }
    bool IsPickable() const { return pickable_; }
    void SetPickable(bool on) { pickable_ = on; }
    bool IsLoaded() const { return loaded_; }
    bool IsShown() const { return shown_; }
    void SetShown(bool on) { shown_ = on; }
    bool IsActive() const { return active_; }
    void SetActive(bool on) { active_ = on; }

protected:
    std::string id_;
    std::string customType_;
    int32_t kind_ = kUnset;
    BGScene* scene_ = nullptr;
    math::Vec2 position_{0.0f, 0.0f};
    math::Vec2 size_{0.0f, 0.0f};
    math::Vec2 direction_{0.0f, 0.0f};
    math::Vec2 anchor_{0.0f, 0.0f};
    math::Vec2 halfExtents_;
    float sort_ = 0.0f;
    float rotation_ = 0.0f;
    bool pickable_ = true;
    math::Vec2 scale_{1.0f, 1.0f};
    math::Vec2 homePosition_{0.0f, 0.0f};
    math::Vec2 homeSize_{0.0f, 0.0f};
    math::Vec2 homeDirection_{0.0f, 0.0f};
    math::Vec2 homeAnchor_{0.0f, 0.0f};
    float homeSort_ = 0.0f;
    float homeRotation_ = 0.0f;
    bool loaded_ = false;
    bool shown_ = true;
    bool active_ = true;
};

// The process-wide registry of element kinds that are not built in, by type word (ignoring
// case). Empty at start: such kinds load only once their creator is registered.
class CustomComponentFactory {
public:
    using Creator = std::function<std::unique_ptr<BGElement>(BGScene* scene)>;
    // The editor's brush for the kind; there is no editor in this build, so it is only kept.
    using BrushCreator = std::function<void*(BGScene* scene)>;

    struct Record {
        Creator creator;
        std::string brushName;
        BrushCreator brushCreator;
    };

    static CustomComponentFactory& Instance();

    // False (logged) when the word is empty, the creator is empty or the word is taken.
    bool Register(const std::string& word, Creator creator, const std::string& brushName = {},
                  BrushCreator brushCreator = {});
    bool Unregister(const std::string& word);
    const Record* Find(const std::string& word) const;
    // A new element of that word, or null when no creator has it.
    std::unique_ptr<BGElement> Create(const std::string& word, BGScene* scene) const;
    size_t GetCount() const;
    // Tests only: forgets every kind.
    void Clear();

private:
    CustomComponentFactory();
    ~CustomComponentFactory();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace background
