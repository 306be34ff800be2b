// Notification lists: for one event of an object, the listeners to call when it fires.
// Listeners may join or leave, and the list may be cleared or fired again, from inside a
// callback: such requests are queued and carried out when the current firing ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <tuple>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/named_set.h"

namespace num {

namespace detail {

// The bookkeeping shared by NotifyEvent and NotifyEventEx. Data is one listener's record: it
// has `void* listener`, `bool Empty() const`, `void Merge(const Data&)` (a repeated add) and
// `void Call(Args...) const`.
template <class Data, class... Args>
class NotifyCore {
public:
    using Key = int64_t;
    // Follow-up firings requested from callbacks, per outermost Fire; a callback that always
    // fires its own list again would otherwise never let the loop end.
    static constexpr int kMaxFollowUpFires = 256;

    NotifyCore() = default;
    virtual ~NotifyCore() = default;
    NotifyCore(const NotifyCore&) = delete;
    NotifyCore& operator=(const NotifyCore&) = delete;

    // Each listener object has at most one entry, keyed by its address.
    static Key KeyOf(const void* listener)
    {
        return static_cast<Key>(reinterpret_cast<intptr_t>(listener));
    }

    void RemoveListener(const void* listener)
    {
        if (firing_) {
            pendingRemovals_.push_back(KeyOf(listener));
            return;
        }
        entries_.Erase(KeyOf(listener));
    }

    void Clear()
    {
        pendingAdds_.clear();
        pendingRemovals_.clear();
        if (firing_) {
            clearRequested_ = true;
            return;
        }
        entries_.Clear();
    }

    // Calls every listener in ascending key order. Fired again from one of its own
    // callbacks, the list runs that firing after the current one, with the queued changes
    // applied in between.
    void Fire(Args... args)
    {
        if (firing_) {
            if (followUps_ >= kMaxFollowUpFires) {
                if (!followUpsDropped_) {
                    LOG_MSG(MSG_ERROR) << "Notification fired again from its callbacks too often; dropping further firings after "
                                       << kMaxFollowUpFires;
                }
                followUpsDropped_ = true;
                return;
            }
            ++followUps_;
            queuedFires_.emplace_back(args...);
            return;
        }
        followUps_ = 0;
        followUpsDropped_ = false;
        FireOnce(args...);
        while (!queuedFires_.empty()) {
            std::tuple<Args...> next = std::move(queuedFires_.front());
            queuedFires_.pop_front();
            std::apply([this](auto&... a) { FireOnce(a...); }, next);
        }
    }

    size_t GetCount() const { return entries_.GetCount(); }
    bool IsEmpty() const { return entries_.IsEmpty(); }
    bool IsFiring() const { return firing_; }
    bool HasListener(const void* listener) const { return entries_.Find(KeyOf(listener)) != nullptr; }

protected:
    void Add(const Data& data)
    {
        if (firing_) {
            pendingAdds_.push_back(data);
            return;
        }
        if (Data* existing = entries_.Find(KeyOf(data.listener))) {
            existing->Merge(data);
            return;
        }
        entries_.Insert(KeyOf(data.listener), new Data(data));
    }

private:
    struct Walk {
        std::tuple<Args...>* args;
    };

    static void CallEntry(Data* data, void* user)
    {
        if (data->Empty()) return;
        std::apply([data](auto&... a) { data->Call(a...); }, *static_cast<Walk*>(user)->args);
    }

    void FireOnce(Args... args)
    {
        std::tuple<Args...> packed(args...);
        Walk walk{&packed};
        firing_ = true;
        entries_.ForEach(&CallEntry, &walk);
        firing_ = false;

        if (clearRequested_) {
            clearRequested_ = false;
            pendingAdds_.clear();
            pendingRemovals_.clear();
            entries_.Clear();
            return;
        }
        // All additions before all removals: a listener added and removed during one firing
        // ends absent whatever the order of the two requests.
        std::vector<Data> adds;
        adds.swap(pendingAdds_);
        std::vector<Key> removals;
        removals.swap(pendingRemovals_);
        for (const Data& d : adds) Add(d);
        for (Key k : removals) entries_.Erase(k);
    }

    NamedTSet<Key, Data*> entries_{true};
    std::vector<Data> pendingAdds_;
    std::vector<Key> pendingRemovals_;
    bool firing_ = false;
    bool clearRequested_ = false;
    std::deque<std::tuple<Args...>> queuedFires_;
    int followUps_ = 0;
    bool followUpsDropped_ = false;
};

} // namespace detail

// One listener of a NotifyEvent<T>.
template <class T>
struct NotifyData {
    using Callback = void (*)(T* sender, void* listener, uint32_t userData);
    Callback callback = nullptr;
    void* listener = nullptr;
    uint32_t userData = 0;

    bool Empty() const { return callback == nullptr; }
    void Merge(const NotifyData& o)
    {
        callback = o.callback;
        userData = o.userData;
    }
    void Call(T* sender) const { callback(sender, listener, userData); }
};

// The listeners of one event of a T, each called as callback(sender, listener, user data).
template <class T>
class NotifyEvent : public detail::NotifyCore<NotifyData<T>, T*> {
public:
    using NOTIFY_DATA = NotifyData<T>;
    using Callback = typename NOTIFY_DATA::Callback;

    // A listener already present gets the new callback and user data; a null callback
    // removes the listener.
    void AddListener(void* listener, Callback callback, uint32_t userData = 0)
    {
        if (!callback) {
            this->RemoveListener(listener);
            return;
        }
        this->Add(NOTIFY_DATA{callback, listener, userData});
    }
};

// One listener of a NotifyEventEx<T, R>: a plain callback, a callback that also receives the
// fired value, or both.
template <class T, class R>
struct NotifyDataEx {
    using Callback = void (*)(T* sender, void* listener, uint32_t userData);
    using CallbackEx = void (*)(T* sender, void* listener, uint32_t userData, R value);
    Callback callback = nullptr;
    CallbackEx callbackEx = nullptr;
    void* listener = nullptr;
    uint32_t userData = 0;

    bool Empty() const { return callback == nullptr && callbackEx == nullptr; }
    // Each add fills its own slot and leaves the other one alone.
    void Merge(const NotifyDataEx& o)
    {
        if (o.callback) callback = o.callback;
        if (o.callbackEx) callbackEx = o.callbackEx;
        userData = o.userData;
    }
    void Call(T* sender, R value) const
    {
        if (callback) callback(sender, listener, userData);
        if (callbackEx) callbackEx(sender, listener, userData, value);
    }
};

// NotifyEvent whose firing also carries a value of type R.
template <class T, class R = uint32_t>
class NotifyEventEx : public detail::NotifyCore<NotifyDataEx<T, R>, T*, R> {
public:
    using NOTIFY_DATA = NotifyDataEx<T, R>;
    using Callback = typename NOTIFY_DATA::Callback;
    using CallbackEx = typename NOTIFY_DATA::CallbackEx;

    // A null callback removes the listener.
    void AddListener(void* listener, Callback callback, uint32_t userData = 0)
    {
        if (!callback) {
            this->RemoveListener(listener);
            return;
        }
        this->Add(NOTIFY_DATA{callback, nullptr, listener, userData});
    }
    void AddListenerEx(void* listener, CallbackEx callback, uint32_t userData = 0)
    {
        if (!callback) {
            this->RemoveListener(listener);
            return;
        }
        this->Add(NOTIFY_DATA{nullptr, callback, listener, userData});
    }
};

} // namespace num
