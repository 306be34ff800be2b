// The level's controller: the name table through which props, actors and render groups find an
// object by a name that stands for it, the level timer, the score and the customer groups.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/math_easing.h"

namespace hst {

class HSTActor;
class HSTCustomerGroup;
class HSTObj;

class HSTController {
public:
    HSTController();
    virtual ~HSTController();
    HSTController(const HSTController&) = delete;
    HSTController& operator=(const HSTController&) = delete;

    // The name the table maps this name to (compared by its case-insensitive hash), or the name
    // itself when the table has no entry for it.
    std::string GetRefValue(const std::string& name) const;

    // Maps from to to, replacing an entry of from; an empty from is ignored.
    void SetRefValue(const std::string& from, const std::string& to);
    void ClearRefValues() { refs_.clear(); }

    // The level's clock; its progress is above 0 once the level has started running.
    math::Counter& GetLevelTimer() { return levelTimer_; }
    const math::Counter& GetLevelTimer() const { return levelTimer_; }

    int32_t GetScore() const { return score_; }
    void AddScore(int32_t points) { score_ += points; }

    // The controller owns its groups.
    void AddCustomerGroup(HSTCustomerGroup* group);
    const std::vector<std::unique_ptr<HSTCustomerGroup>>& GetCustomerGroups() const { return groups_; }
    HSTCustomerGroup* FindCustomerGroupOfActor(const HSTActor* actor) const;
    HSTCustomerGroup* FindCustomerGroupUsingProp(const HSTObj* prop) const;

private:
    std::unordered_map<uint32_t, std::string> refs_;
    math::Counter levelTimer_;
    int32_t score_ = 0;
    std::vector<std::unique_ptr<HSTCustomerGroup>> groups_;
};

} // namespace hst
