// A callback kept as {object, member function}: screens hand these to transitions, popups and
// yes/no boxes, which call them later. Calling an empty delegate does nothing.
#pragma once

#include <functional>
#include <utility>

namespace num {

template <typename... Args>
class Delegate {
public:
    Delegate() = default;

    template <typename T>
    Delegate(T* object, void (T::*method)(Args...))
        : object_(object), call_(method ? Call([object, method](Args... args) { (object->*method)(args...); })
                                        : Call())
    {
    }

    // A free function or lambda; the object part only identifies the listener.
    Delegate(void* object, std::function<void(Args...)> function) : object_(object), call_(std::move(function)) {}

    // Bound when either part is set.
    bool IsBound() const { return object_ != nullptr || static_cast<bool>(call_); }
    explicit operator bool() const { return IsBound(); }
    void* GetObject() const { return object_; }

    void operator()(Args... args) const
    {
        if (call_) call_(args...);
    }

    void Clear()
    {
        object_ = nullptr;
        call_ = nullptr;
    }

private:
    using Call = std::function<void(Args...)>;

    void* object_ = nullptr;
    Call call_;
};

} // namespace num
