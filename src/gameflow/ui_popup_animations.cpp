/*
 * Turns animation tables from the popup script into timed steps queued on a popup's panel. Play
 * asks Resolve for an animation name, reads that name's table and walks its steps in order, a step
 * starting by default where the one before it ended. Resolve builds the set of names for a key on
 * first use and keeps it in sets_; AddChoice and ClearChoices edit that kept set, not the script.
 */
#include "gameflow/ui_popup_animations.h"

#include <cmath>
#include <memory>

#include "audio/audio_manager.h"
#include "core/lua_state.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "ui/ui_movers.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

std::unique_ptr<UIPopupAnimations>& UIPopupAnimationsSlot()
{
    static std::unique_ptr<UIPopupAnimations> instance;
    return instance;
}

// A move step that calls its delegate when it ends normally (not when stopped).
class UIPopupAnimationMove : public UIMove {
public:
    UIPopupAnimationMove(ui::UIWidget* widget, float delay, float duration, const math::Vec2& start,
                         const math::Vec2& end, const UIPopupAnimations::Callback& callback)
        : UIMove(widget, delay, duration, start, end), callback_(callback)
    {
    }

    // The stopped state is read before the base class finishes, so the test rests on the step as
    // it was on entry; the callback runs last.
    void Finish() override
    {
        const bool stopped = IsStopped();
        UIMove::Finish();
        if (!stopped && callback_) callback_();
    }

private:
    UIPopupAnimations::Callback callback_;
};

// The modulo needs a non-empty list, hence the early return. With three choices, a random value of
// 7 gives 7 % 3 = 1, the second name.
std::string UIPopupAnimationsPick(const num::HashedNameList& choices)
{
    if (choices.empty()) return std::string();
    const size_t pick = static_cast<size_t>(num::Rand15()) % choices.size();
    return choices[pick].GetName();
}

bool UIPopupAnimationsDiffer(const math::Vec2& a, const math::Vec2& b)
{
    return std::fabs(a.x - b.x) > 0.00001f || std::fabs(a.y - b.y) > 0.00001f;
}

} // namespace

UIPopupAnimations& UIPopupAnimations::Instance()
{
    std::unique_ptr<UIPopupAnimations>& slot = UIPopupAnimationsSlot();
    if (!slot) {
        slot = std::make_unique<UIPopupAnimations>();
        slot->script::StateHolder::Load(kFileName);
    }
    return *slot;
}

void UIPopupAnimations::ResetForTests()
{
    UIPopupAnimationsSlot().reset();
}

UIPopupAnimations::UIPopupAnimations()
{
    // Set before the first key goes in, so spellings that differ only in case share one set.
    sets_.SetCaseInsensitive(true);
}

UIPopupAnimations::~UIPopupAnimations() = default;

// A key whose list starts with a table is itself an animation and becomes its own single choice. A
// list starting with a string names several: "A" and "B" are joined to "A, B", split into two
// choices, and one is returned. A missing or empty list leaves no set behind and is looked up
// again next time.
std::string UIPopupAnimations::Resolve(const std::string& key)
{
    if (const AnimationSet* set = sets_.Find(key)) return UIPopupAnimationsPick(set->choices);

    const script::LuaObject value = GetTable(key);
    if (!value.IsTable()) return std::string();
    const std::vector<script::LuaObject> elements = script::ListEntries(value, script::kMaxListEntries, key);
    if (elements.empty()) return std::string();

    if (elements.front().IsTable()) {
        auto* set = new AnimationSet;
        set->name = key;
        set->hash = static_cast<int32_t>(sets_.KeyOf(key));
        set->choices.push_back(num::HashedName(key));
        if (!sets_.Add(key, set)) delete set;
        return key;
    }
    if (!elements.front().IsString()) return std::string();

    std::string joined;
    for (const script::LuaObject& element : elements) {
        if (!element.IsString()) continue;
        if (!joined.empty()) joined += ", ";
        joined += element.GetString();
    }
    auto* set = new AnimationSet;
    set->name = key;
    set->hash = static_cast<int32_t>(sets_.KeyOf(key));
    num::SplitNames(joined, set->choices);
    // Picked before Add, because a refused set is deleted and its choices go with it.
    const std::string picked = UIPopupAnimationsPick(set->choices);
    if (!sets_.Add(key, set)) delete set;
    return picked;
}

