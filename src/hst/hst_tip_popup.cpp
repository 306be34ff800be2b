#include "hst/hst_tip_popup.h"

namespace hst {

namespace {

// The widget event a closing tip reports to whoever raised it ("lmb_release").
constexpr int32_t kTipClosedEvent = 14;

} // namespace

// The window itself comes with the level's interface; until then a tip opens and closes
// without drawing anything.
HSTTipPopup::HSTTipPopup(HSTLevel* level) : level_(level) {}

HSTTipPopup::~HSTTipPopup() = default;

bool HSTTipPopup::Show(const num::HashedName&, const std::u16string&, const std::u16string&, HSTObj* target, bool,
                       void* owner, Callback callback, const math::Vec2&, float, bool)
{
    target_ = target;
    owner_ = owner;
    callback_ = callback;
    open_ = false;
    return true;
}

void HSTTipPopup::Open() { open_ = true; }

void HSTTipPopup::Close()
{
    if (!open_) return;
    open_ = false;
    if (callback_) callback_(owner_, kTipClosedEvent, 0);
}

void HSTTipPopup::Tick(float) {}

void HSTTipPopup::Render(const math::Vec2&, float) {}

bool HSTTipPopup::HitTest(const math::Vec2&) const { return false; }

void HSTTipPopup::OnClick(const math::Vec2&) {}

} // namespace hst
