/*
 * Lays out and draws a dialog line: a text window with an optional portrait and optional clickable
 * answers. Open prepares the line through Init and may then replace the yes and no answers. Place
 * converts a world point to the screen, sizes the window and only then builds the answer panel,
 * which needs the window's text area. Render and HitOption both start from GetOptionsCorner, so
 * drawn answers and clickable rectangles agree. UpdateTimers sets finished_, after which Render
 * draws nothing.
 */
#include "hst/interface/hst_dialog_bubble.h"

#include <algorithm>

#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "graphics/image_cache.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_action_list.h"
#include "text/font.h"
#include "text/font_manager.h"

namespace hst {

namespace {

constexpr const char* kDialogOptionFont = "mediumfont4";
constexpr int32_t kDialogOptionFlags = 64;
// Side names by side number, for the actor's form.
constexpr const char* kDialogSideNames[] = {"", "L", "R", "TR", "TL"};

std::u16string DialogLookup(const std::string& key)
{
    return lang::StrMan::GetInstance().Lookup(key, num::ToWString(key));
}

// Must use the same flags as the DrawText call in CreateOptionsPanel, or the rectangles would not
// fit the drawn answers. A null font or an empty text measures as zero.
math::Vec2 DialogMeasure(Font* font, const std::u16string& text, const math::Vec2& area)
{
    math::Vec2 position(0.0f, 0.0f);
    math::Vec2 size(0.0f, 0.0f);
    if (font && !text.empty()) font->MeasureText(text, area, position, size, kDialogOptionFlags, nullptr);
    return size;
}

} // namespace

HSTDialogBubble::HSTDialogBubble(HSTLevel* level) : level_(level), window_(std::make_unique<HSTAutosizeWindow>()) {}

HSTDialogBubble::~HSTDialogBubble() { DropTextTarget(optionsTarget_); }

// Resets the bubble for a new line. Only seconds above 0 start the display timer; otherwise the
// line stays until StartFadeOut. Returns false for an unknown style, and styleFound_ then keeps
// Place from laying anything out.
bool HSTDialogBubble::Init(HSTActor* actor, const std::u16string& text, const num::HashedName& style, int32_t seconds,
                           bool hasOptions, const std::string& picture, const std::string& sideName)
{
    optionsHeight_ = 0.0f;
    optionsWidthPixels_ = 0;
    optionsHeightPixels_ = 0;
    timed_ = false;
    fadingIn_ = true;
    fade_ = math::Counter(kFadeTime);
    hasOptions_ = hasOptions;
    finished_ = false;
    if (seconds > 0) {
        timed_ = true;
        display_ = math::Counter(static_cast<float>(seconds));
    }
    side_ = SideFromName(sideName);
    actor_ = actor;
    text_ = text;
    const std::u16string shown = lang::StrMan::GetInstance().LookupW(text, std::u16string());
    textUtf8_ = num::WideToUtf8(shown.empty() ? text : shown);
    style_ = style;
    pictureName_ = picture;
    picture_.Release();
    if (!picture.empty()) picture_.Setup(picture, {0.0f, 0.0f}, {1.0f, 1.0f});
    // A new line is laid out by the next placement, wherever the actor stands.
    lastPosition_ = math::Vec2(-1.0e9f, -1.0e9f);

    optionTexts_.clear();
    optionsUtf8_.clear();
    if (hasOptions_) {
        optionTexts_ = {DialogLookup("yes_txt"), DialogLookup("no_txt")};
    }
    for (const std::u16string& option : optionTexts_) optionsUtf8_.push_back(num::WideToUtf8(option));

    const HSTDialogStyleInfo* info = HSTDialogStyleData::Instance().Find(style);
    styleFound_ = info != nullptr;
    if (!info) {
        LOG_MSG(MSG_BADDATA) << "Invalid dialog style for dialog : " << style.GetName();
        return false;
    }
    optionFont_ = FontManager::GetInstance().GetFont(kDialogOptionFont);
    if (!optionFont_) LOG_MSG(MSG_BADDATA) << "Invalid dialog font : " << kDialogOptionFont;
    if (hasOptions_ && optionFont_) {
        std::u16string joined;
        for (const std::u16string& option : optionTexts_) joined += option;
        // The window is sized before the answer rows exist, so the height to reserve is measured
        // here, from the joined answers in an area 0.25 wide.
        optionsHeight_ = DialogMeasure(optionFont_, joined, {0.25f, 1.0f}).y;
    }
    // The portrait's room is measured in screen units like the window's margins.
    pictureOffset_ = info->TextOffsetX * gfx::GetInvScreenWidth();
    bottomOffset_ = info->TextOffsetBottomY;
    return true;
}

// Rounds the duration: 2.4 gives 2, 2.6 gives 3, and 0.3 is raised to 1. With holdOpen, or a
// duration that is zero, negative or NaN, seconds is -1 and Init starts no timer. The cap comes
// before the cast because converting a float too large for int32_t is undefined.
void HSTDialogBubble::Open(HSTActor* actor, const std::string& textKey, float duration, int32_t side,
                           const std::string& options, const std::string& image, bool holdOpen,
                           const num::HashedName& style)
{
    // Whole seconds, at least one; a day at the most.
    const int32_t seconds =
        holdOpen || !(duration > 0.0f) ? -1 : std::max(static_cast<int32_t>(std::min(duration, 86400.0f) + 0.5f), 1);
    const char* sideName = side >= 0 && side <= 4 ? kDialogSideNames[side] : "";
    const bool found = Init(actor, num::ToWString(textKey), style, seconds, !options.empty(), image, sideName);
    side_ = side;
    if (options.empty() || options == kAnswerOptions) return;
    // Other answers than yes and no, looked up like them.
    std::vector<std::string> keys;
    SplitParamList(options, keys);
    optionTexts_.clear();
    optionsUtf8_.clear();
    std::u16string joined;
    for (const std::string& key : keys) {
        optionTexts_.push_back(DialogLookup(key));
        optionsUtf8_.push_back(num::WideToUtf8(optionTexts_.back()));
        joined += optionTexts_.back();
    }
    if (found && optionFont_) optionsHeight_ = DialogMeasure(optionFont_, joined, {0.25f, 1.0f}).y;
}

void HSTDialogBubble::UpdateTimers(float frameTime)
{
    if (timed_) {
        display_.Tick(frameTime);
        // A timed line goes at once, without a fade.
        if (display_.remaining < 0.0f) finished_ = true;
    }
    // A negative remaining marks a fade that has run out, so a completed fade-in is ticked no
    // further; only a fade-out ends the bubble.
    if (fade_.remaining >= 0.0f) {
        fade_.Tick(frameTime);
        if (fade_.remaining < 0.0f && !fadingIn_) finished_ = true;
    }
}

// Starts a full fade from opaque, even while the fade-in is still running. Calling it again
// restarts the fade, so a call every frame would keep it from ending.
void HSTDialogBubble::StartFadeOut()
{
    fade_.remaining = fade_.duration;
    fadingIn_ = false;
}

float HSTDialogBubble::GetWindowHeight() const
{
    if (!window_->IsReady()) return 0.0f;
    return window_->GetBottomRight().y - window_->GetTopLeft().y;
}

math::Vec2 HSTDialogBubble::GetOptionsCorner() const
{
    return {window_->GetTextOrigin().x, window_->GetTextCorner().y - optionsHeight_};
}

void HSTDialogBubble::Place(const math::Vec2& point, bool noNode)
{
    const math::Vec2 camera = level_ ? level_->GetCameraOffset() : math::Vec2(0.0f, 0.0f);
    const float zoom = level_ ? level_->GetZoom() : 1.0f;
    const math::Vec2 screen = (point - camera) * zoom;
    // The window and the answer panel are rebuilt only when the screen position changes.
    // lastPosition_ holds the value before the noNode shift below, so the next comparison is
    // between unshifted positions.
    if (screen.x == lastPosition_.x && screen.y == lastPosition_.y) return;
    position_ = lastPosition_ = screen;
    if (!styleFound_) return;
    math::Vec2 pictureSize(0.0f, 0.0f);
    if (picture_.HasImage()) picture_.GetSize(pictureSize, zoom);

    math::Vec2 maxSize(0.3f, position_.y);
    math::Vec2 sizeLimit(1.0f, position_.y);
    if (side_ == kSideLeft || side_ == kSideRight) {
        if (noNode) position_ += math::Vec2(side_ == kSideLeft ? -0.025f : 0.025f, 0.05f);
        // Uses the position after the noNode shift. On the right, a point at 0.725 with noNode
        // moves to 0.75 and leaves 0.95 - 0.75 = 0.2, which also becomes maxSize.x; at 0.4 the
        // room is 0.55 and the cap of 0.3 applies.
        const float width = side_ == kSideLeft ? position_.x - 0.05f + camera.x : 0.95f - position_.x;
        sizeLimit = math::Vec2(width, 0.5f);
        maxSize = math::Vec2(std::min(width, 0.3f), 0.5f);
    }
    const bool withPicture = picture_.HasImage();
    // The portrait asks for its own width plus 0.01 beside the text, and its height is the least
    // content height, so a short text still leaves room for it.
    const float extraWidth = withPicture ? pictureSize.x + 0.01f : 0.0f;
    const float minContent = withPicture ? pictureSize.y : 0.0f;
    window_->Init(style_, text_, std::u16string(), position_, maxSize, sizeLimit, optionsHeight_, extraWidth,
                  minContent, side_);
    CreateOptionsPanel(window_->GetTextCorner().x - window_->GetTextOrigin().x,
                       window_->GetTextCorner().y - window_->GetTextOrigin().y);
}

void HSTDialogBubble::CreateOptionsPanel(float width, float height)
{
    optionsWidthPixels_ = 0;
    optionsHeightPixels_ = 0;
    // The old target and rectangles go before the early return, so a line without answers keeps
    // none from an earlier layout.
    DropTextTarget(optionsTarget_);
    optionRects_.clear();
    if (!hasOptions_ || !optionFont_) return;

    // Rows from left to right; the free width of a row is shared out evenly between its answers.
    std::vector<math::Vec2> sizes;
    for (const std::u16string& option : optionTexts_) {
        const math::Vec2 measured = DialogMeasure(optionFont_, option, {1.0f, 1.0f});
        sizes.emplace_back(measured.x + 0.01f, measured.y);
    }
    // Splits the free width into one gap more than the row has answers. With width 0.3 and answers
    // 0.06 and 0.09 wide the gap is 0.05, which moves their lefts from 0 and 0.06 to 0.05 and
    // 0.16. An overfull row gets a gap of 0.
    const auto closeRow = [&](size_t first, size_t end) {
        float sum = 0.0f;
        for (size_t i = first; i < end; ++i) sum += sizes[i].x;
        const float gap = std::max((width - sum) / static_cast<float>(end - first + 1), 0.0f);
        for (size_t i = first; i < end; ++i) optionRects_[i].left += gap * static_cast<float>(i - first + 1);
    };
    float x = 0.0f;
    float y = 0.0f;
    float rowHeight = 0.0f;
    size_t rowStart = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // The test i > rowStart lets a row's first answer stand even when it is too wide;
        // otherwise closeRow would be called for an empty row.
        if (i > rowStart && x + sizes[i].x > width) {
            closeRow(rowStart, i);
            // Rows stand one under the other: overlapping rows would let a click on an answer of
            // the second row answer the first.
            y += rowHeight;
            x = 0.0f;
            rowHeight = 0.0f;
            rowStart = i;
        }
        if (i == rowStart && sizes[i].x > width) {
            LOG_MSG(MSG_WARNING) << "String " << optionsUtf8_[i] << " is too long for option dialog.";
        }
        OptionRect rect;
        rect.left = x;
        rect.top = y;
        optionRects_.push_back(rect);
        x += sizes[i].x;
        rowHeight = std::max(rowHeight, sizes[i].y);
    }
    if (!sizes.empty()) closeRow(rowStart, sizes.size());
    // Right and bottom are filled in last because closeRow still moves left.
    for (size_t i = 0; i < optionRects_.size(); ++i) {
        optionRects_[i].right = optionRects_[i].left + sizes[i].x;
        optionRects_[i].bottom = optionRects_[i].top + sizes[i].y;
    }

