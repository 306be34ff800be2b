/*
 * Works out window and output sizes. The free functions keep no state and do the arithmetic for
 * start-up size, orientation, fitting and margins; the class picks the display mode that comes
 * closest to a requested size. Set stores the request and the desktop size, TestMode is then fed
 * the candidates one at a time and keeps the best so far, and GetRes hands out the result. Until
 * Set has succeeded TestMode refuses every mode, but a forced size needs neither step.
 */
#include "platform/window_resolution.h"

#include <algorithm>
#include <cstdlib>

#include "core/log.h"

namespace display {

// Both limits are exclusive: 3:2 (1.5) is still inside, 16:9 (about 1.78) is outside. In portrait,
// 3:4 (0.75) is inside and 9:16 (about 0.56) outside.
bool IsRatioOutsideRange(float ratio)
{
    return ratio > 1.5f || ratio < 0.7f;
}

bool IsWideScreen(uint32_t width, uint32_t height)
{
    // Also keeps the division below away from zero.
    if (width == 0 || height == 0) return false;
    // Long side over short side makes the test independent of orientation, so only the upper limit
    // of the range can matter. 720x1280 counts as wide, while 800x480 does not, because its long
    // side is not above 800.
    const uint32_t longSide = std::max(width, height);
    const uint32_t shortSide = std::min(width, height);
    const float ratio = static_cast<float>(longSide) / static_cast<float>(shortSide);
    return IsRatioOutsideRange(ratio) && longSide > 800;
}

void ComputeStartupWindowSize(const StartupSizeRequest& request, uint32_t& width, uint32_t& height)
{
    uint32_t w, h;
    // One desktop side no larger than the default is enough to take the whole desktop size, and
    // the size arguments are then ignored.
    if (request.desktopWidth <= request.defaultWidth || request.desktopHeight <= request.defaultHeight) {
        w = request.desktopWidth;
        h = request.desktopHeight;
    } else if (request.argWidth > 0 && request.argHeight > 0) {
        w = static_cast<uint32_t>(request.argWidth);
        h = static_cast<uint32_t>(request.argHeight);
    } else {
        // 85 percent of the desktop, but no less than the default on each side: a 1920x1080
        // desktop with a 1024x768 default gives 1632x918.
        w = std::max(static_cast<uint32_t>(static_cast<float>(request.desktopWidth) * 0.85f), request.defaultWidth);
        h = std::max(static_cast<uint32_t>(static_cast<float>(request.desktopHeight) * 0.85f), request.defaultHeight);
    }
    // The scale applies to whichever size was chosen above; zero or a negative value counts as 1.
    // The lower bound of 1 below keeps a tiny scale from truncating a side to zero.
    const float scale = request.scale > 0.0f ? request.scale : 1.0f;
    width = std::max<uint32_t>(1, static_cast<uint32_t>(static_cast<float>(w) * scale));
    height = std::max<uint32_t>(1, static_cast<uint32_t>(static_cast<float>(h) * scale));
}

void OrientLikeScreen(uint32_t& width, uint32_t& height, uint32_t screenWidth, uint32_t screenHeight)
{
    if (IsPortrait(width, height) != IsPortrait(screenWidth, screenHeight)) std::swap(width, height);
}

// Returns true only when it replaced the size. On false, the size and both scale outputs are left
// as they were, so the caller must not rely on the scales then.
bool FitWindowToDesktop(int32_t& width, int32_t& height, uint32_t desktopWidth, uint32_t desktopHeight,
                        float& scaleX, float& scaleY)
{
    if (width < 1 || height < 1 || desktopWidth == 0 || desktopHeight == 0) return false;
    if (static_cast<uint32_t>(width) <= desktopWidth && static_cast<uint32_t>(height) <= desktopHeight) return false;
    // Has to be read from the old size, before the next lines overwrite it. A 1920x1080 window on
    // a 1280x720 desktop is wide and becomes 1024x600, with scales 0.8 and about 0.83.
    const bool wide = IsRatioOutsideRange(static_cast<float>(width) / static_cast<float>(height));
    width = wide ? 1024 : 800;
    height = static_cast<int32_t>(std::min<uint32_t>(desktopHeight, 600));
    scaleX = static_cast<float>(width) / static_cast<float>(desktopWidth);
    scaleY = static_cast<float>(height) / static_cast<float>(desktopHeight);
    return true;
}

void ComputeScreenMargins(int32_t offsetX, int32_t offsetY, float inverseWidth, float inverseHeight, float& left,
                          float& top, float& right, float& bottom)
{
    // Only a negative offset makes a margin, as a fraction of the size: -96 with an inverse width
    // of 1/1920 gives left 0.05 and right 0.95. The right and bottom values are edge positions
    // mirrored from left and top, not margin widths.
    left = offsetX < 0 ? -static_cast<float>(offsetX) * inverseWidth : 0.0f;
    top = offsetY < 0 ? -static_cast<float>(offsetY) * inverseHeight : 0.0f;
    right = 1.0f - left;
    bottom = 1.0f - top;
}

const char* DisplayChangeResultName(int32_t result)
{
    switch (result) {
    case kDisplayChangeRestart: return "DISP_CHANGE_RESTART";
    case kDisplayChangeFailed: return "DISP_CHANGE_FAILED";
    case kDisplayChangeBadMode: return "DISP_CHANGE_BADMODE";
    case kDisplayChangeNotUpdated: return "DISP_CHANGE_NOTUPDATED";
    case kDisplayChangeBadFlags: return "DISP_CHANGE_BADFLAGS";
    case kDisplayChangeBadParam: return "DISP_CHANGE_BADPARAM";
    // A code not listed gives an empty string, not null, so the result can be printed directly.
    default: return "";
    }
}

} // namespace display

