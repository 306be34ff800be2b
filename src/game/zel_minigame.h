// The mini-games that every service of the salon is played as: created by name from the
// mini-game table, held and ticked by the level while active, finished by the level or by
// themselves. The concrete games register their types with the factory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/factory.h"

namespace hst {
class HSTActor;
class HSTLevel;
} // namespace hst

class ZELMinigame {
public:
    using Factory = num::MetaFactory0<ZELMinigame>;

    ZELMinigame() = default;
    virtual ~ZELMinigame() = default;
    ZELMinigame(const ZELMinigame&) = delete;
    ZELMinigame& operator=(const ZELMinigame&) = delete;

    // The record of the name (with its difficulty suffix) made by its Type's creator; null,
    // logged as bad data, for an empty name, a name the table lacks, an empty Type or a Type
    // nobody registered.
    static ZELMinigame* Create(const std::string& name, hst::HSTLevel* level);
    // The types; built on first use.
    static Factory::Registry& GetFactory();
    // An empty name or a null creator is ignored; a registered name takes the new creator.
    static void RegisterType(std::string_view type, Factory::Creator creator);

    // Per frame while active.
    virtual void Tick(float) {}
    // True when the game was started; false (no record any more) finishes the service at once.
    virtual bool Start();
    // Ends the game without an award of its own and stamps the last service.
    virtual void Finish();

    // Started and not yet finished.
    bool IsActive() const { return started_ && !finished_; }
    bool IsStarted() const { return started_; }
    bool IsFinished() const { return finished_; }

    const std::string& GetName() const { return name_; }
    const std::string& GetType() const { return type_; }
    hst::HSTLevel* GetLevel() const { return level_; }
    hst::HSTActor* GetCustomer() const { return customer_; }
    void SetCustomer(hst::HSTActor* actor) { customer_ = actor; }

protected:
    std::string name_;
    std::string type_;
    hst::HSTActor* customer_ = nullptr;
    hst::HSTLevel* level_ = nullptr;
    bool started_ = false;
    bool finished_ = false;
};