    optionsWidthPixels_ = TextTargetSide((width + 0.05f) * static_cast<float>(gfx::GetScreenWidth()));
    optionsHeightPixels_ = TextTargetSide((height + 0.05f) * static_cast<float>(gfx::GetScreenHeight()));
    optionsTarget_ = TakeTextTarget(optionsWidthPixels_, optionsHeightPixels_);
    if (!optionsTarget_ || !optionsTarget_->BeginRender()) return;
    optionsTarget_->Clear(0);
    for (size_t i = 0; i < optionRects_.size(); ++i) {
        const OptionRect& rect = optionRects_[i];
        optionFont_->DrawText(optionTexts_[i], {rect.left, rect.top}, {rect.right - rect.left, rect.bottom - rect.top},
                              kDialogOptionFlags, 0xFFFFFFFFu);
    }
    optionsTarget_->EndRender();
    optionsTarget_->StoreBuffer();
}

void HSTDialogBubble::Render(const math::Vec2&, float zoom)
{
    if (finished_) return;
    float alpha = 1.0f;
    // A fade that has run out leaves alpha at 1. That suits a completed fade-in; at the end of a
    // fade-out UpdateTimers has already set finished_, so no opaque frame follows.
    if (fade_.remaining >= 0.0f) alpha = fadingIn_ ? fade_.GetProgress() : 1.0f - fade_.GetProgress();
    window_->Render({0.0f, 0.0f}, 0.0f, alpha);
    // Drawn where HitOption looks for the answers.
    if (hasOptions_ && optionsTarget_) DrawTextTarget(optionsTarget_, GetOptionsCorner(), 0xFFFFFFFFu);
    if (picture_.HasImage() && window_->IsReady()) {
        math::Vec2 size(0.0f, 0.0f);
        picture_.GetSize(size, zoom);
        const float l = window_->GetTextOrigin().x - size.x - pictureOffset_;
        // Shifts the portrait a quarter of the way from l to the window's left edge. With the text
        // at 0.50, a picture 0.10 wide and an offset of 0.02, l is 0.38; a window edge at 0.30
        // then gives 0.36.
        const float x = l - (l - window_->GetTopLeft().x) * 0.25f;
        const auto alphaByte = static_cast<num::ColorARGB>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
        picture_.position = math::Vec2(x, window_->GetTextOrigin().y);
        picture_.size = size;
        picture_.rotation = 0.0f;
        picture_.colour = (alphaByte << 24) | 0x00FFFFFFu;
        picture_.Render();
    }
}

// Returns the answer's number counted from 1, or 0 for a miss. The point is in screen units, like
// the window's corners. Edges count as inside, and where two answers touch the earlier one wins.
int32_t HSTDialogBubble::HitOption(const math::Vec2& point) const
{
    if (!hasOptions_) return 0;
    const math::Vec2 local = point - GetOptionsCorner();
    for (size_t i = 0; i < optionRects_.size(); ++i) {
        const OptionRect& rect = optionRects_[i];
        if (local.x >= rect.left && local.x <= rect.right && local.y >= rect.top && local.y <= rect.bottom) {
            return static_cast<int32_t>(i + 1);
        }
    }
    return 0;
}

} // namespace hst
