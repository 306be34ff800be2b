// The developer's annotated-screenshot tool, owned by a UI state while a capture is open. It
// opens only while the application's cheats are on (never in the game), so this is its least
// form: it keeps the screen sizes and the exit request, and draws nothing.
#pragma once

#include <cstdint>

namespace gameflow {

class ScreenCapTool {
public:
    ScreenCapTool();
    virtual ~ScreenCapTool();
    ScreenCapTool(const ScreenCapTool&) = delete;
    ScreenCapTool& operator=(const ScreenCapTool&) = delete;

    // Copies the back buffer into the captured image; false without one.
    bool FromBackBuffer();
    void Update(float frameTime);
    // Draws the captured picture and the strokes (the owner has begun the scene).
    void Render();
    // Undoes what the tool did to the screen.
    void Close();

    void OnExitClicked() { exitRequested_ = true; }
    void OnTextClicked() { textRequested_ = true; }
    void OnSaveClicked() {}
    void OnTextDone() {}

    // The owner closes and deletes the tool once this is set.
    bool IsExitRequested() const { return exitRequested_; }
    bool IsTextRequested() const { return textRequested_; }
    uint32_t GetTextureWidth() const { return textureWidth_; }
    uint32_t GetTextureHeight() const { return textureHeight_; }
    float GetExtentU() const { return extentU_; }
    float GetExtentV() const { return extentV_; }

private:
    uint32_t textureWidth_ = 0;
    uint32_t textureHeight_ = 0;
    float extentU_ = 0.0f;
    float extentV_ = 0.0f;
    bool textRequested_ = false;
    bool exitRequested_ = false;
};

} // namespace gameflow
