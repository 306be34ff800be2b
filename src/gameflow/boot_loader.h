// The boot splash: full-screen pages (pictures and videos) shown one after another before the
// game loads, each fading in from black, staying and fading out, with an optional sound, and
// skippable by a key, a mouse button or a video page's skip button.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/factory.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "ui/ui_sprite.h"

class TheoraStream;

namespace cutscene {
class Video;
}

namespace ui {
class UIWidget;
}

namespace gameflow {

class BootLoader;
class BootLoaderState;

// Names the splash binds in its data.
inline constexpr const char* kBootPagesTable = "Pages";
inline constexpr const char* kBootKindSprite = "sprite";
inline constexpr const char* kBootKindVideo = "video";
inline constexpr const char* kBootKindTheora = "theora";
inline constexpr const char* kBootVideoSplashPanel = "ui/video_splash.ui";
inline constexpr const char* kBootSkipButton = "skip_btn";

// Kind name -> creator of a page object.
class BootStateFactory : public num::MetaFactory1<BootLoaderState, BootLoader*> {
public:
    // Made on first use, with "sprite", "video" and "theora" registered.
    static BootStateFactory& Instance();
};

// One entry of the "Pages" table.
struct BootPageInfo {
    std::string type = kBootKindSprite;  // "Type"
    std::string image;                   // "Image" (or the chosen "ExtraImages" entry)
    std::string sound;                   // "Sound"
    float stayTime = -1.0f;              // "StayTime"; below 0: the page object's own length
    float fadeInTime = -1.0f;            // "FadeIn"; below 0: 1.0
    float fadeOutTime = -1.0f;           // "FadeOut"; below 0: 1.0
    float soundTime = -1.0f;             // "SoundTime"; below 0: the fade-in time
    bool allowSkip = true;               // "AllowSkip"
    bool playDuringFadeIn = false;       // "PlayDuringFadeIn"
    bool fullscreen = false;             // "Fullscreen"
    int32_t fullscreenMode = 1;          // "FullscreenMode": 1 stretch, 2 cover
};

// One page being shown: the fade-in, stay and fade-out phases, and the sound delay.
class BootLoaderState {
public:
    static constexpr float kDefaultPhaseTime = 1.0f;

    explicit BootLoaderState(BootLoader* owner);
    virtual ~BootLoaderState();
    BootLoaderState(const BootLoaderState&) = delete;
    BootLoaderState& operator=(const BootLoaderState&) = delete;

    // Phase lengths; each value below 0 keeps that phase's current length.
    virtual void SetTimes(float stay, float fadeIn, float fadeOut);
    // Sets the picture or video up from the name.
    virtual bool Load(const std::string& imageName);
    // The sound and its delay from the page start.
    virtual void SetSound(const std::string& name, float delay);
    virtual void Render() = 0;
    // The phase machine and the sound delay.
    virtual void Update(float dt);
    virtual bool IsLoaded() { return true; }
    virtual void OnStart() {}
    virtual void OnEnd() {}

    // The page object of that kind (any letter case), or null (logged).
    static BootLoaderState* CreateFromName(const std::string& kind, BootLoader* owner);

    // Skips the page: the fade-out starts from the current visibility.
    void EndNow();
    // 0..1: fade-in progress, 1 while staying, 1 - fade-out progress while fading out.
    float GetVisibility() const;
    bool IsFadingIn() const { return fadeIn_.remaining >= 0.0f; }
    bool IsStaying() const { return !IsFadingIn() && stay_.remaining >= 0.0f; }
    bool IsFadingOut() const { return !IsFadingIn() && !IsStaying() && fadeOut_.remaining >= 0.0f; }
    bool IsDone() const { return done_; }

    const math::Counter& GetFadeIn() const { return fadeIn_; }
    const math::Counter& GetStay() const { return stay_; }
    const math::Counter& GetFadeOut() const { return fadeOut_; }
    const math::Counter& GetSoundTimer() const { return soundTimer_; }
    const std::string& GetSoundName() const { return soundName_; }
    uint32_t GetSoundHandle() const { return soundHandle_; }
    const std::string& GetKindName() const { return kindName_; }
    void SetKindName(const std::string& name) { kindName_ = name; }
    BootLoader* GetOwner() const { return owner_; }
    const BootPageInfo* GetPage() const { return page_; }
    void SetPage(const BootPageInfo* page) { page_ = page; }

    bool allowSkip = true;
    bool playDuringFadeIn = false;
    bool fullscreen = false;
    int32_t fullscreenMode = 1;

protected:
    // The stay phase ends now (a video that played to its end).
    void EndStay() { stay_.remaining = -1.0f; }
    // The black rectangle over the screen with alpha 1 - visibility.
    void RenderFade() const;

