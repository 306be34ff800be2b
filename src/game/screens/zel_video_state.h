// The trailer screen: one video full screen (letterboxed on screens near 4:3) with a skip button,
// a fade in from black, the music held while it plays, and then the first stage or the map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/math_easing.h"
#include "gameflow/ui_state.h"
#include "graphics/graphics.h"

class TheoraStream;

class ZELVideoState : public gameflow::UIState {
public:
    static constexpr const char* kStateName = "video";
    static constexpr const char* kPanelFile = "ui/video.ui";
    static constexpr const char* kSkipButton = "skip_btn";
    static constexpr const char* kTrailer = "video/trailer.ogv";
    static constexpr const char* kFirstStage = "STAGE_1";
    static constexpr const char* kTransition = "fade";
    static constexpr float kDefaultFade = 0.5f;

    explicit ZELVideoState(camera::FbCamera* camera);
    ~ZELVideoState() override;

    bool OnEnter() override;
    bool Update(float dt) override;
    // While the fade runs: black over everything, thinning out.
    bool RenderAboveUI() override;
    void OnKeyDown(const input::KeyState& key) override;

    // Ends the video as if it had played out.
    virtual void Skip();
    virtual bool CanSkip() { return true; }
    // Opens the file (paused until the first update); false when it cannot be played.
    virtual bool LoadFile(const std::string& path) = 0;

    // Loads the video with a fade in of that many seconds (none for 0 or less) and holds the
    // music. False when the file cannot be played: the caller goes elsewhere.
    bool PlayVideo(const std::string& path, float fadeTime);
    void ShowSkipUI(bool show);
    // The first stage when the stage table has it, otherwise the map; the music comes back.
    void Finish();

    const math::Counter& GetFade() const { return fade_; }
    const math::Counter& GetPlayTime() const { return playTime_; }
    int32_t GetSavedMusic() const { return savedMusic_; }
    ui::UIWidget* GetVideoPanel() const;

protected:
    // The music the video holds back; the sound manager's unless a test replaces them.
    virtual bool IsMusicPlaying();
    virtual int32_t GetCurrentMusic();
    virtual void FadeOutMusic();
    virtual void RequestMusic(int32_t track);

    math::Counter fade_{kDefaultFade};
    math::Counter playTime_{1.0f};

private:
    static void OnSkipButton(void* state, int32_t event, ui::UIWidget* widget);

    ui::UIWidget* videoPanel_ = nullptr;
    std::shared_ptr<const bool> videoPanelAlive_;
    int32_t savedMusic_ = -1;
};

class ZELTheoraVideoState : public ZELVideoState {
public:
    explicit ZELTheoraVideoState(camera::FbCamera* camera);
    ~ZELTheoraVideoState() override;

    bool OnExit() override;
    bool Update(float dt) override;
    bool RenderBelowUI() override;
    void Skip() override;
    bool LoadFile(const std::string& path) override;

    // Screens wider than 1.5 or narrower than 0.7 (width over height) take the video over the
    // whole screen; the others keep its aspect at full width with equal bands above and below.
    static bool IsLetterboxed(float screenWidth, float screenHeight);
    // The frame's two triangles for the screen and video sizes in pixels and the used texture
    // extent; answers whether the frame is letterboxed.
    static bool BuildFrameQuad(float screenWidth, float screenHeight, float videoWidth, float videoHeight,
                               const math::Vec2& uvMax, Vertex2D (&quad)[6]);

    TheoraStream* GetStream() const { return stream_.get(); }
    const Vertex2D* GetQuad() const { return quad_; }

private:
    std::unique_ptr<TheoraStream> stream_;
    Vertex2D quad_[6];
};
