/*
 * Keeps a set of transition creators by name and runs one pair of transition halves around a
 * screen change. StartTransition builds both halves from a single creator; Update advances the
 * outgoing half, drops it when it finishes, asks for the target state, and on later calls advances
 * the incoming half. A widget bound with SetupTransitionDg comes in through its release event,
 * which ends in GameFlowManager::GoToState. Callbacks may re-enter the manager while a half is
 * being updated, so replaced halves are parked until that update is over.
 */
#include "gameflow/transition_manager.h"

#include <algorithm>

#include "core/log.h"
#include "core/random.h"
#include "gameflow/game_flow_manager.h"
#include "graphics/graphics.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

template <class T>
std::unique_ptr<GameTransition> TransitionMake(const std::string& kindName)
{
    return std::make_unique<T>(kindName);
}

std::unique_ptr<GameTransition> TransitionMakeSwirl(const std::string& kindName)
{
    return std::make_unique<GameTransitionSwirl>(kindName, false);
}

std::unique_ptr<GameTransition> TransitionMakeSwirlAll(const std::string& kindName)
{
    return std::make_unique<GameTransitionSwirl>(kindName, true);
}

} // namespace

TransitionManager::TransitionManager()
{
    creators_.InitBuckets(8);
    // The two flags are inRandomPool and replace. The last four kinds run only when asked for by
    // name, unless the pool is empty and PickCreator falls back to the whole set.
    RegisterTransition("xwipe", &TransitionMake<GameTransitionXWipe>, true, false);
    RegisterTransition("circle", &TransitionMake<GameTransitionCircle>, true, false);
    RegisterTransition("grid", &TransitionMake<GameTransitionGrid>, true, false);
    RegisterTransition("roll", &TransitionMake<GameTransitionRoll>, true, false);
    RegisterTransition("iris", &TransitionMake<GameTransitionIris>, true, false);
    RegisterTransition("fade", &TransitionMake<GameTransitionFade>, true, false);
    RegisterTransition("fadewhite", &TransitionMake<GameTransitionFadeWhite>, false, false);
    RegisterTransition("swirl", &TransitionMakeSwirl, false, false);
    RegisterTransition("swirl_all", &TransitionMakeSwirlAll, false, false);
    RegisterTransition("xfade", &TransitionMake<GameTransitionXFade>, false, false);
}

TransitionManager::~TransitionManager()
{
    // The event holds a plain pointer to this object, so the listener has to come off before the
    // object goes. The UI manager may no longer exist by then, hence the null check.
    if (listening_) {
        if (ui::UIManager* manager = ui::UIManager::Existing()) {
            manager->GetWidgetDestroyedEvent().RemoveListener(this);
        }
    }
    ClearRunning();
    // The pool only borrows its pointers from the set, so it is emptied before the set is cleared.
    randomPool_.clear();
    creators_.Clear();
}

void TransitionManager::RegisterTransition(const std::string& name, CreateFunction create, bool inRandomPool,
                                           bool replace)
{
    // Without replace the first registration of a name wins. With it, the old creator leaves both
    // the pool and the set first, and inRandomPool decides afresh whether the new one can be
    // picked at random.
    if (TransitionCreator* old = creators_.Find(name)) {
        if (!replace) {
            LOG_MSG(MSG_WARNING) << "already created a transition " << name;
            return;
        }
        // The pool must not keep the creator that goes.
        randomPool_.erase(std::remove(randomPool_.begin(), randomPool_.end(), old), randomPool_.end());
        creators_.Remove(name);
    }
    auto* creator = new TransitionCreator{create, name};
    if (!creators_.Add(name, creator)) {
        delete creator;
        return;
    }
    if (inRandomPool) randomPool_.push_back(creator);
}

TransitionManager::TransitionCreator* TransitionManager::PickCreator(const std::string& name)
{
    if (!name.empty()) {
        if (TransitionCreator* found = creators_.Find(name)) return found;
        // A random kind stands in, so that the screen change still happens.
        LOG_MSG(MSG_WARNING) << "Couldn't find transition " << name;
    }
    if (!randomPool_.empty()) {
        // The remainder keeps the index inside the pool: with the six default kinds a draw of 20
        // gives index 2, which is "grid".
        return randomPool_[static_cast<size_t>(num::Rand15()) % randomPool_.size()];
    }
    LOG_MSG(MSG_WARNING) << "No random transitions were registered; getting from the master set...";
    if (creators_.IsEmpty()) return nullptr;
    size_t index = static_cast<size_t>(num::Rand15()) % creators_.GetCount();
    for (const auto& entry : creators_) {
        // Counts down while walking: a starting index of 2 is tested as 2, 1, 0, so the third
        // entry is returned.
        if (index-- == 0) return entry.second;
    }
    return nullptr;
}

void TransitionManager::GetTransition(const std::string& name, std::unique_ptr<GameTransition>& outgoing,
                                      std::unique_ptr<GameTransition>& incoming)
{
    TransitionCreator* creator = PickCreator(name);
    // Without a creator both outputs stay as they were; StartTransition has already emptied its
    // own.
    if (!creator || !creator->create) return;
    outgoing = creator->create(creator->name);
    incoming = creator->create(creator->name);
    if (outgoing) outgoing->SetHost(this);
    if (incoming) {
        incoming->SetHost(this);
        // Both halves are of the same kind; the incoming one differs by running in reverse.
        incoming->SetReverse(true);
    }
}

