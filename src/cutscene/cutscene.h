// A character cutscene: a scripted scene of actors, each one element (a character, a biped or
// a decal) playing its list of frames in order. A frame waits (for a time, an event another
// actor triggered, or the end of the element's animation), then moves the element in a straight
// line, sets its animation, flip and draw order and plays a sound; when it ends it triggers an
// event, calls the host's custom action or removes the actor. Actors run side by side.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/factory.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "core/named_set.h"

namespace script {
class LuaObject;
}

namespace cutscene {

class Cutscene;
class CutsceneElement;

// The element kinds by name ("character", "biped", "decal"), built on first use.
class CutsceneElementFactory : public num::MetaFactory1<CutsceneElement, Cutscene*> {
public:
    static CutsceneElementFactory& Instance();
};

class Cutscene {
public:
    struct Actor;

    struct TriggeredEvent {
        std::string name;
        Actor* actor = nullptr;
    };

    // An index (into waypoints, which nothing reads: the element goes to (0, 0)) or a pixel
    // pair; all -1 when the file gave none.
    struct Point {
        int32_t index = -1;
        int32_t x = -1;
        int32_t y = -1;
    };

    enum FrameState : int32_t { kWaiting = 0, kRunning = 1, kFinished = 2, kEnded = 3 };

    struct Frame {
        int32_t state = kWaiting;
        float delayTime = -1.0f;
        std::string delayEvent;
        bool delayAnimation = false;
        std::string animation;
        std::string triggerEvent;
        std::string sound;
        std::string effect;
        std::string roomAction;
        std::string customAction;
        std::string customTarget;
        int32_t sort = 0;  // 0 leaves the draw order alone
        Point from;
        Point to;
        float duration = -1.0f;
        float moveSpeed = 1.0f;  // screen units per second
        bool removeActor = false;
        bool flip = false;
    };

    struct Actor {
        Cutscene* cutscene = nullptr;
        std::string name;
        bool started = false;  // drawn only once its first frame started
        bool external = false;
        bool removed = false;
        CutsceneElement* element = nullptr;  // owned unless external
        std::vector<std::unique_ptr<Frame>> frames;
        int32_t frameIndex = 0;
        math::Counter moveTimer;
        math::Vec2 startPosition{0.0f, 0.0f};
        math::Vec2 endPosition{0.0f, 0.0f};
        math::Vec2 currentPosition{0.0f, 0.0f};
        float delayTime = 0.0f;
        int32_t animationMark = 0;
    };

    // Called when a frame with a custom action ends: (action, target, actor, user data).
    using CustomActionCallback = void (*)(const std::string& action, const std::string& target, Actor* actor,
                                          void* user);

    Cutscene();
    // Virtual, unlike the rest of the engine's plain owners: a host may derive and be deleted
    // through this type.
    virtual ~Cutscene();
    Cutscene(const Cutscene&) = delete;
    Cutscene& operator=(const Cutscene&) = delete;

    virtual void Tick(float dt);
    virtual void Render(const math::Vec2& offset, float scale);
    // Runs a character cutscene file; false when it could not be read.
    virtual bool Load(const std::string& fileName);

    // The actor of a global table of the file, or null (logged) for a bad one.
    Actor* LoadActor(const std::string& name, const script::LuaObject& table);
    // Takes the element (owned unless external) as a new actor; null for a null element.
    Actor* AddActor(CutsceneElement* element);

    bool IsFrameReady(Actor& actor, Frame& frame);
    void StartFrame(Actor& actor, Frame& frame);
    void UpdateFrame(Actor& actor, Frame& frame, float dt);
    void EndFrame(Actor& actor, Frame& frame);

    // Recorded once per name; a later trigger of the same name is dropped.
    void AddTriggeredEvent(const std::string& name, Actor* actor);
    bool HasTriggeredEvent(const std::string& name) const;

    void SetCustomActionCallback(CustomActionCallback callback, void* user)
    {
        customAction_ = callback;
        customUser_ = user;
    }

    const std::string& GetFileName() const { return fileName_; }
    const std::string& GetMusic() const { return music_; }
    const std::string& GetWaypoints() const { return waypoints_; }
    const std::string& GetNextCutscene() const { return nextCutscene_; }
    const std::vector<std::unique_ptr<Actor>>& GetActors() const { return actors_; }
    // The first actor of that name (exact), or null.
    Actor* FindActor(const std::string& name) const;
    bool IsFinished() const { return finished_; }

private:
    num::NamedSet<TriggeredEvent*> triggeredEvents_;
    CustomActionCallback customAction_ = nullptr;
    void* customUser_ = nullptr;
    std::string fileName_;
    std::string music_;
    std::string waypoints_;
    std::string nextCutscene_;
    std::vector<std::unique_ptr<Actor>> actors_;
    bool finished_ = false;
};

} // namespace cutscene
