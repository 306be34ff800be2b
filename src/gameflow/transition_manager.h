// The registry of transition kinds by name and the one running transition pair. The game-flow
// manager embeds it: a screen change behind a transition plays the outgoing half with UI input
// off, asks the game-flow manager to switch when that half ends, then plays the incoming half.
// Widgets can be bound so that activating them starts a transition to a named state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "core/named_set.h"
#include "gameflow/game_transition.h"
#include "ui/ui_sprite.h"

namespace ui {
class UIWidget;
}

namespace gameflow {

class TransitionManager {
public:
    // Makes a new half of the kind; the manager sets its host, colour and direction.
    using CreateFunction = std::unique_ptr<GameTransition> (*)(const std::string& kindName);

    struct TransitionCreator {
        CreateFunction create = nullptr;
        std::string name;
    };

    struct WidgetBinding {
        std::string stateName;
        std::string secondName;      // stored, never read
        std::string transitionName;  // always empty: bound widgets pick a random kind
        ui::UIWidget* widget = nullptr;
        TransitionCallback firstCallback;
        TransitionCallback secondCallback;
    };

    // UI input during the incoming half (the UI manager's default switch in this game).
    static constexpr bool kInputDuringIncoming = false;

    // Registers the ten kinds; the first six form the random pool.
    TransitionManager();
    ~TransitionManager();
    TransitionManager(const TransitionManager&) = delete;
    TransitionManager& operator=(const TransitionManager&) = delete;

    void RegisterTransition(const std::string& name, CreateFunction create, bool inRandomPool, bool replace);
    // A new pair of the named kind (an empty name picks from the random pool). An unknown name
    // is logged and a random kind stands in, so a screen change is never lost.
    void GetTransition(const std::string& name, std::unique_ptr<GameTransition>& outgoing,
                       std::unique_ptr<GameTransition>& incoming);
    // Replaces a running pair with a new one that switches to the state when it has covered.
    void StartTransition(const std::string& transitionName, const std::string& stateName, const std::string& command,
                         const TransitionCallback& onCovered);
    void Update(float dt);
    void Render();
    bool IsActive() const { return outgoing_ != nullptr || incoming_ != nullptr; }

    // Activating the widget (its event 14) goes to the state behind a random transition.
    void SetupTransitionDg(ui::UIWidget* widget, const std::string& stateName, const std::string& secondName,
                           const TransitionCallback& firstCallback, const TransitionCallback& secondCallback);
    void OnWidgetActivated(ui::UIWidget* widget, int32_t value);

    GameTransition* GetOutgoing() const { return outgoing_.get(); }
    GameTransition* GetIncoming() const { return incoming_.get(); }
    const std::string& GetTargetState() const { return targetState_; }
    uint8_t GetRed() const { return red_; }
    uint8_t GetGreen() const { return green_; }
    uint8_t GetBlue() const { return blue_; }
    ui::UISprite& GetSprite() { return sprite_; }
    const math::Vec2& GetUV1() const { return uv1_; }
    const math::Vec2& GetUV2() const { return uv2_; }
    const std::vector<TransitionCreator*>& GetRandomPool() const { return randomPool_; }
    const num::NamedSet<TransitionCreator*>& GetCreators() const { return creators_; }
    const std::vector<std::unique_ptr<WidgetBinding>>& GetBindings() const { return bindings_; }
    // Drops a running pair at once (no callbacks, input left as it is).
    void ClearRunning();

private:
    void Retire();
    TransitionCreator* PickCreator(const std::string& name);
    const WidgetBinding* FindBinding(const ui::UIWidget* widget) const;
    static void OnWidgetEvent(void* object, int32_t event, ui::UIWidget* widget);
    static void OnWidgetDestroyed(ui::UIWidget* widget, void* listener, uint32_t userData);

    uint8_t red_ = 0;
    uint8_t green_ = 0;
    uint8_t blue_ = 0;
    num::NamedSet<TransitionCreator*> creators_;
    std::vector<TransitionCreator*> randomPool_;
    std::unique_ptr<GameTransition> outgoing_;
    std::unique_ptr<GameTransition> incoming_;
    std::string targetState_;
    std::vector<std::unique_ptr<WidgetBinding>> bindings_;
    ui::UISprite sprite_;
    math::Vec2 uv1_;
    math::Vec2 uv2_;
    bool listening_ = false;
    bool updating_ = false;
    std::vector<std::unique_ptr<GameTransition>> retired_;
};

} // namespace gameflow