    math::Counter fadeIn_{kDefaultPhaseTime};
    math::Counter stay_{kDefaultPhaseTime};
    math::Counter fadeOut_{kDefaultPhaseTime};
    math::Counter soundTimer_{0.0f};
    std::string soundName_;
    uint32_t soundHandle_ = 0;
    bool done_ = false;
    BootLoader* owner_;
    const BootPageInfo* page_ = nullptr;
    std::string kindName_;
};

// A picture page: an image or sprite-set sprite.
class BootLoaderSprite : public BootLoaderState {
public:
    explicit BootLoaderSprite(BootLoader* owner);
    ~BootLoaderSprite() override;

    bool Load(const std::string& imageName) override;
    void Render() override;
    void Update(float dt) override;
    bool IsLoaded() override;

    ui::UISprite& GetSprite() { return sprite_; }
    const math::Vec2& GetSize() const { return size_; }

private:
    ui::UISprite sprite_;
    math::Vec2 size_{0.0f, 0.0f};
};

// A page playing a video of the cutscene video cache.
class BootLoaderVideo : public BootLoaderState {
public:
    explicit BootLoaderVideo(BootLoader* owner);
    ~BootLoaderVideo() override;

    bool Load(const std::string& imageName) override;
    void Render() override;
    void Update(float dt) override;
    bool IsLoaded() override { return video_ != nullptr; }

    cutscene::Video* GetVideo() const { return video_; }

private:
    cutscene::Video* video_ = nullptr;
};

// A page playing a Theora stream, with an on-screen skip button.
class BootLoaderTheora : public BootLoaderState {
public:
    explicit BootLoaderTheora(BootLoader* owner);
    ~BootLoaderTheora() override;

    bool Load(const std::string& imageName) override;
    void Render() override;
    void Update(float dt) override;
    bool IsLoaded() override { return stream_ != nullptr; }
    void OnStart() override;
    void OnEnd() override;

    TheoraStream* GetStream() const { return stream_.get(); }
    ui::UIWidget* GetSkipPanel() const { return skipPanel_; }

private:
    // The skip button ends the page whatever "AllowSkip" says.
    static void OnSkipButton(void* object, int32_t event, ui::UIWidget* widget);
    void UnbindSkip();

    std::unique_ptr<TheoraStream> stream_;
    ui::UIWidget* skipPanel_ = nullptr;
};

// The sequence of splash pages.
class BootLoader : public input::KeyboardListener, public input::MouseListener {
public:
    using DrawCallback = void (*)(void* user);

    // A caller that ticks the clock runs the game loop, which also updates the audio and the
    // window each frame; otherwise Update does all of that itself.
    BootLoader(bool keysMaySkip, bool callerTicksClock);
    ~BootLoader() override;
    BootLoader(const BootLoader&) = delete;
    BootLoader& operator=(const BootLoader&) = delete;

    // Reads the "Pages" table of the script; false (logged) when the file cannot be run.
    bool Load(const std::string& fileName);
    void SetDrawCallback(DrawCallback callback, void* user);
    // One frame.
    void Update();
    // Draws the frame.
    void Render();
    bool IsFinished() const { return finished_; }

    // Key and primary-button releases ask for a skip.
    void OnKeyUp(const input::KeyState& key) override;
    void OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state) override;
    // A skip request from the player (only while keys may skip).
    void RequestSkip();

    size_t GetPageCount() const { return pages_.size(); }
    const BootPageInfo* GetPageInfo(size_t index) const;
    BootLoaderState* GetCurrentState() const { return current_.get(); }
    int32_t GetCurrentIndex() const { return currentIndex_; }
    bool IsSkipRequested() const { return skipRequested_; }
    bool HasPageEnded() const { return pageEnded_; }

private:
    // Shows the first page from index on whose object can be made; pages that cannot are
    // dropped. Finishes when none is left.
    void GoToPage(int32_t index);
    // The loaded page object of that kind, or null.
    BootLoaderState* AddPage(const std::string& type, const std::string& image);
    void ApplyPage(BootLoaderState& state, const BootPageInfo& page);
    void SetInputEnabled(bool on);

    std::vector<std::unique_ptr<BootPageInfo>> pages_;
    std::unique_ptr<BootLoaderState> current_;
    int32_t currentIndex_ = -1;
    bool callerTicksClock_;
    bool finished_ = false;
    bool keysMaySkip_;
    bool skipRequested_ = false;
    bool pageEnded_ = false;
    float lastTime_ = -1.0f;
    DrawCallback drawCallback_ = nullptr;
    void* drawUser_ = nullptr;
};

// A splash data name is taken only when it stays inside the data folder: no absolute path and
// no ".." part (a refusal is logged).
bool IsSafeSplashDataName(const std::string& name);

} // namespace gameflow
