// Display modes: the ratio tests, the start-up window size, the wide-screen test, the
// resolution switch results, and WindowResolution, which picks the display mode closest to
// a requested size from the modes the graphics back end offers.
#pragma once

#include <cstdint>

namespace display {

// Width/height above 1.5 or below 0.7.
bool IsRatioOutsideRange(float ratio);
// Width below height.
inline bool IsPortrait(uint32_t width, uint32_t height) { return width < height; }

// A desktop is wide when its long side over its short side is outside range and the long
// side is above 800 pixels.
bool IsWideScreen(uint32_t width, uint32_t height);

// The window size at start-up. A desktop at most defaultWidth wide or at most defaultHeight
// high gives the desktop's size; otherwise the size given on the command line when both
// values are above 0, else 85% of the desktop but at least the default size on either side.
// The scale multiplies the result.
struct StartupSizeRequest {
    uint32_t desktopWidth = 0;
    uint32_t desktopHeight = 0;
    uint32_t defaultWidth = 1366;
    uint32_t defaultHeight = 768;
    int32_t argWidth = 0;
    int32_t argHeight = 0;
    float scale = 1.0f;
};
void ComputeStartupWindowSize(const StartupSizeRequest& request, uint32_t& width, uint32_t& height);

// When the requested orientation differs from the screen's, width and height swap.
void OrientLikeScreen(uint32_t& width, uint32_t& height, uint32_t screenWidth, uint32_t screenHeight);

// Too big a window on a small desktop: a 1024 (wide aspect) or 800 wide window, at most 600
// high, with the scales that vertex animations take. False, nothing changed, when the window
// fits or a size is 0.
bool FitWindowToDesktop(int32_t& width, int32_t& height, uint32_t desktopWidth, uint32_t desktopHeight,
                        float& scaleX, float& scaleY);

// Screen margins from the 2D pixel offsets and the inverse screen size.
void ComputeScreenMargins(int32_t offsetX, int32_t offsetY, float inverseWidth, float inverseHeight, float& left,
                          float& top, float& right, float& bottom);

// Results of a display-mode change.
enum DisplayChangeResult : int32_t {
    kDisplayChangeSuccessful = 0,
    kDisplayChangeRestart = 1,
    kDisplayChangeFailed = -1,
    kDisplayChangeBadMode = -2,
    kDisplayChangeNotUpdated = -3,
    kDisplayChangeBadFlags = -4,
    kDisplayChangeBadParam = -5,
};
// The logged name of a failed result ("DISP_CHANGE_BADMODE", ...); empty for success and
// unknown values.
const char* DisplayChangeResultName(int32_t result);

} // namespace display

// One resolution choice: construct or Set with the requested and desktop sizes, SetSize
// with a forced size if any, TestMode for every display mode, then GetRes.
class WindowResolution {
public:
    WindowResolution(uint32_t requestedWidth = 0, uint32_t requestedHeight = 0, uint32_t desktopWidth = 0,
                     uint32_t desktopHeight = 0);
    virtual ~WindowResolution() = default;

    // Called by the back end once every mode was offered.
    virtual void FinishModes() {}
    virtual bool GetRes(uint32_t& width, uint32_t& height);
    // Modes are compared at the requested aspect scaled to their height.
    virtual bool ScalesToFit() { return false; }
    virtual void OnSet() {}
    virtual bool IsModeAllowed(uint32_t width, uint32_t height) { return true; }

    bool Set(uint32_t requestedWidth, uint32_t requestedHeight, uint32_t desktopWidth, uint32_t desktopHeight);
    void Reset(bool full);
    // A forced size (configuration); both values above 0 to take effect.
    void SetSize(uint32_t width, uint32_t height);
    // True when the mode became the best so far.
    bool TestMode(uint32_t width, uint32_t height);

    bool IsValid() const { return valid_; }
    bool HasExactMatch() const { return exactMatchFound_; }
    bool IsExactMatchDesktop() const { return exactMatchIsDesktop_; }
    uint32_t GetBestWidth() const { return bestWidth_; }
    uint32_t GetBestHeight() const { return bestHeight_; }
    int32_t GetBestWidthExcess() const { return bestWidthExcess_; }
    int32_t GetBestHeightExcess() const { return bestHeightExcess_; }
    bool IsDesktopAspectOutsideRange() const { return desktopAspectOutsideRange_; }
    bool IsDesktopPortrait() const { return desktopPortrait_; }

protected:
    uint32_t bestWidth_ = 0;
    uint32_t bestHeight_ = 0;
    uint32_t desktopWidth_ = 0;
    uint32_t desktopHeight_ = 0;
    uint32_t forcedWidth_ = 0;
    uint32_t forcedHeight_ = 0;
    int32_t bestWidthExcess_ = 0;
    int32_t bestHeightExcess_ = 0;
    bool exactMatchFound_ = false;
    bool exactMatchIsDesktop_ = false;
    bool desktopAspectOutsideRange_ = false;
    bool desktopPortrait_ = false;
    uint32_t requestedWidth_ = 0;
    uint32_t requestedHeight_ = 0;
    bool valid_ = false;
};
