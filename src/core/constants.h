// Game-balance numbers read by name from "infos/constants.lua", each use passing the default
// that applies when the file does not define it.
#pragma once

#include <memory>
#include <string>

#include "core/lua_state.h"
#include "core/named_set.h"
#include "core/state_holder.h"

namespace script {

class ScriptConstants : public StateHolder {
public:
    static constexpr const char* kFileName = "infos/constants.lua";
    static constexpr const char* kTableName = "Constants";

    struct ValueSet {
        std::string value;  // "ValueStr": kept, not returned by Get
        float data = 0.0f;  // "Data"
        double precise = 0.0;  // "Data" unrounded, for colours whose low bits a float loses
    };

    // The constant's data, or def when the file does not define it. The first call loads the
    // file; a missing or broken file leaves every constant at its default.
    static float Get(const char* name, float def);
    static float Get(const std::string& name, float def);
    // As Get, at the precision the file gives.
    static double GetDouble(const char* name, double def);

    static ScriptConstants& GetInstance();
    // Tests only: forget the instance, so the next Get reads the file again.
    static void ResetForTests();

    // Loads the file at once and keeps only the records.
    ScriptConstants();
    ~ScriptConstants() override;

    using StateHolder::Load;
    // Reads the file into the record set (emptied first).
    void Load() override;

    const ValueSet* Find(const std::string& name) const { return values_.Find(name); }
    size_t GetCount() const { return values_.GetCount(); }

private:
    void ReadFile();

    num::NamedSet<ValueSet*> values_;
};

} // namespace script
