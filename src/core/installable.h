// A process-wide service with a null default: until its subsystem (or a test) installs a real
// one, Instance answers the default, which does nothing.
#pragma once

namespace num {

template <class T>
class Installable {
public:
    // The installed instance; the null default until one is installed.
    static T& Instance()
    {
        static T fallback;
        return installed_ ? *installed_ : fallback;
    }
    // Installs an instance (not owned; it must outlive its use); null puts the default back.
    static void Install(T* instance) { installed_ = instance; }

private:
    static inline T* installed_ = nullptr;
};

} // namespace num