void TransitionManager::Retire()
{
    // A half's callback may start a new transition while that half is being updated: the old
    // halves live until the update is over.
    if (updating_) {
        if (outgoing_) retired_.push_back(std::move(outgoing_));
        if (incoming_) retired_.push_back(std::move(incoming_));
    }
    outgoing_.reset();
    incoming_.reset();
}

void TransitionManager::ClearRunning() { Retire(); }

void TransitionManager::StartTransition(const std::string& transitionName, const std::string& stateName,
                                        const std::string& command, const TransitionCallback& onCovered)
{
    // Must come before GetTransition: assigning over the old pointers would destroy a half whose
    // Update may still be running.
    Retire();
    GetTransition(transitionName, outgoing_, incoming_);
    if (outgoing_) {
        // Only the outgoing half gets the command and the callback.
        outgoing_->SetCommand(command);
        outgoing_->SetCallback(onCovered);
    }
    targetState_ = stateName;
}

void TransitionManager::Update(float dt)
{
    sprite_.Load(dt);
    updating_ = true;
    if (GameTransition* half = outgoing_.get()) {
        ui::UIManager::Instance().SetInputEnabled(false);
        half->Update(dt);
        // The half's callback may have started another pair. The pointer then differs, and the new
        // outgoing half must not be dropped because the old one finished.
        if (half == outgoing_.get() && half->IsFinished()) {
            // Dropped before the state change, so anything that runs inside it no longer sees a
            // finished outgoing half. An empty target switches nothing.
            outgoing_.reset();
            if (!targetState_.empty()) GameFlowManager::Instance().TransitionToState(targetState_, 0.0f);
        }
    } else if (GameTransition* half = incoming_.get()) {
        ui::UIManager::Instance().SetInputEnabled(kInputDuringIncoming);
        half->Update(dt);
        if (half == incoming_.get() && half->IsFinished()) {
            incoming_.reset();
            ui::UIManager::Instance().SetInputEnabled(true);
        }
    }
    updating_ = false;
    // The parked halves can go now, as none of their code is running any more.
    retired_.clear();
}

void TransitionManager::Render()
{
    // While both halves exist the outgoing one is drawn; the incoming one waits its turn.
    GameTransition* half = outgoing_ ? outgoing_.get() : incoming_.get();
    if (!half) return;
    if (Graphics* g = Graphics::GetInstance()) g->ResetRenderStates();
    half->Draw();
}

const TransitionManager::WidgetBinding* TransitionManager::FindBinding(const ui::UIWidget* widget) const
{
    for (const auto& binding : bindings_) {
        if (binding->widget == widget) return binding.get();
    }
    return nullptr;
}

void TransitionManager::SetupTransitionDg(ui::UIWidget* widget, const std::string& stateName,
                                          const std::string& secondName, const TransitionCallback& firstCallback,
                                          const TransitionCallback& secondCallback)
{
    if (!widget) return;
    if (FindBinding(widget)) {
        LOG_MSG(MSG_ERROR) << "There's already a transition state registered for " << widget->GetName();
        return;
    }
    auto binding = std::make_unique<WidgetBinding>();
    binding->stateName = stateName;
    binding->secondName = secondName;
    binding->widget = widget;
    binding->firstCallback = firstCallback;
    binding->secondCallback = secondCallback;
    bindings_.push_back(std::move(binding));
    widget->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &TransitionManager::OnWidgetEvent);
    // A deleted widget's binding goes with it, so that a new widget at the same address binds.
    if (!listening_) {
        // Registered once, at the first binding, and shared by all later ones.
        ui::UIManager::Instance().GetWidgetDestroyedEvent().AddListener(this, &TransitionManager::OnWidgetDestroyed);
        listening_ = true;
    }
}

void TransitionManager::OnWidgetEvent(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<TransitionManager*>(object)->OnWidgetActivated(widget, event);
}

void TransitionManager::OnWidgetDestroyed(ui::UIWidget* widget, void* listener, uint32_t userData)
{
    (void)userData;
    auto* self = static_cast<TransitionManager*>(listener);
    auto& list = self->bindings_;
    // The widget is being destroyed, so only its address is compared.
    list.erase(std::remove_if(list.begin(), list.end(), [widget](const auto& b) { return b->widget == widget; }),
               list.end());
}

void TransitionManager::OnWidgetActivated(ui::UIWidget* widget, int32_t value)
{
    (void)value;
    const WidgetBinding* found = FindBinding(widget);
    if (!found) return;
    // Copied: the callback may change the bindings.
    const WidgetBinding binding = *found;
    // Runs before the transition is requested, so there is no half to pass.
    // UIPopup::SetupTransition uses this callback to close the popup, while the second one travels
    // on with the state change.
    if (binding.firstCallback) binding.firstCallback(nullptr);
    GameFlowManager::Instance().GoToState(binding.transitionName, binding.stateName, "", binding.secondCallback);
}

} // namespace gameflow
