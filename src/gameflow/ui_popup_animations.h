// Popup animations as data: "infos/popup_anim.lua" holds animations (arrays of step tables) and
// keys naming several animations, of which one is picked at random each time. Playing one
// queues timed UI steps on the popup's panel: particles, image, cross-fade and move per step.
#pragma once

#include <cstdint>
#include <string>

#include "core/delegate.h"
#include "core/hashed_name.h"
#include "core/named_set.h"
#include "core/state_holder.h"

namespace ui {
class UIWidget;
}

namespace gameflow {

class UIPopupAnimations : public script::StateHolder {
public:
    static constexpr const char* kFileName = "infos/popup_anim.lua";
    static constexpr const char* kShowKey = "StartAnimations";
    static constexpr const char* kHideKey = "EndAnimations";

    // The names a key picks from.
    struct AnimationSet {
        int32_t hash = -1;
        std::string name;
        num::HashedNameList choices;
    };

    // Called when a step's move ends.
    using Callback = num::Delegate<>;

    // Loads the file on first use.
    static UIPopupAnimations& Instance();
    // Tests: the next Instance loads the file again.
    static void ResetForTests();

    UIPopupAnimations();
    ~UIPopupAnimations() override;

    // An animation name for the key (one of its choices at random); empty when none.
    std::string Resolve(const std::string& key);
    void AddChoice(const std::string& key, const std::string& animationName);
    void ClearChoices(const std::string& key);
    void Play(ui::UIWidget* panel, const std::string& key, float delay, bool hideAtEnd, const Callback& callback);

    const AnimationSet* FindSet(const std::string& key) const { return sets_.Find(key); }

private:
    num::NamedSet<AnimationSet*> sets_;
};

} // namespace gameflow
