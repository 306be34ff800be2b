// The one place effects ask for the scene's ambient wind and gravity: a process-wide registry
// of named environment instances with one current instance. Nothing in the game makes an
// instance current, so the queries answer "no environment" and the forces that depend on them
// leave their particles alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "core/named_set.h"

namespace vfx {

class VFXUnifiedEnvironment {
public:
    // An object an environment instance owns and deletes on reset.
    class OwnedObject {
    public:
        virtual ~OwnedObject() = default;
    };

    struct EnvironmentInst {
        std::string name;
        std::vector<std::unique_ptr<OwnedObject>> objects;
        math::Vec2 wind{0.0f, 0.0f};
        math::Vec2 gravity{0.0f, 1.0f};
        math::Counter timer;
        int32_t state = 0;
        int32_t step = 0;
        int32_t target = -1;
        float blend = -1.0f;

        // Deletes the owned objects and puts every value back to its start.
        void Reset();
    };

    VFXUnifiedEnvironment() = default;
    ~VFXUnifiedEnvironment();
    VFXUnifiedEnvironment(const VFXUnifiedEnvironment&) = delete;
    VFXUnifiedEnvironment& operator=(const VFXUnifiedEnvironment&) = delete;

    static VFXUnifiedEnvironment& Instance();

    // False (outputs untouched) without a current instance.
    bool GetWind(math::Vec2* wind) const;
    bool GetWindAndGravity(math::Vec2* wind, math::Vec2* gravity) const;

    // The instance of that name, made (reset) when new.
    EnvironmentInst* AddInstance(const std::string& name);
    EnvironmentInst* FindInstance(const std::string& name) const;
    // The named instance becomes current; an unknown name (or "") leaves none current.
    void SetCurrent(const std::string& name);
    EnvironmentInst* GetCurrent() const { return current_; }
    // Resets and deletes every instance; none is current afterwards.
    void Clear();

private:
    num::NamedSet<EnvironmentInst*> instances_;
    EnvironmentInst* current_ = nullptr;
};

} // namespace vfx
