// The level's controller, as far as the data tables need it: the name table through which
// props, actors and render groups find an object by a name that stands for it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace hst {

class HSTController {
public:
    HSTController() = default;
    virtual ~HSTController() = default;
    HSTController(const HSTController&) = delete;
    HSTController& operator=(const HSTController&) = delete;

    // The name the table maps this name to (compared by its case-insensitive hash), or the name
    // itself when the table has no entry for it.
    std::string GetRefValue(const std::string& name) const;

    // Maps from to to, replacing an entry of from; an empty from is ignored.
    void SetRefValue(const std::string& from, const std::string& to);
    void ClearRefValues() { refs_.clear(); }

private:
    std::unordered_map<uint32_t, std::string> refs_;
};

} // namespace hst
