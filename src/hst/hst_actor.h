// Every character of a level: customers, staff, assistants and special actors.
#pragma once

#include "hst/hst_obj.h"

namespace hst {

class HSTActor : public HSTObj {
public:
    explicit HSTActor(HSTLevel* level);
    ~HSTActor() override;
};

} // namespace hst
