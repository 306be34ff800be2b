/*
 * Loads a scripted scene from a Lua file and plays it. Each actor pairs an element with a list of
 * frames, and Tick takes the current frame through waiting, running, finished and ended before
 * moving on to the next. Frames of different actors are tied together by named events, which one
 * frame triggers at its end and another can wait for. Positions are fractions of the screen, and
 * Render draws the started actors in sort order. The scene counts as finished after a tick in
 * which no actor had a frame left.
 */
#include "cutscene/cutscene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "audio/base_audio.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "cutscene/cutscene_element.h"
#include "graphics/draw2d.h"

namespace cutscene {

using script::LuaObject;
using script::ScriptHelper;

namespace {

// Gives every element type a creator of the same signature for the factory. The caller takes over
// the new object.
template <class T>
CutsceneElement* MakeCutsceneElement(Cutscene* cutscene)
{
    return new T(cutscene);
}

// A number is an index; a table of exactly two numbers is a pixel pair; anything else is none.
Cutscene::Point ReadFramePoint(const LuaObject& value)
{
    Cutscene::Point point;
    if (value.IsNumber()) {
        point.index = script::TruncateToInt(value.GetNumber());
        return point;
    }
    if (!value.IsTable() || value.GetCount() != 2) return point;
    const LuaObject x = value.GetByIndex(1);
    const LuaObject y = value.GetByIndex(2);
    if (!x.IsNumber() || !y.IsNumber()) return point;
    point.x = script::TruncateToInt(x.GetNumber());
    point.y = script::TruncateToInt(y.GetNumber());
    return point;
}

// A pair with neither part above zero counts as no point, so {0, 0} cannot be used as a target,
// while {640, 0} can.
bool IsFramePixelPair(const Cutscene::Point& point) { return point.index < 0 && (point.x > 0 || point.y > 0); }

// Pixel (640, 360) on a 1280 by 720 screen becomes (0.5, 0.5). The lower bound of 1 avoids a
// division by zero when the screen has no size.
math::Vec2 FramePixelsToScreen(const Cutscene::Point& point)
{
    const float width = static_cast<float>(std::max<uint32_t>(gfx::GetScreenWidth(), 1));
    const float height = static_cast<float>(std::max<uint32_t>(gfx::GetScreenHeight(), 1));
    return {static_cast<float>(point.x) / width, static_cast<float>(point.y) / height};
}

// The defaults carry meaning later: a DelayTime of -1 means no wait, a Duration of -1 lets
// MoveSpeed decide the time, and a SetSort of 0 leaves the draw order alone.
std::unique_ptr<Cutscene::Frame> ReadActorFrame(const LuaObject& table)
{
    auto frame = std::make_unique<Cutscene::Frame>();
    frame->delayTime = ScriptHelper::GetTableFloat(table, "DelayTime", -1.0f);
    frame->delayEvent = ScriptHelper::GetTableString(table, "DelayEvent", "");
    frame->delayAnimation = ScriptHelper::GetTableBool(table, "DelayAnimation", false);
    frame->animation = ScriptHelper::GetTableString(table, "SetAnimation", "");
    frame->triggerEvent = ScriptHelper::GetTableString(table, "TriggerEvent", "");
    frame->sound = ScriptHelper::GetTableString(table, "TriggerAudio", "");
    frame->effect = ScriptHelper::GetTableString(table, "TriggerVFX", "");
    frame->roomAction = ScriptHelper::GetTableString(table, "RoomAction", "");
    frame->customAction = ScriptHelper::GetTableString(table, "CustomAction", "");
    frame->customTarget = ScriptHelper::GetTableString(table, "CustomTarget", "");
    frame->sort = ScriptHelper::GetTableInt(table, "SetSort", 0);
    frame->to = ReadFramePoint(table.GetByName("To"));
    frame->from = ReadFramePoint(table.GetByName("From"));
    frame->duration = ScriptHelper::GetTableFloat(table, "Duration", -1.0f);
    frame->moveSpeed = ScriptHelper::GetTableFloat(table, "MoveSpeed", 1.0f);
    frame->removeActor = ScriptHelper::GetTableBool(table, "ToDelete", false);
    frame->flip = ScriptHelper::GetTableBool(table, "Flip", false);
    return frame;
}

} // namespace

// ---- CutsceneElementFactory ------------------------------------------------------------------

CutsceneElementFactory& CutsceneElementFactory::Instance()
{
    // The static pointer's initializer registers the types exactly once, before any caller can get
    // hold of the factory.
    static CutsceneElementFactory* factory = [] {
        static CutsceneElementFactory instance;
        instance.Register("character", &MakeCutsceneElement<CutsceneCharacter>);
        instance.Register("biped", &MakeCutsceneElement<CutsceneBiped>);
        instance.Register("decal", &MakeCutsceneElement<CutsceneDecal>);
        return &instance;
    }();
    return *factory;
}

// ---- Cutscene --------------------------------------------------------------------------------

Cutscene::Cutscene() = default;

Cutscene::~Cutscene()
{
    for (auto& actor : actors_) {
        // An external element belongs to someone else, so only the pointer to it is dropped.
        if (!actor->external) delete actor->element;
        actor->element = nullptr;
    }
    actors_.clear();
    triggeredEvents_.Clear();
}

bool Cutscene::Load(const std::string& fileName)
{
    fileName_ = fileName;
    // Declared ahead of the Lua objects taken from it, so these are released before the state
    // closes. What the scene needs later is copied into its own fields.
    script::ScopedState state;
    lua_State* L = state.Get();
    // The name may come from data: it reaches files only inside the data folder.
    if (!L || !vfs::IsDataRelative(fileName) || !ScriptHelper::DoFile(L, fileName)) {
        LOG_MSG(MSG_ERROR) << "Unable to load cutscene data " << fileName << "!";
        return false;
    }
    const LuaObject root = ScriptHelper::GetGlobal(L, "Cutscene");
    if (!root.IsTable()) {
        LOG_MSG(MSG_ERROR) << "Unable to parse cutscene data " << fileName << "!";
        return false;
    }
    music_ = ScriptHelper::GetTableString(root, "Music", "");
    waypoints_ = ScriptHelper::GetTableString(root, "Waypoints", "");
    nextCutscene_ = ScriptHelper::GetTableString(root, "NextCutscene", "");

    const LuaObject actors = root.GetByName("Actors");
    if (!actors.IsTable()) {
        LOG_MSG(MSG_ERROR) << "Unable to parse actor data " << fileName << "!";
        return false;
    }
    // The list holds names, and each name is looked up as a global table of the same file. An
    // entry that is no string, or an actor that fails to load, is passed over and the scene still
    // loads.
    for (const LuaObject& entry : script::ListEntries(actors, script::kMaxListEntries, "Actors")) {
        if (!entry.IsString()) continue;
        const std::string name = entry.GetString();
        const LuaObject table = ScriptHelper::GetGlobal(L, name);
        if (table.IsTable()) LoadActor(name, table);
    }
    return true;
}

Cutscene::Actor* Cutscene::LoadActor(const std::string& name, const LuaObject& table)
{
    if (!table.IsTable()) return nullptr;
    // Checked before the element is created, so an actor without frames leaves nothing behind to
    // clean up.
    const LuaObject frames = table.GetByName("Frames");
    if (!frames.IsTable()) {
        LOG_MSG(MSG_BADDATA) << "Actor contains no frames! Unable to load " << name;
        return nullptr;
    }
    const std::string type = ScriptHelper::GetTableString(table, "Type", "");
    const std::string fromData = ScriptHelper::GetTableString(table, "FromData", "");
    // AddActor passes a null element on as a null actor, so one test covers it. From here on the
    // actor belongs to the cutscene.
    Actor* actor = AddActor(CutsceneElementFactory::Instance().Create(type, this));
    if (!actor) {
        LOG_MSG(MSG_BADDATA) << "Invalid Type/FromData: Unable to load actor " << name;
        return nullptr;
    }
    // The element's data (a character's file, a biped's or decal's animation) comes with it.
    if (!fromData.empty()) actor->element->Init(fromData);
    actor->name = name;
    for (const LuaObject& entry : script::ListEntries(frames, script::kMaxListEntries, "Frames")) {
        if (entry.IsTable()) actor->frames.push_back(ReadActorFrame(entry));
    }
    return actor;
}

Cutscene::Actor* Cutscene::AddActor(CutsceneElement* element)
{
    if (!element) return nullptr;
    // Each actor has its own allocation, so pointers to it stay valid when the list grows or
    // Render sorts it.
    auto actor = std::make_unique<Actor>();
    actor->cutscene = this;
    actor->element = element;
    // Kept with the actor, so the destructor can decide about deleting without asking the element.
    actor->external = element->IsExternal();
    actors_.push_back(std::move(actor));
    return actors_.back().get();
}

// With duplicate names the first in the present list order wins, and Render can change that order.
// Removed actors are found too.
Cutscene::Actor* Cutscene::FindActor(const std::string& name) const
{
    for (const auto& actor : actors_) {
        if (actor->name == name) return actor.get();
    }
    return nullptr;
}

void Cutscene::Tick(float dt)
{
    bool running = false;
    // By index: a host's custom action may add actors while the list is walked.
    for (size_t i = actors_.size(); i-- > 0;) {
        Actor& actor = *actors_[i];
        if (actor.removed) continue;
        if (actor.element && !actor.external) actor.element->Tick(dt);
        if (actor.frameIndex < 0 || static_cast<size_t>(actor.frameIndex) >= actor.frames.size()) continue;
        Frame& frame = *actor.frames[static_cast<size_t>(actor.frameIndex)];
        // A frame that starts here is also updated in this tick, so a frame without movement can
        // start and end in one call. An actor ends at most one frame a tick.
        if (frame.state == kWaiting && IsFrameReady(actor, frame)) StartFrame(actor, frame);
        UpdateFrame(actor, frame, dt);
        if (frame.state == kFinished) EndFrame(actor, frame);
        // Set even when the last frame has just ended, so the scene is reported finished one tick
        // later.
        running = true;
    }
    if (!running) finished_ = true;
}

// The conditions are met in turn: the delay starts counting only once the event has been
// triggered, so an event at second 5 with a delay of 2 starts the frame at about second 7.
bool Cutscene::IsFrameReady(Actor& actor, Frame& frame)
{
    if (!actor.element) return false;
    if (!frame.delayEvent.empty() && !HasTriggeredEvent(frame.delayEvent)) return false;
    if (frame.delayTime > 0.0f) {
        actor.delayTime += util::Timer::GetInstance().GetFrameTime();
        if (actor.delayTime < frame.delayTime) return false;
    }
    if (frame.delayAnimation) {
        actor.animationMark = actor.element->GetAnimationValue();
        // The animation has to stand on its last value at the moment of the test, 11 for a length
        // of 12.
        if (actor.animationMark != actor.element->GetAnimationLength() - 1) return false;
    }
    return true;
}

// Sets up the move that UpdateFrame carries out. The state change keeps this from running twice
// for one frame, and started is what lets Render draw the actor from now on.
void Cutscene::StartFrame(Actor& actor, Frame& frame)
{
    CutsceneElement* element = actor.element;
    if (!element) return;
    frame.state = kRunning;
    actor.delayTime = 0.0f;
    actor.started = true;
    actor.animationMark = 0;

    // Waypoint indices are not looked up: such a point is the screen's corner.
    if (frame.from.index >= 0) element->SetPosition({0.0f, 0.0f});
    else if (IsFramePixelPair(frame.from)) element->SetPosition(FramePixelsToScreen(frame.from));
    // Read back from the element, so a frame without a usable From goes on from where the element
    // stands.
    actor.startPosition = element->GetPosition();
    actor.currentPosition = actor.startPosition;

    float time = 0.0f;
    const bool moves = frame.to.index >= 0 || IsFramePixelPair(frame.to);
    if (moves) {
        actor.endPosition = frame.to.index >= 0 ? math::Vec2{0.0f, 0.0f} : FramePixelsToScreen(frame.to);
        // A positive duration wins over the speed. Otherwise the distance is measured in screen
        // fractions: a way of (0.3, 0.4) is 0.5 long and takes 2 at a speed of 0.25. With neither
        // value positive the move takes 1.
        if (frame.duration > 0.0f) {
            time = frame.duration;
        } else if (frame.moveSpeed > 0.0f) {
            const math::Vec2 way = actor.endPosition - actor.startPosition;
            time = std::hypot(way.x, way.y) / frame.moveSpeed;
        } else {
            time = 1.0f;
        }
        // A speed too small for a float never arrives, but keeps the timer's arithmetic sound.
        if (!std::isfinite(time)) time = FLT_MAX;
    } else {
        actor.endPosition = actor.startPosition;
    }
    // A frame that does not move gets a time of 0, which UpdateFrame takes as finished at once.
    actor.moveTimer = math::Counter(time);

    element->SetFlip(frame.flip);
    // The draw order of a frame that does not move is set here, or never.
    if (frame.sort != 0) element->SetSort(static_cast<float>(frame.sort));
    // Without a new name the animation of the previous frame goes on.
    if (!frame.animation.empty()) element->SetAnimation(frame.animation);
    if (!frame.sound.empty()) {
        // The name comes from the scene's data, so it is held to the data folder just like the
        // scene file.
        if (vfs::IsDataRelative(frame.sound)) {
            audio::Audio::Get().PlaySound(frame.sound, 1.0f, 0.0f);
        } else {
            LOG_MSG(MSG_BADDATA) << "Refusing cutscene sound outside the data folder: " << frame.sound;
        }
    }
}

void Cutscene::UpdateFrame(Actor& actor, Frame& frame, float dt)
{
    if (frame.state != kRunning || !actor.element) return;
    // Covers frames that do not move and moves of no distance; the element is already in place, so
    // no position is set.
    if (actor.moveTimer.duration <= 0.0f) {
        frame.state = kFinished;
        return;
    }
    actor.moveTimer.Tick(dt);
    const bool over = actor.moveTimer.remaining < 0.0f;
    const float t = actor.moveTimer.GetProgress();
    // Applied on every tick of a move, so a flip or sort set from elsewhere lasts only until the
    // next one.
    actor.element->SetFlip(frame.flip);
    if (frame.sort != 0) actor.element->SetSort(static_cast<float>(frame.sort));
    // The last tick puts the element on its mark, so the next frame starts from there.
    actor.currentPosition = over ? actor.endPosition : actor.startPosition + (actor.endPosition - actor.startPosition) * t;
    actor.element->SetPosition(actor.currentPosition);
    if (over) frame.state = kFinished;
}

// The event is recorded before the custom action runs, so the action can already see it. The frame
// index moves last, so during the action the actor still points at this frame.
void Cutscene::EndFrame(Actor& actor, Frame& frame)
{
    frame.state = kEnded;
    if (!frame.triggerEvent.empty()) AddTriggeredEvent(frame.triggerEvent, &actor);
    if (customAction_ && !frame.customAction.empty()) {
        customAction_(frame.customAction, frame.customTarget, &actor, customUser_);
    }
    // Only marked: the actor stays in the list, so the walk in Tick keeps its indices and the
    // pointers held by events stay valid.
    if (frame.removeActor) actor.removed = true;
    ++actor.frameIndex;
}

// The first trigger of a name wins and keeps its actor; repeats change nothing. The event passes
// to the container, and is deleted here only if the container does not take it.
void Cutscene::AddTriggeredEvent(const std::string& name, Actor* actor)
{
    if (triggeredEvents_.Contains(name)) return;
    auto* event = new TriggeredEvent{name, actor};
    if (!triggeredEvents_.Add(name, event)) delete event;
}

bool Cutscene::HasTriggeredEvent(const std::string& name) const { return triggeredEvents_.Contains(name); }

// Reorders the list that Tick walks by index, so it must not be called from a custom action.
void Cutscene::Render(const math::Vec2& offset, float scale)
{
    // An actor without an element sorts first; the order found stays for the next frame.
    std::stable_sort(actors_.begin(), actors_.end(), [](const auto& a, const auto& b) {
        // Lower values are drawn first and so lie beneath higher ones. The stable sort keeps
        // actors of equal value in their earlier order, so they do not swap places between calls.
        const float left = a->element ? a->element->GetSort() : -FLT_MAX;
        const float right = b->element ? b->element->GetSort() : -FLT_MAX;
        return left < right;
    });
    for (const auto& actor : actors_) {
        if (actor->removed || !actor->element || !actor->started) continue;
        actor->element->Render(offset, scale);
    }
}

} // namespace cutscene