WindowResolution::WindowResolution(uint32_t requestedWidth, uint32_t requestedHeight, uint32_t desktopWidth,
                                   uint32_t desktopHeight)
{
    if (requestedWidth && requestedHeight && desktopWidth && desktopHeight) {
        Set(requestedWidth, requestedHeight, desktopWidth, desktopHeight);
    }
}

bool WindowResolution::Set(uint32_t requestedWidth, uint32_t requestedHeight, uint32_t desktopWidth,
                           uint32_t desktopHeight)
{
    // The reset comes before the new values are checked, so a call with a zero argument also drops
    // the previous request. An object that is not valid has no best mode to clear, because
    // TestMode stores nothing in that state.
    if (valid_) Reset(true);
    valid_ = requestedWidth && requestedHeight && desktopWidth && desktopHeight;
    if (!valid_) return false;
    requestedWidth_ = requestedWidth;
    requestedHeight_ = requestedHeight;
    desktopWidth_ = desktopWidth;
    desktopHeight_ = desktopHeight;
    const float ratio = static_cast<float>(desktopWidth) / static_cast<float>(desktopHeight);
    desktopAspectOutsideRange_ = display::IsRatioOutsideRange(ratio);
    desktopPortrait_ = ratio < 1.0f;
    // Called last, when the request and the desktop traits are all in place.
    OnSet();
    return true;
}

// A partial reset forgets only the search result, so a mode list can be run again for the same
// request. Neither form touches the forced size.
void WindowResolution::Reset(bool full)
{
    bestWidth_ = bestHeight_ = 0;
    bestWidthExcess_ = bestHeightExcess_ = 0;
    exactMatchFound_ = exactMatchIsDesktop_ = false;
    if (!full) return;
    requestedWidth_ = requestedHeight_ = 0;
    desktopWidth_ = desktopHeight_ = 0;
    valid_ = false;
    desktopAspectOutsideRange_ = desktopPortrait_ = false;
}

// A forced size overrides the search in GetRes, but only while both sides are nonzero; passing a
// zero turns it off.
void WindowResolution::SetSize(uint32_t width, uint32_t height)
{
    forcedWidth_ = width;
    forcedHeight_ = height;
}

