#include "hst/hst_prop.h"

#include "hst/hst_prop_tables.h"

namespace hst {

void HSTPropLogic::GetUseTile(int32_t& x, int32_t& y) const
{
    const int32_t packed = GetUseTileOffset();
    x = prop_->GetTileX() + static_cast<int8_t>((packed >> 8) & 0xFF);
    y = prop_->GetTileY() + static_cast<int8_t>(packed & 0xFF);
}

HSTProp::HSTProp(HSTLevel* level) : HSTObj(level) {}

HSTProp::~HSTProp() = default;

bool HSTProp::Init(const std::string& data)
{
    data_ = data;
    info_ = HSTPropData::Instance().Find(data);
    return info_ != nullptr;
}

void HSTProp::SetState(const std::string& name, int32_t)
{
    state_ = num::HashedName(name);
}

HSTPropLogic* HSTProp::GetLogic()
{
    logicTried_ = true;
    return logic_.get();
}

void HSTProp::SetIsQueuedForUse(bool queued)
{
    useCount_ += queued ? 1 : (useCount_ > 0 ? -1 : 0);
}

} // namespace hst