void UIPopupAnimations::AddChoice(const std::string& key, const std::string& animationName)
{
    // Called for its side effect of building the set. A key without a usable list in the script
    // still has none, and the new name is then dropped.
    Resolve(key);
    AnimationSet* set = sets_.Find(key);
    if (!set) return;
    const std::string text = set->choices.ToString() + "," + animationName;
    set->choices.clear();
    num::SplitNames(text, set->choices);
}

void UIPopupAnimations::ClearChoices(const std::string& key)
{
    Resolve(key);
    // The emptied set stays in sets_, so Resolve finds it and returns an empty name instead of
    // reading the script's list again.
    if (AnimationSet* set = sets_.Find(key)) set->choices.clear();
}

void UIPopupAnimations::Play(ui::UIWidget* panel, const std::string& key, float delay, bool hideAtEnd,
                             const Callback& callback)
{
    if (!panel || !HasState() || sets_.IsEmpty()) return;
    const std::string name = Resolve(key);
    // An empty name does not end the call: no step is queued, but running movers are stopped and
    // the hide is still queued if asked for.
    const script::LuaObject steps = name.empty() ? script::LuaObject() : GetTable(name);

    panel->StopMovers();

    // Where the panel is now, in the parent's frame the move steps use.
    math::Vec2 current = panel->GetRelativeScreenPos();
    const std::vector<script::LuaObject> entries =
        steps.IsTable() ? script::ListEntries(steps, script::kMaxListEntries, name) : std::vector<script::LuaObject>();
    bool first = true;
    for (const script::LuaObject& step : entries) {
        const float duration = script::ScriptHelper::GetTableFloat(step, "Duration", 1.0f);
        const std::string audio = script::ScriptHelper::GetTableString(step, "Audio", "");
        // The defaults chain: Pos falls back to the current position, From to Pos, To to From.
        // After a step ending at (40, 0), a step with just To = (100, 0) moves from (40, 0) to
        // (100, 0).
        const math::Vec2 pos = script::ScriptHelper::GetTableVec2(step, "Pos", current);
        math::Vec2 from = script::ScriptHelper::GetTableVec2(step, "From", pos);
        math::Vec2 to = script::ScriptHelper::GetTableVec2(step, "To", from);
        const bool relative = script::ScriptHelper::GetTableBool(step, "RelativePos", false);
        const std::string particles = script::ScriptHelper::GetTableString(step, "PartSys", "");
        const std::string image = script::ScriptHelper::GetTableString(step, "Anim", "");
        // The default of -2 marks a missing XFade; the test below accepts a start value above -1,
        // so a fade starting at 0 still counts.
        const math::Vec2 fade = script::ScriptHelper::GetTableVec2(step, "XFade", math::Vec2(-2.0f, -2.0f));

        if (relative) {
            const math::Vec2 origin = panel->GetScreenPosition();
            from = from + origin;
            to = to + origin;
        }
        current = to;
        if (first) panel->SetPosition(from);
        first = false;

        if (!particles.empty()) UIPart::Create(panel, 0.0f, duration, particles);
        if (!image.empty()) UISetImage::Create(panel, delay, image);
        if (fade.x > -1.0f) UIXFade::Create(panel, delay, duration, fade);
        // A step that goes nowhere gets no move, and so does not call the callback either.
        if (UIPopupAnimationsDiffer(from, to)) {
            if (callback) panel->AddMover(new UIPopupAnimationMove(panel, delay, duration, from, to, callback));
            else UIMove::Create(panel, delay, duration, from, to);
        }
        if (!audio.empty()) audio::AudioManager::GetInstance().PlaySound(audio, false);
    }
    if (hideAtEnd) UIHide::Create(panel);
}

} // namespace gameflow
