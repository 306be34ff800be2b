// Copying the animation of one UI cutscene element onto another: the tracks chosen on the clone
// brush's panel, optionally moved and scaled from the source's widget to the target's, then
// every key of the target shifted by a number of frames.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
class UIWidget;
}

namespace cutscene {

class TimelineAbstractBase;
class UICutscene;
class UICutsceneElement;

struct CloneAnimSettings {
    bool clonePos = true;
    bool relativePos = false;
    bool cloneSize = true;
    bool relativeSize = false;
    bool cloneRotation = true;
    bool cloneColor = true;
    int32_t offsetFrames = 0;
};

// The settings shown on the panel under root; a missing widget keeps its default.
CloneAnimSettings ReadCloneAnimSettings(ui::UIWidget* root);

// Moves every key by frames, never below frame 0. Keys move one at a time from the side they
// move away from (the last key first for a positive shift), so a shift never runs a key into
// one that has not moved yet; keys pushed onto each other at frame 0 keep the first one there.
void ShiftTrackKeys(TimelineAbstractBase& track, int32_t frames);

// Copies the chosen tracks of source onto target and shifts all of target's keys.
void CloneElementAnimation(UICutsceneElement& target, const UICutsceneElement& source,
                           const CloneAnimSettings& settings);

// The clone button: the source is the cutscene's element named sourceName. False when nothing
// was done (no target or panel, or no such source, which a popup tells); true once cloned.
bool RunCloneAnim(UICutscene& cutscene, UICutsceneElement* target, ui::UIWidget* root,
                  const std::string& sourceName);

} // namespace cutscene
