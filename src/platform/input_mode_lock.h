// Shared by the input devices: their optional lock and their clock.
#pragma once

#include <atomic>
#include <mutex>

#include "core/timer.h"

namespace input::detail {

// Holds a device's lock while thread-safe mode is on. Remembers whether it locked, so a mode
// switch in between cannot unbalance it.
class ModeLock {
public:
    ModeLock(const std::atomic<bool>& on, std::recursive_mutex& m) : m_(on.load() ? &m : nullptr)
    {
        if (m_) m_->lock();
    }
    ~ModeLock()
    {
        if (m_) m_->unlock();
    }
    ModeLock(const ModeLock&) = delete;
    ModeLock& operator=(const ModeLock&) = delete;

private:
    std::recursive_mutex* m_;
};

inline float RunningTime()
{
    return util::Timer::GetInstance().GetElapsed();
}

} // namespace input::detail
