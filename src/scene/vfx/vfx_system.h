// Named visual effects. "infos/specialfx.lua" defines each effect once; a caller plays one by
// name at a position (or on named parts of a vertex-animation instance) and the system makes
// the effect part of the definition's kind, starts it at once or after a delay, advances it
// every tick, draws it in the pass its "Layer" selects and deletes it once it is done.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/factory.h"
#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "core/state_holder.h"
#include "scene/vfx/sfx_types.h"
#include "ui/ui_sprite.h"

namespace bones {
class VAnimInstance;
}

namespace vfx {

class NumberFXSet;
class SimpleTextSFX;

// One effect definition, a row of "SpecialFX".
struct VFXSystemInfo {
    num::HashedName name;         // "Name"
    num::HashedName type;         // "Type": the part kind
    std::string file;             // "File": ".p2d" file, video entry or image / sprite name
    std::string sound;            // "Sound": played when the part starts
    int32_t particleCount = 1;    // "P2DCount"
    float delay = 0.0f;           // "Delay": kept, not used
    float spriteScale = 1.0f;     // "SpriteScale"
    float textTime = 1.0f;        // "TextTime": kept, not used
    bool textFloating = true;     // "TextFloating": kept, not used
    bool spriteAdditive = false;  // "SpriteAdditive"
    num::NamedValue target;       // "Target": BONE[part,part|part]
    num::HashedName layer;        // "Layer"
    bool ignoreScale = false;     // "IgnoreScale": play at scale 1
};

// The definitions, keyed by name (case-insensitive); the first of a repeated name stays.
class VFXSystemData : public script::StateDataAbstract<VFXSystemInfo> {
public:
    static constexpr const char* kFileName = "infos/specialfx.lua";
    static constexpr const char* kTableName = "SpecialFX";

    // Built and loaded from kFileName on first call; its Lua state is closed at once.
    static VFXSystemData& Instance();

    VFXSystemData() = default;
    ~VFXSystemData() override;

    // Empties the table and reads the file; closes the state. True when rows were read.
    bool LoadData(const std::string& path = kFileName);
    // Reads one row; a row without "Name" is dropped.
    void LoadObject(const script::LuaObject& entry);

protected:
    void ParseEntry(const script::LuaObject& entry) override { LoadObject(entry); }
};

// The part kinds by type word: "P2D", "VIDEO", "SPRITE", "SOUND".
class VFXSystemFactory : public num::MetaFactory2<SFXType, VFXSystemInfo*, float> {
public:
    static VFXSystemFactory& Instance();
    VFXSystemFactory();
};

// A played part as its caller keeps it: the part's per-run id, so that asking about a part
// that is long gone never reaches a newer part made at the same address.
struct SFXHandle {
    int32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SFXHandle& other) const { return id == other.id; }
    bool operator!=(const SFXHandle& other) const { return id != other.id; }
};

// The owner of a list of effect sets, ticked and drawn in list order.
class EffectMan {
public:
    EffectMan() = default;
    virtual ~EffectMan();
    EffectMan(const EffectMan&) = delete;
    EffectMan& operator=(const EffectMan&) = delete;

    virtual void Tick(float dt);
    // Stores offset and scale, then draws every set.
    virtual void Render(const math::Vec2& offset, float scale);
    virtual void Init() {}
    // A score number that ends reports here.
    virtual void OnNumberDone(int32_t number) { (void)number; }

    // Takes ownership; appended at the end.
    void AddSet(SFXSet* set);
    size_t GetSetCount() const { return sets_.size(); }
    SFXSet* GetSet(size_t index) const { return index < sets_.size() ? sets_[index].get() : nullptr; }
    const math::Vec2& GetRenderOffset() const { return renderOffset_; }
    float GetRenderScale() const { return renderScale_; }

protected:
    void DeleteSets() { sets_.clear(); }

    std::vector<std::unique_ptr<SFXSet>> sets_;
    math::Vec2 renderOffset_{0.0f, 0.0f};
    float renderScale_ = 1.0f;
};

class VFXSystem : public EffectMan {
public:
    static constexpr const char* kNumberStyleFile = "effects/score_number.lua";
    static constexpr int32_t kNumberCount = 50;
    static constexpr int32_t kTextCount = 50;
    static constexpr float kTextLife = 2.0f;

    // Text sets, by font.
    enum TextSet : int32_t { TEXT_GAMEFONT = 0, TEXT_MEDIUMFONT, TEXT_SMALLFONT, TEXT_BIGFONT2, TEXT_SET_COUNT };

    // Sprites handed out to sprite parts; reused through a free list.
    class SpritePool {
    public:
        struct PoolSprite {
            ui::UISprite sprite;
            math::Vec2 position{0.0f, 0.0f};
            float rotation = 0.0f;
            float scale = 0.0f;
            int32_t loopsLeft = 0;
            bool flip = false;
            // Taken since the last tick: kept through the next one so that it is drawn at least
            // once (a frame runs input, tick, then drawing).
            bool fresh = false;
        };

        SpritePool() = default;
        ~SpritePool();
        SpritePool(const SpritePool&) = delete;
        SpritePool& operator=(const SpritePool&) = delete;

