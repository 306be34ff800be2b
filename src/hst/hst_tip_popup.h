// The level's tutorial tip popup as the level reaches it: ticked and drawn every frame, closed
// when the level changes mode or resumes. The popup itself comes with the level's interface;
// until then it never opens.
#pragma once

namespace hst {

class HSTTipPopup {
public:
    HSTTipPopup() = default;
    virtual ~HSTTipPopup() = default;
    HSTTipPopup(const HSTTipPopup&) = delete;
    HSTTipPopup& operator=(const HSTTipPopup&) = delete;

    virtual void Tick(float frameTime);
    virtual void Render();
    virtual bool IsOpen() const { return false; }
    virtual void Close();
};

} // namespace hst
