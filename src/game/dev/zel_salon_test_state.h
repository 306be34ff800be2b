// The test salon: the demo level with its staff and three customers, each running a demo action
// list from "levels/salon_test_scripts.lua" that starts again whenever its queue runs dry, and
// the stage's customer groups that the controller sends in. The actor under the mouse is
// highlighted, a click on a prop uses it, the HUD shows the inventory, score and clock. The first
// party that waits for its order in a profile gets the hint arrow over the shelf of its order and
// then its table, while hints are on. Esc skips a running cutscene as its Skip button does;
// otherwise it leaves. When the stage's time is up the result goes to the profile and the main
// menu returns, as it does on Esc. Opened by the main menu's Play button and the widget
// gallery's Salon button.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "gameflow/ui_state.h"

namespace hst {
class HSTActor;
class HSTCustomerGroup;
class HSTLevel;
class HSTObj;
class HSTProp;
} // namespace hst

class ZELSalonTestState : public gameflow::UIState {
public:
    static constexpr const char* kStateName = "salon_test";
    static constexpr const char* kStageName = "salon_test";
    static constexpr const char* kLevelFile = "levels/salon_test.lua";
    static constexpr const char* kWaypointsFile = "levels/salon_test_wp.lua";
    static constexpr const char* kScriptFile = "levels/salon_test_scripts.lua";
    static constexpr const char* kScriptTable = "Scripts";
    // The origin every queued demo action names.
    static constexpr const char* kScriptSource = "salon_test_scripts";
    static constexpr const char* kReturnState = "menu";
    static constexpr const char* kTransition = "fade";
    // A list that queued nothing (its keywords unknown) is tried again only after this long,
    // so that the log is not flooded every frame.
    static constexpr float kRetrySeconds = 5.0f;
    // Customers come in one after another, so the queue fills in order.
    static constexpr float kCustomerSpacingSeconds = 1.5f;
    // The profile keyword set once the order hint has been shown.
    static constexpr const char* kOrderHintKey = "salon_test_seqhint_seen";

    // Staff first, then the customers, as the actor table names them.
    static const std::vector<std::string>& GetStaff();
    static const std::vector<std::string>& GetCustomers();
    // Actor name -> action list; a missing or broken file is logged and gives none.
    static std::map<std::string, std::string> LoadScripts(const std::string& path);

    explicit ZELSalonTestState(camera::FbCamera* camera);
    ~ZELSalonTestState() override;

    // Builds the level afresh on every visit.
    bool OnEnter() override;
    bool Update(float dt) override;
    bool RenderBelowUI() override;
    void OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) override;
    void OnMousePress(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnKeyDown(const input::KeyState& key) override;

    hst::HSTLevel* GetLevel() const { return level_.get(); }
    // The level's actor of that record name, or null.
    hst::HSTActor* FindActor(const std::string& name) const;
    const std::map<std::string, std::string>& GetScripts() const { return scripts_; }
    // The actor spawned for the demo list of that name (never a customer group's member of the
    // same record), or null once it has gone.
    hst::HSTActor* GetPerformer(const std::string& name) const;
    // How many times the actor's list has been queued on this visit.
    int32_t GetRunCount(const std::string& name) const;
    // A click at a screen point: the level's click waits, then the prop under it; false when
    // nothing took it. A hint arrow hears the click and leaves it to the prop.
    bool ClickAt(const math::Vec2& screenPoint);
    // The same for an object already picked; false when nothing took it.
    bool ClickObject(hst::HSTObj* picked);
    // The prop the player takes the group's order from first: the first prop that hands out
    // one of its items (or a part that item is formed from), a service table excepted; null
    // without one.
    hst::HSTProp* FindOrderShelf(const hst::HSTCustomerGroup& group) const;

private:
    struct Performer {
        std::string name;
        // The one actor spawned for the list: the controller's customers share record names
        // with the demo's, and must never be handed a demo list.
        uint32_t serial = 0;
        float retryIn = 0.0f;
        int32_t runs = 0;
    };

    void BuildLevel();
    hst::HSTActor* FindPerformer(const Performer& performer) const;
    hst::HSTActor* Spawn(const std::string& name, int32_t x, int32_t y, float startDelay);
    // Fits the whole grid into the screen, centred.
    void FitCamera();
    void RestartIdleActors(float dt);
    // The order hint, once per profile (and per visit where no profile keeps the keyword).
    void ShowOrderHint();
    // Esc on a running cutscene's story panel: skips it as its Skip button does; false when
    // no cutscene takes it.
    bool SkipCutscene();
    void UpdateHighlight();
    void RenderFloor();

    std::unique_ptr<hst::HSTLevel> level_;
    std::map<std::string, std::string> scripts_;
    std::vector<Performer> performers_;
    math::Vec2 mouse_{-1.0f, -1.0f};
    bool leaving_ = false;
    bool orderHintShown_ = false;
};
