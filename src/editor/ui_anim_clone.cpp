/*
 * Copies animation tracks between two cutscene elements, driven by the clone panel. RunCloneAnim
 * finds the source, reads the panel into a settings struct and hands both to
 * CloneElementAnimation. That copies the chosen tracks, then adjusts the copied position and size
 * keys, then shifts keys in time, and refreshes the frame range last. The source is read and not
 * changed, unless it is also the target.
 */
#include "editor/ui_anim_clone.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/log.h"
#include "cutscene/cutscene_timeline.h"
#include "cutscene/ui_cutscene.h"
#include "cutscene/ui_cutscene_element.h"
#include "gameflow/ui_popup_manager.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_widget.h"

namespace cutscene {

namespace {

// A panel without this check box gives the fallback, so the caller passes the setting's present
// value to keep it.
bool ReadCheck(ui::UIWidget* root, const char* name, bool fallback)
{
    auto* box = static_cast<ui::UICheckBox*>(root->FindCheckBox(name));
    return box ? box->IsChecked() : fallback;
}

// The whole number the text starts with; text that is no number reads as 0.
int32_t ReadWholeNumber(const std::string& text)
{
    // The value is limited before the cast, so where long has 64 bits a text of "3000000000" gives
    // 2147483647 instead of wrapping to a negative number.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

void CopyTrack(UICutsceneElement& target, const UICutsceneElement& source, const char* name)
{
    target.GetTimelines().CloneTimeline(name, source.GetTimelines().FindTimeline(name));
}

// Every key of a Vec2 track changed by fn; the track re-bakes with the new values.
template <class Fn>
void AdjustVec2Keys(UICutsceneElement& element, const char* name, Fn fn)
{
    TimelineVec2Key* track = element.GetTimelines().GetVec2Timeline(name);
    if (!track) return;
    // The loop runs over a copy of the keys, because SetKey writes to the track and could disturb
    // a loop over its own list. Frames stay the same and just the values change.
    const std::vector<TimelineVec2Key::Key> keys = track->GetKeys();
    for (const auto& key : keys) track->SetKey(key.frame, fn(key.value));
}

} // namespace

// Starts from the struct's defaults and overwrites what the panel has widgets for. A null root
// returns plain defaults, with the four tracks chosen and no offset.
CloneAnimSettings ReadCloneAnimSettings(ui::UIWidget* root)
{
    CloneAnimSettings settings;
    if (!root) return settings;
    settings.clonePos = ReadCheck(root, "ClonePos", settings.clonePos);
    settings.relativePos = ReadCheck(root, "RelativePos", settings.relativePos);
    settings.cloneSize = ReadCheck(root, "CloneSize", settings.cloneSize);
    settings.relativeSize = ReadCheck(root, "RelativeSize", settings.relativeSize);
    settings.cloneRotation = ReadCheck(root, "CloneRotation", settings.cloneRotation);
    settings.cloneColor = ReadCheck(root, "CloneColor", settings.cloneColor);
    if (ui::UIWidget* offset = root->FindChild("OffsetFrames")) settings.offsetFrames = ReadWholeNumber(offset->GetText());
    return settings;
}

void ShiftTrackKeys(TimelineAbstractBase& track, int32_t frames)
{
    if (frames == 0) return;
    // The frames are collected and sorted before the first move, since moving keys while walking
    // the track would change what is being walked. With keys at 10 and 20 and a shift of 10, 20
    // goes to 30 first and then 10 to the freed 20.
    std::vector<int32_t> keyFrames;
    track.GetKeyFrames(-1, -1, keyFrames);
    std::sort(keyFrames.begin(), keyFrames.end());
    // Moving toward later frames starts with the last key, toward earlier ones with the first.
    if (frames > 0) std::reverse(keyFrames.begin(), keyFrames.end());
    for (int32_t from : keyFrames) {
        // Added in 64 bits so that a large offset cannot overflow before the clamp. A key at 5
        // shifted by -10 lands on 0.
        const int64_t to = std::clamp<int64_t>(static_cast<int64_t>(from) + frames, 0,
                                               std::numeric_limits<int32_t>::max());
        track.MoveKey(from, static_cast<int32_t>(to));
    }
}

void CloneElementAnimation(UICutsceneElement& target, const UICutsceneElement& source,
                           const CloneAnimSettings& settings)
{
    // Cloning an element onto itself would clear the keys it copies from.
    const bool copy = &target != &source;
    ui::UIWidget* targetWidget = target.GetWidget();
    ui::UIWidget* sourceWidget = source.GetWidget();
    const bool bothBound = targetWidget && sourceWidget;

    if (settings.clonePos && copy) {
        CopyTrack(target, source, "Pos");
        if (settings.relativePos && bothBound) {
            // From the centre of the source's widget to the centre of the target's.
            const math::Vec2 delta = (targetWidget->GetScreenPosition() - sourceWidget->GetScreenPosition()) +
                                     (target.GetWidgetSize() - source.GetWidgetSize()) * 0.5f;
            // Example on one axis: source at 0.1 with size 0.2, target at 0.5 with size 0.4. The
            // delta is 0.4 + 0.1 = 0.5, which takes the source's centre 0.2 to the target's centre
            // 0.7.
            AdjustVec2Keys(target, "Pos", [delta](const math::Vec2& v) { return v + delta; });
        }
    }
    if (settings.cloneSize && copy) {
        CopyTrack(target, source, "Size");
        if (settings.relativeSize && bothBound) {
            const math::Vec2 from = source.GetWidgetSize();
            const math::Vec2 to = target.GetWidgetSize();
            // A source of no width (or height) gives no ratio on that axis: it stays as copied.
            AdjustVec2Keys(target, "Size", [from, to](const math::Vec2& v) {
                return math::Vec2(from.x != 0.0f ? v.x * (to.x / from.x) : v.x,
                                  from.y != 0.0f ? v.y * (to.y / from.y) : v.y);
            });
        }
    }
    if (settings.cloneRotation && copy) CopyTrack(target, source, "Rotation");
    if (settings.cloneColor && copy) CopyTrack(target, source, "Color");

    // The shift covers the target's other tracks too, not just the copied ones, and it also runs
    // when source and target are the same element. Tracks that are not copied again move further
    // on each run: two runs with 5 frames move them by 10.
    if (settings.offsetFrames != 0) {
        for (TimelineAbstractBase* track : target.GetTimelines().GetTimelines()) {
            if (track) ShiftTrackKeys(*track, settings.offsetFrames);
        }
    }
    // Comes last because copying and shifting both change which frames hold keys.
    target.GetTimelines().UpdateFrameRange();
}

bool RunCloneAnim(UICutscene& cutscene, UICutsceneElement* target, ui::UIWidget* root, const std::string& sourceName)
{
    if (!target || !root) return false;
    // The source is looked up by name at the moment of cloning, so an element renamed or removed
    // since it was picked ends in the popup and leaves the target untouched.
    const UICutsceneElement* source = cutscene.FindElement(sourceName);
    if (!source) {
        gameflow::UIPopupManager::Instance().StartPromptNarrow("SOURCE NEEDED", "You need a valid element to copy FROM",
                                                                "OK_TXT", {}, false, false, false);
        LOG_MSG(MSG_ERROR) << "You need to clone FROM something";
        return false;
    }
    CloneElementAnimation(*target, *source, ReadCloneAnimSettings(root));
    return true;
}

} // namespace cutscene
