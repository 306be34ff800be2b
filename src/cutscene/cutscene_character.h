// Character definitions for the "character" elements of character cutscenes: one Lua file per
// character under "character/", naming layered sprite (or biped) animations, sets of them such
// as "Idle" and "Talk", and the chains between them. Read once, shared read-only: what a
// playing character changes (frames, done and visible flags, sprites, lip sync) lives in its
// element.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lua_state.h"
#include "core/math_vector.h"
#include "core/named_set.h"

namespace cutscene {

struct CharAnimFrame {
    std::string anim;  // the image or sprite-set name the layer shows
    float duration = -1.0f;
    std::string event;
    std::string sfx;
};

struct CharAnimLayer {
    std::string elementId;
    int32_t frameCount = 0;
    std::vector<CharAnimFrame> frames;
    math::Vec2 offset{0.0f, 0.0f};  // screen units
    float sort = 0.0f;
    bool wrap = true;
    bool lipSync = false;
    // Frames a lip-sync controller drives: the frame count when "LipSync" is set and a mouth
    // of at least two frames could be set up, else 0.
    int32_t lipSyncFrames = 0;
};

struct CharAnim {
    std::string name;
    math::Vec2 basePos{0.0f, 0.0f};  // screen units
    std::vector<std::unique_ptr<CharAnimLayer>> layers;
    std::string nextAnim;
    std::string triggerEvent;
    std::string onClick;
    std::string onClickAnim;
    std::vector<std::string> bipedAnims;
};

struct CharAnimSet {
    std::string name;
    std::vector<std::string> animations;
};

class CharData {
public:
    CharData();
    ~CharData();
    CharData(const CharData&) = delete;
    CharData& operator=(const CharData&) = delete;

    // The set exists and lists at least one animation.
    bool HasAnimSet(const std::string& name) const;
    // One of the set's animations at random, or "none" for a missing or empty set.
    std::string PickAnimation(const std::string& setName) const;
    CharAnim* FindAnimation(const std::string& name) const { return animations.Find(name); }

    std::string name;
    math::Vec2 position{0.0f, 0.0f};  // screen units
    float fadeIn = -1.0f;
    float fadeOut = -1.0f;
    float crossFade = -1.0f;
    std::string showCondition;
    std::string hideCondition;
    std::string timeout;
    num::NamedSet<CharAnim*> animations;
    num::NamedSet<CharAnimSet*> animSets;
    bool biped = false;
};

class CutsceneCharacterData {
public:
    using LoadingCallback = void (*)(void* user);

    // Built and filled on first use.
    static CutsceneCharacterData& Instance();

    CutsceneCharacterData();
    ~CutsceneCharacterData();
    CutsceneCharacterData(const CutsceneCharacterData&) = delete;
    CutsceneCharacterData& operator=(const CutsceneCharacterData&) = delete;

    // Empties the set and reads every file of "character/".
    void LoadAll();
    // Reads one data-relative file; false when it was skipped or failed.
    bool AddCharacterLua(const std::string& path);
    // A new animation from the global table of that name, or null.
    CharAnim* LoadAnimation(lua_State* L, const std::string& name, float xFactor, float yFactor);

    CharData* Find(const std::string& name) const { return characters_.Find(name); }
    size_t GetCount() const { return characters_.GetCount(); }
    void SetLoadingCallback(LoadingCallback callback, void* user)
    {
        loadingCallback_ = callback;
        loadingUser_ = user;
    }

private:
    num::NamedSet<CharData*> characters_;
    LoadingCallback loadingCallback_ = nullptr;
    void* loadingUser_ = nullptr;
};

} // namespace cutscene
