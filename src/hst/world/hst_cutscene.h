// One in-level cutscene as it plays: a chain of lines from the cutscene table, each giving the
// level's actors new action lists and optionally moving the camera focus, tinting the scene or
// swapping it behind a fade to black. A line ends when every actor it drives has reached its
// closing "~~endcsline"; the story panel's skip and continue buttons and clicks on dialog
// branches steer it. The cutscene manager owns it and deletes it once it has finished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"

namespace ui {
class UIWidget;
}

namespace hst {

class HSTActor;
class HSTLevel;
struct HSTCutsceneInfo;

class HSTCutscene {
public:
    // Seconds of each half of a fade.
    static constexpr float kFadeSeconds = 1.0f;
    // Clicks closer than this to the last accepted one are ignored.
    static constexpr float kClickDebounceSeconds = 0.05f;
    static constexpr const char* kStoryPopup = "story";

    explicit HSTCutscene(HSTLevel* level);
    virtual ~HSTCutscene();
    HSTCutscene(const HSTCutscene&) = delete;
    HSTCutscene& operator=(const HSTCutscene&) = delete;

    // Starts at the named line; false (logged) when the table has no such line.
    virtual bool Init(const num::HashedName& line);
    virtual void Tick(float frameTime);
    // Draws the fade; the arguments are the level's and unused.
    virtual void Render(const math::Vec2& cameraOffset, float scale);
    // Does nothing here; a game's player may use it.
    virtual void Update() {}
    // Hides the story panel, unbinds it and resets the scene colour.
    virtual void Close();
    // An actor reached its "~~endcsline"; null: a line without actors or a fade ended.
    virtual void OnEndCSLine(HSTActor* actor);
    // With false the continue button stays hidden; with true it may show again.
    virtual void ShowContinue(bool show) { continueHidden_ = !show; }
    // Ends the dialogs the line's actors are showing.
    virtual void AdvanceDialogs();
    virtual void OnClick(const math::Vec2& point);
    // The skip button: on to the line's "OnSkip", or the end.
    virtual void Skip();
    // AdvanceDialogs as a widget event handler.
    virtual void AdvanceDialogs(int32_t event, ui::UIWidget* widget);
    // Gives the current line's action lists to its actors.
    virtual void AddActorActions();

    // Starts the current line; lines that end at once are followed in the same call.
    bool BuildActionSequence(bool prime);

    bool IsFinished() const { return finished_; }
    bool WasSkipped() const { return skipped_; }
    // Tile column and row the camera follows; (0, 0) when none was set.
    const math::Vec2& GetFocus() const { return focus_; }
    const HSTCutsceneInfo* GetCurrentLine() const { return line_; }
    const std::vector<HSTActor*>& GetActors() const { return actors_; }
    int32_t GetLinesFinished() const { return linesFinished_; }
    bool IsFading() const { return fading_; }
    bool IsFadingOut() const { return fadingOut_; }
    const math::Counter& GetFadeTimer() const { return fadeTimer_; }
    // The alpha of the fade quad, 0..1; 0 without a fade.
    float GetFadeAlpha() const;
    // The story panel when it is loaded, else null.
    ui::UIWidget* GetStoryPanel() const;

    // Tests: accepted clicks are remembered across cutscenes; this forgets the last one.
    static void ResetClickTimeForTests();

private:
    enum class LineStart { kPlayed, kSkipped };

    LineStart StartLine(bool prime);
    // Counts the current line and moves to its "Next"; false, the cutscene ended, without one.
    bool FinishLine();
    void StartFade();
    // The scene operation of the line once the screen is black.
    void SwapSceneAtBlack();
    void EndCutscene();
    void ClearActors();
    bool AnyActorInDialog() const;
    static void OnSkipEvent(void* object, int32_t event, ui::UIWidget* widget);
    // The continue button pressed without the pointer (the keys): the spoken lines end as a click
    // on it ends them.
    static void OnContinueEvent(void* object, int32_t event, ui::UIWidget* widget);

    HSTLevel* level_;
    const HSTCutsceneInfo* line_ = nullptr;
    std::vector<HSTActor*> actors_;
    int32_t linesFinished_ = 0;
    bool fading_ = false;
    bool fadingOut_ = false;
    math::Counter fadeTimer_;
    std::string sceneLevel_;
    std::string sceneWaypoints_;
    std::string sceneExtra_;
    bool continueHidden_ = false;
    // The last press ended the spoken lines on the continue button: the release that follows it
    // is the same click.
    bool pointerAdvanced_ = false;
    bool continueShown_ = false;
    bool finished_ = false;
    bool skipped_ = false;
    math::Vec2 focus_;
    // BuildActionSequence runs: a line that ends meanwhile is taken up by its loop.
    bool advancing_ = false;
    bool lineEnded_ = false;
    // BuildActionSequence was asked again meanwhile: the loop plays the new current line.
    bool restart_ = false;
};

} // namespace hst