        // The last free sprite, or a new one; rotation 0, scale 1, one loop left.
        PoolSprite* Acquire();
        // Advances every active sprite; one whose animation ran through (a plain image: at
        // once) goes back to the free sprites, though never in the first tick after it was
        // taken (it has not been drawn yet).
        void Tick(float dt);
        // Draws every active sprite centred on its position, with its scale, rotation, flip
        // and additive flag.
        void Render(const math::Vec2& offset, float zoom);
        // Every active sprite becomes free.
        void ReleaseAll();

        size_t GetActiveCount() const { return active_.size(); }
        size_t GetFreeCount() const { return free_.size(); }
        PoolSprite* GetActive(size_t index) const { return index < active_.size() ? active_[index].get() : nullptr; }

        int32_t limit = -1;

    private:
        std::vector<std::unique_ptr<PoolSprite>> active_;
        std::vector<std::unique_ptr<PoolSprite>> free_;
    };

    // The process-wide system, built (and initialised) on first call.
    static VFXSystem& Instance();

    // data null: the process-wide definitions table. The constructor runs Init.
    explicit VFXSystem(VFXSystemData* data = nullptr);
    ~VFXSystem() override;

    void Tick(float dt) override;
    // RenderPass (kind 2), then RenderMain.
    void Render(const math::Vec2& offset, float zoom) override;
    // Creates the number set, the four text sets and the particle set.
    void Init() override;
    // Deletes the sets and the active parts (without finishing them); frees the pool
    // sprites. Delayed parts stay and start when their delay ends.
    void Clear();
    void Reset();
    // kind 0 or 2: parts on "BG"; then kind 1 or 2: parts on "BACK".
    void RenderPass(const math::Vec2& offset, float zoom, int32_t kind);
    // Parts on no named layer, the pool sprites, the score numbers and the texts of
    // gamefont, MediumFont and smallfont.
    void RenderMain(const math::Vec2& offset, float zoom);
    // Parts on "UI", then the BigFont2 texts.
    void RenderUILayer(const math::Vec2& offset, float zoom);

    // Each answers the part started last, or an empty handle.
    SFXHandle Play(const std::string& name, float scale, const math::Vec2& position, float delay, bool flip);
    SFXHandle PlayScale1(const std::string& name, const math::Vec2& position, float delay, bool flip);
    SFXHandle PlayList(const num::HashedNameList& list, float scale, const math::Vec2& position, bool flip);
    SFXHandle PlayListScale1(const num::HashedNameList& list, const math::Vec2& position, bool flip);
    SFXHandle PlayWeightedRandom(const num::IndexedNameList& list, float scale, const math::Vec2& position,
                                 bool flip);
    SFXHandle PlayWeightedRandomScale1(const num::IndexedNameList& list, const math::Vec2& position, bool flip);
    // At the instance, or with a "BONE" target once at each named part.
    SFXHandle PlayOnBone(const std::string& name, float scale, const bones::VAnimInstance* instance, float delay,
                         bool flip);
    SFXHandle PlayOnBoneScale1(const std::string& name, const bones::VAnimInstance* instance, float delay, bool flip);
    SFXHandle PlayListOnBone(const num::HashedNameList& list, float scale, const bones::VAnimInstance* instance,
                             float delay, bool flip);
    SFXHandle PlayListOnBoneScale1(const num::HashedNameList& list, const bones::VAnimInstance* instance,
                                   float delay, bool flip);

    // Empty handle or a part no longer held: true; delayed: false; active: the part's answer.
    bool IsDone(SFXHandle handle) const;
    // Active: marked done (the tick finishes it). Delayed: deleted at once, unfinished.
    void Stop(SFXHandle handle);
    // Active parts only, by definition name.
    bool IsAnyPlaying(const num::HashedNameList& list) const;
    bool IsPlaying(const num::HashedName& name) const;
    // The live part of a handle (active or delayed), or null.
    SFXType* Find(SFXHandle handle) const;

    // Text sets look their fonts up again.
    void ResetFonts();
    // The centre of the part's last drawn rectangle, its offset from the instance's position
    // grown by scale; the instance's position when the part is missing or was not drawn.
    math::Vec2 GetBonePosition(const bones::VAnimInstance* instance, const num::HashedName& part, float scale) const;

    VFXSystemData& GetData() const { return *data_; }
    NumberFXSet* GetNumberSet() const { return numberSet_; }
    Part2DSFXSet* GetParticleSet() const { return particleSet_; }
    SimpleTextSFX* GetTextSet(int32_t which) const;
    SpritePool& GetSpritePool() { return spritePool_; }
    size_t GetActiveCount() const { return active_.size(); }
    size_t GetDelayedCount() const { return delayed_.size(); }
    SFXType* GetActive(size_t index) const { return index < active_.size() ? active_[index].get() : nullptr; }

private:
    SFXHandle Start(SFXType* part, float delay);
    void RenderParts(const math::Vec2& offset, float zoom, bool (*onLayer)(const SFXType&));

    VFXSystemData* data_;
    std::unique_ptr<SimpleTextSFX> textSets_[TEXT_SET_COUNT];
    NumberFXSet* numberSet_ = nullptr;
    Part2DSFXSet* particleSet_ = nullptr;
    std::vector<std::unique_ptr<SFXType>> active_;
    std::vector<std::unique_ptr<SFXType>> delayed_;
    SpritePool spritePool_;
};

} // namespace vfx
