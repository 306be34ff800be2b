// The developer's annotated-screenshot tool, owned by a UI state while a capture is open: it
// freezes the picture, hides the screen's panels, lets every pointer draw red strokes, places
// editable text boxes and saves the result as a JPEG in the save folder. It opens only while the
// application's cheats are on (never in the shipped game).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "ui/ui_code_panel.h"

class ImageCache;

namespace gameflow {

struct CapturePointer {
    math::Vec2 previousPosition;
    math::Vec2 position;
    bool held = false;
};

// The tool's buttons: 180 x 15 pixels, the small font.
class ScreenshotPanel : public ui::UICodePanel {
public:
    math::Vec2 GetElementSize() override;
    std::string GetFontName() override;
    // The panel widget while it exists.
    ui::UIWidget* GetLivePanel() const { return LivePanel(); }
};

class ScreenCapTool {
public:
    static constexpr int32_t kPointerCount = 11;
    static constexpr const char* kPanelName = "__SCREENCAP_TOOL";
    static constexpr float kBrushSize = 0.0048828125f;
    static constexpr uint32_t kPenColour = 0xFFFF0000u;
    // Seconds since 1970; tests install their own (null restores the system clock).
    using Clock = std::function<int64_t()>;

    ScreenCapTool();
    virtual ~ScreenCapTool();
    ScreenCapTool(const ScreenCapTool&) = delete;
    ScreenCapTool& operator=(const ScreenCapTool&) = delete;

    // Copies the back buffer into the captured image; false when no image could be had.
    bool FromBackBuffer();
    void Update(float frameTime);
    // Draws the captured picture, the strokes, the panels and the frame's debug shapes (the
    // owner has begun the scene).
    void Render();
    // Gives the images back, shows again the panels it hid and takes its own panel down.
    void Close();

    void OnExitClicked() { exitRequested_ = true; }
    void OnTextClicked() { textRequested_ = true; }
    // Asks the graphics for a JPEG of the next frame: "<save folder>Screencap_M_D_Y_t".
    void OnSaveClicked();
    // The finished text box gives up the keyboard focus.
    void OnTextDone();

    // "Screencap_" + the local date of t, month first with "_" between, + "_" + the low 32 bits
    // of t as a signed number.
    static std::string MakeFileName(int64_t t);
    static void SetClockForTests(Clock clock);
    // The count that numbers the text boxes of every tool.
    static int32_t GetTextBoxCounter();
    static void ResetTextBoxCounterForTests();

    // The owner closes and deletes the tool once this is set.
    bool IsExitRequested() const { return exitRequested_; }
    bool IsTextRequested() const { return textRequested_; }
    uint32_t GetTextureWidth() const { return textureWidth_; }
    uint32_t GetTextureHeight() const { return textureHeight_; }
    float GetExtentU() const { return extentU_; }
    float GetExtentV() const { return extentV_; }
    ImageCache* GetPenLayer() const { return penLayer_; }
    ImageCache* GetCapturedImage() const { return captured_; }
    const CapturePointer& GetPointer(int32_t id) const { return pointers_[id]; }
    const std::vector<ui::UIWidget*>& GetHiddenPanels() const { return hiddenPanels_; }
    ScreenshotPanel& GetPanel() { return panel_; }

private:
    // Places a text box for the pointer at p when its button went down this frame.
    void PlaceTextBox(int32_t pointer, const math::Vec2& p);
    void DrawStrokes();

    CapturePointer pointers_[kPointerCount];
    std::vector<ui::UIWidget*> hiddenPanels_;
    std::vector<std::shared_ptr<const bool>> hiddenAlive_;
    ImageCache* penLayer_ = nullptr;
    ImageCache* captured_ = nullptr;
    uint32_t textureWidth_ = 0;
    uint32_t textureHeight_ = 0;
    float extentU_ = 0.0f;
    float extentV_ = 0.0f;
    bool textRequested_ = false;
    bool exitRequested_ = false;
    bool closed_ = false;
    ScreenshotPanel panel_;
};

} // namespace gameflow