// Returns true when the mode became the new best, not merely when it is usable. An exact match
// ends the search: every later mode is refused until a reset.
bool WindowResolution::TestMode(uint32_t width, uint32_t height)
{
    if (!valid_ || exactMatchFound_) return false;
    // Only the height has a lower limit, so a mode narrower than the request can pass and its
    // width excess can be negative.
    if (height < requestedHeight_ || width > desktopWidth_ || height > desktopHeight_) return false;
    // A zero height has no ratio; it can only pass the checks above with a zero request.
    if (height == 0) return false;
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    // The mode must share the desktop's shape class and orientation: on a 1920x1080 desktop,
    // 1024x768 is refused because its ratio of 1.33 lies inside the range.
    if (display::IsRatioOutsideRange(ratio) != desktopAspectOutsideRange_ || (ratio < 1.0f) != desktopPortrait_) {
        return false;
    }
    if (!IsModeAllowed(width, height)) return false;

    if (width == requestedWidth_ && height == requestedHeight_) {
        bestWidth_ = width;
        bestHeight_ = height;
        bestWidthExcess_ = bestHeightExcess_ = 0;
        exactMatchFound_ = true;
        exactMatchIsDesktop_ = width == desktopWidth_ && height == desktopHeight_;
        return true;
    }

    const bool scales = ScalesToFit();
    int32_t widthExcess, heightExcess;
    if (scales) {
        // The request is enlarged to the mode's height before comparing, so the height excess is
        // about zero and the width decides. For a 1280x720 request, 1920x1080 has scale 1.5 and no
        // excess either way. In portrait the cap holds the scale at 1, since the mode is never
        // lower than the request, which leaves plain differences.
        float scale = static_cast<float>(height) / static_cast<float>(requestedHeight_);
        if (desktopPortrait_) scale = std::min(scale, 1.0f);
        widthExcess = static_cast<int32_t>(width) -
                      static_cast<int32_t>(static_cast<float>(requestedWidth_) * scale);
        heightExcess = static_cast<int32_t>(height) -
                       static_cast<int32_t>(static_cast<float>(requestedHeight_) * scale);
    } else {
        widthExcess = static_cast<int32_t>(width) - static_cast<int32_t>(requestedWidth_);
        heightExcess = static_cast<int32_t>(height) - static_cast<int32_t>(requestedHeight_);
    }

    // Less height excess wins, then the smaller absolute width excess. With scaling, a full tie
    // goes to the lower mode: for 1280x720, 1600x900 replaces 1920x1080 but not the reverse. Other
    // ties go to the later mode.
    if (bestWidth_ != 0 || bestHeight_ != 0) {
        if (heightExcess > bestHeightExcess_) return false;
        if (heightExcess == bestHeightExcess_) {
            if (std::abs(widthExcess) > std::abs(bestWidthExcess_)) return false;
            if (widthExcess == bestWidthExcess_ && scales && height > bestHeight_) return false;
        }
    }
    bestWidth_ = width;
    bestHeight_ = height;
    bestWidthExcess_ = widthExcess;
    bestHeightExcess_ = heightExcess;
    return true;
}

bool WindowResolution::GetRes(uint32_t& width, uint32_t& height)
{
    if (forcedWidth_ != 0 && forcedHeight_ != 0) {
        width = forcedWidth_;
        height = forcedHeight_;
        // The desktop size is known only while valid, so the checks are skipped otherwise. They
        // only warn; the forced size is returned regardless.
        if (valid_) {
            if (forcedWidth_ > desktopWidth_ || forcedHeight_ > desktopHeight_) {
                LOG_MSG(MSG_WARNING) << "Forced res " << forcedWidth_ << "x" << forcedHeight_
                                     << " is larger than native desktop res " << desktopWidth_ << "x"
                                     << desktopHeight_;
            }
            if (display::IsPortrait(forcedWidth_, forcedHeight_) != display::IsPortrait(desktopWidth_, desktopHeight_)) {
                LOG_MSG(MSG_WARNING) << "Forced res " << forcedWidth_ << "x" << forcedHeight_
                                     << " is a different orientation from native desktop res " << desktopWidth_
                                     << "x" << desktopHeight_;
            }
        }
        return true;
    }
    if (valid_ && (bestWidth_ != 0 || bestHeight_ != 0)) {
        width = bestWidth_;
        height = bestHeight_;
        return true;
    }
    // Nothing was forced or found; width and height keep the caller's values.
    return false;
}
