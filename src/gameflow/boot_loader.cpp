/*
 * Plays the boot splash as a sequence of pages read from a Lua table. BootLoader::Load copies the
 * entries into BootPageInfo records; Update advances the current page and moves to the next one
 * when it is done; Render draws it over the optional callback's picture. GoToPage builds a page
 * through the factory, applies its settings and starts it, dropping entries that fail to load. A
 * page runs through fade-in, stay and fade-out, and its visibility is derived from those three
 * counters. The sequence ends after the last page or when the window closes, with input turned
 * off.
 */
#include "gameflow/boot_loader.h"

#include <cmath>

#include "app/game_application.h"
#include "audio/base_audio.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "cutscene/video_cache.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/theora_stream.h"
#include "platform/window_cursor.h"
#include "platform/window_handler.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

template <class T>
BootLoaderState* BootLoaderMake(BootLoader* owner)
{
    return new T(owner);
}

num::ColorARGB BootLoaderGrey(float visibility)
{
    const float v = std::fmin(std::fmax(visibility, 0.0f), 1.0f);
    // The same value goes into red, green and blue with full alpha: visibility 0.5 gives 127.5,
    // rounded to 128, so 0xFF808080.
    const auto c = static_cast<uint32_t>(std::lround(v * 255.0f));
    return 0xFF000000u | (c << 16) | (c << 8) | c;
}

} // namespace

// ---- Factory -------------------------------------------------------------------------------------

BootStateFactory& BootStateFactory::Instance()
{
    static BootStateFactory factory;
    // The static initialiser runs the registration once, on the first call, so the three kinds are
    // there before a caller can ask for one.
    static const bool registered = [] {
        factory.Register(kBootKindSprite, &BootLoaderMake<BootLoaderSprite>);
        factory.Register(kBootKindVideo, &BootLoaderMake<BootLoaderVideo>);
        factory.Register(kBootKindTheora, &BootLoaderMake<BootLoaderTheora>);
        return true;
    }();
    (void)registered;
    return factory;
}

bool IsSafeSplashDataName(const std::string& name)
{
    if (vfs::IsDataRelative(name)) return true;
    LOG_MSG(MSG_WARNING) << "Refused splash data name '" << name << "': outside the data folder";
    return false;
}

// ---- One page ------------------------------------------------------------------------------------

BootLoaderState::BootLoaderState(BootLoader* owner) : owner_(owner) {}

BootLoaderState::~BootLoaderState()
{
    if (soundHandle_ != 0) audio::Audio::Get().StopChannel(soundHandle_);
}

void BootLoaderState::SetTimes(float stay, float fadeIn, float fadeOut)
{
    // A negative time means the script gave none and keeps the counter as it is, which for videos
    // is the length set in Load; 0 is a real value and is taken.
    if (stay >= 0.0f) stay_ = math::Counter(stay);
    if (fadeIn >= 0.0f) fadeIn_ = math::Counter(fadeIn);
    if (fadeOut >= 0.0f) fadeOut_ = math::Counter(fadeOut);
}

bool BootLoaderState::Load(const std::string& /*imageName*/)
{
    return true;
}

void BootLoaderState::SetSound(const std::string& name, float delay)
{
    soundName_ = name;
    soundTimer_ = math::Counter(delay);
}

void BootLoaderState::Update(float dt)
{
    // One phase per frame: the rest of a step is not carried into the next phase.
    if (fadeIn_.remaining >= 0.0f) {
        fadeIn_.Tick(dt);
    } else if (stay_.remaining >= 0.0f) {
        stay_.Tick(dt);
    } else if (fadeOut_.remaining >= 0.0f) {
        fadeOut_.Tick(dt);
    } else {
        done_ = true;
    }

    // The sound's delay runs from the start of the page beside the phases. Once the timer is below
    // zero this block is skipped, so the sound starts once; a page that ends earlier never plays
    // it.
    if (!soundName_.empty() && soundTimer_.remaining >= 0.0f) {
        soundTimer_.Tick(dt);
        if (soundTimer_.remaining < 0.0f) {
            if (soundHandle_ != 0) audio::Audio::Get().StopChannel(soundHandle_);
            soundHandle_ = audio::Audio::Get().PlaySound(soundName_, 1.0f, 0.0f);
        }
    }
}

BootLoaderState* BootLoaderState::CreateFromName(const std::string& kind, BootLoader* owner)
{
    BootLoaderState* state = BootStateFactory::Instance().Create(kind, owner);
    if (state == nullptr) {
        LOG_MSG(MSG_ERROR) << "unable to create Visual object object " << kind;
        return nullptr;
    }
    state->SetKindName(kind);
    return state;
}

// Goes to the fade-out without a jump in brightness: at a fade-in progress of 0.25 and a fade-out
// of 2 s, 0.5 s of fade-out remain, which begins at visibility 0.25. A page already staying gets
// its whole fade-out, and one already fading out just goes on.
void BootLoaderState::EndNow()
{
    // Fade out from where the fade-in got to.
    if (fadeIn_.remaining >= 0.0f) fadeOut_.remaining = fadeOut_.duration * fadeIn_.GetProgress();
    fadeIn_.remaining = -1.0f;
    stay_.remaining = -1.0f;
}

float BootLoaderState::GetVisibility() const
{
    if (IsFadingIn()) return fadeIn_.GetProgress();
    if (IsStaying()) return 1.0f;
    if (IsFadingOut()) return 1.0f - fadeOut_.GetProgress();
    // With all three phases over the page counts as black, so it does not flash up in the frame
    // before it is replaced.
    return 0.0f;
}

void BootLoaderState::RenderFade() const
{
    Graphics* graphics = Graphics::GetInstance();
    if (graphics == nullptr) return;
    // The veil is black with the missing visibility as alpha: 0.25 visible gives 0.75, so 191 of
    // 255.
    const float alpha = std::fmin(std::fmax(1.0f - GetVisibility(), 0.0f), 1.0f);
    const uint32_t a = static_cast<uint32_t>(std::lround(alpha * 255.0f));
    Vertex2D vertices[6];
    const int count = gfx::BuildQuad(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), math::Vec2(0.0f, 0.0f),
                                     math::Vec2(1.0f, 1.0f), a << 24, vertices);
    // The page's own drawing (a video, the skip panel's text) may leave texture stages or blending
    // that would turn the black veil into a white one.
    graphics->ResetRenderStates();
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

// ---- Picture page --------------------------------------------------------------------------------

BootLoaderSprite::BootLoaderSprite(BootLoader* owner) : BootLoaderState(owner) {}

BootLoaderSprite::~BootLoaderSprite() = default;

bool BootLoaderSprite::Load(const std::string& imageName)
{
    if (imageName.empty() || !IsSafeSplashDataName(imageName)) return false;
    if (!sprite_.SetImageFromPath(imageName, false, false)) return false;
    sprite_.Load(0.0f);
    sprite_.GetSize(size_, 1.0f);
    return true;
}

bool BootLoaderSprite::IsLoaded()
{
    if (sprite_.HasImage()) return true;
    const ui::SpriteInstance* instance = sprite_.GetInstance();
    return instance != nullptr && instance->frameCount > 0;
}

void BootLoaderSprite::Update(float dt)
{
    BootLoaderState::Update(dt);
    sprite_.Load(dt);
}

void BootLoaderSprite::Render()
{
    // A picture fades by being tinted towards black, so unlike the videos it needs no veil.
    sprite_.SetColor(BootLoaderGrey(GetVisibility()));
    if (!fullscreen) {
        sprite_.GetSize(size_, 1.0f);
        sprite_.size = size_;
        sprite_.position = math::Vec2(0.5f - size_.x * 0.5f, 0.5f - size_.y * 0.5f);
        sprite_.Render();
        return;
    }
    if (fullscreenMode == 1) {
        sprite_.RenderFullScreen();
        return;
    }
    if (fullscreenMode == 2) {
        // Cover the screen keeping the aspect; the overflow is cut off.
        math::Vec2 measured(0.0f, 0.0f);
        sprite_.GetSize(measured, 1.0f);
        math::Vec2 drawn(0.0f, 0.0f);
        if (measured.x > 0.0f && measured.y > 0.0f) {
            // The shorter side is stretched to 1 and the longer one keeps the ratio: 0.8 by 0.4
            // has ratio 0.5 and is drawn 2 by 1 from x = -0.5, so a quarter is lost at each side.
            // A picture without a measured size leaves 0 by 0.
            const float ratio = measured.y / measured.x;
            drawn = ratio >= 1.0f ? math::Vec2(1.0f, ratio) : math::Vec2(1.0f / ratio, 1.0f);
        }
        sprite_.size = drawn;
        sprite_.position = math::Vec2(0.5f - drawn.x * 0.5f, 0.5f - drawn.y * 0.5f);
        sprite_.Render();
        return;
    }
    sprite_.size = math::Vec2(0.0f, 0.0f);
    sprite_.Render();
}

// ---- Video page ----------------------------------------------------------------------------------

BootLoaderVideo::BootLoaderVideo(BootLoader* owner) : BootLoaderState(owner) {}

BootLoaderVideo::~BootLoaderVideo()
{
    if (video_ != nullptr) cutscene::VideoCache::Instance().ReleaseVideo(video_);
}

bool BootLoaderVideo::Load(const std::string& imageName)
{
    if (imageName.empty() || !IsSafeSplashDataName(imageName)) return false;
    video_ = cutscene::VideoCache::Instance().GetVideo(imageName);
    if (video_ == nullptr) return false;
    // Frames times seconds per frame: 250 frames of 0.04 s stay for 10 s. ApplyPage runs later and
    // replaces this only when the script gives a stay time of its own.
    stay_ = math::Counter(static_cast<float>(video_->GetLength()) * video_->GetFrameLength());
    return true;
}

void BootLoaderVideo::Update(float dt)
{
    BootLoaderState::Update(dt);
    if (video_ == nullptr) return;
    const bool plays = IsStaying() || (IsFadingIn() && playDuringFadeIn);
    if (!plays) {
        video_->Tick(0.0f, false);
        return;
    }
    video_->Tick(dt, false);
    const float frameTime = video_->GetFrameLength();
    // The stay ends as soon as the last frame is reached, even if the counter has time left. With
    // 10 frames of 0.1 s, a time of 0.91 s rounds up to 10 and ends it; a frame time of 0 would
    // divide by zero and is left out.
    if (frameTime > 0.0f &&
        std::ceil(video_->GetTime() / frameTime) >= static_cast<float>(video_->GetLength())) {
        EndStay();
    }
}

void BootLoaderVideo::Render()
{
    if (video_ != nullptr) video_->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    if (!IsStaying()) RenderFade();
}

// ---- Theora page ---------------------------------------------------------------------------------

BootLoaderTheora::BootLoaderTheora(BootLoader* owner) : BootLoaderState(owner) {}

// OnEnd does nothing once the panel pointer is null, so a page that ended normally is not closed
// twice.
BootLoaderTheora::~BootLoaderTheora()
{
    // A page deleted before its end must not leave its panel up or its button bound to it.
    OnEnd();
}

bool BootLoaderTheora::Load(const std::string& imageName)
{
    if (imageName.empty() || !IsSafeSplashDataName(imageName)) return false;
    Graphics* graphics = Graphics::GetInstance();
    if (graphics == nullptr) return false;
    stream_.reset(graphics->CreateTheoraImage(imageName));
    if (stream_ == nullptr) return false;
    // A missing file still gives a stream object, but one without a clip: drop the page.
    if (!stream_->HasClip() && stream_->GetPendingName().empty()) {
        stream_.reset();
        return false;
    }
    stay_ = math::Counter(stream_->GetDuration());
    stream_->SetLoop(false);
    stream_->Tick();
    stream_->SetPaused(true);
    return true;
}

void BootLoaderTheora::Update(float dt)
{
    BootLoaderState::Update(dt);
    if (stream_ == nullptr) return;
    if (stream_->IsPaused()) stream_->SetPaused(false);
    if ((IsStaying() || (IsFadingIn() && playDuringFadeIn)) && stream_->IsFinished()) EndStay();
    stream_->Tick();
}

void BootLoaderTheora::Render()
{
    Graphics* graphics = Graphics::GetInstance();
    if (stream_ != nullptr && graphics != nullptr && stream_->IsFrameReady()) {
        math::Vec2 position(0.0f, 0.0f);
        math::Vec2 size(1.0f, 1.0f);
        if (!fullscreen) {
            stream_->GetScreenSize(size);
            position = math::Vec2(0.5f - size.x * 0.5f, 0.5f - size.y * 0.5f);
        }
        Vertex2D vertices[6];
        const int count = gfx::BuildQuad(position, size, math::Vec2(0.0f, 0.0f),
                                         math::Vec2(stream_->GetUMax(), stream_->GetVMax()), 0xFFFFFFFFu, vertices);
        graphics->SetTexture(0, stream_.get());
        graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    }
    // Drawn before the veil, so the skip panel fades together with the film.
    if (skipPanel_ != nullptr) ui::UIManager::Instance().Render(math::Vec2(0.0f, 0.0f), 1.0f);
    if (!IsStaying()) RenderFade();
}

void BootLoaderTheora::OnStart()
{
    ui::UIManager& manager = ui::UIManager::Instance();
    skipPanel_ = manager.AddPanel(kBootVideoSplashPanel);
    if (skipPanel_ == nullptr) return;
    manager.SetEnabled(true);
    manager.MovePanelToTop(skipPanel_);
    skipPanel_->SetVisible(true);
    if (ui::UIWidget* button = skipPanel_->FindChild(kBootSkipButton)) {
        button->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &BootLoaderTheora::OnSkipButton);
    }
}

// Undoes OnStart. The button is unbound while skipPanel_ is still set, because UnbindSkip finds it
// through that pointer and would return at once afterwards.
void BootLoaderTheora::OnEnd()
{
    if (skipPanel_ == nullptr) return;
    if (ui::UIManager* manager = ui::UIManager::Existing()) manager->SetEnabled(false);
    skipPanel_->SetVisible(false);
    UnbindSkip();
    skipPanel_ = nullptr;
}

void BootLoaderTheora::OnSkipButton(void* object, int32_t /*event*/, ui::UIWidget* /*widget*/)
{
    // Goes straight to the page, so neither allowSkip nor keysMaySkip_ applies to the button.
    if (object != nullptr) static_cast<BootLoaderTheora*>(object)->EndNow();
}

void BootLoaderTheora::UnbindSkip()
{
    if (skipPanel_ == nullptr) return;
    if (ui::UIWidget* button = skipPanel_->FindChild(kBootSkipButton)) {
        // The handler is cleared only if it is still this page's, so one that another object has
        // set since stays in place.
        if (button->GetEventDelegate(ui::UIWidget::EVENT_LMB_RELEASE).object == this) {
            button->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, ui::UIWidget::EventDelegate{});
        }
    }
}

// ---- The sequence --------------------------------------------------------------------------------

BootLoader::BootLoader(bool keysMaySkip, bool callerTicksClock)
    : callerTicksClock_(callerTicksClock), keysMaySkip_(keysMaySkip)
{
    // Keys and clicks stay off until the first Update turns them on, so a loader that is merely
    // built does not react to them.
    SetInputEnabled(false);
}

BootLoader::~BootLoader()
{
    // The page points back to the loader and to its entry in pages_, so it is deleted while both
    // still exist.
    current_.reset();
}

bool BootLoader::Load(const std::string& fileName)
{
    script::ScopedState state;
    if (state.Get() == nullptr || !script::ScriptHelper::DoFile(state.Get(), fileName)) {
        LOG_MSG(MSG_ERROR) << "Unable to load bootloader files from file " << fileName << "!";
        return false;
    }
    const script::LuaObject pages = script::ScriptHelper::GetGlobal(state.Get(), kBootPagesTable);
    // A script without the table is no failure: it adds no pages, and with an empty list the first
    // Update finishes the sequence.
    if (!pages.IsTable()) return true;

    uint32_t windowWidth = 0;
    uint32_t windowHeight = 0;
    if (WindowHandler* window = WindowHandler::GetInstance()) {
        windowWidth = window->GetCurrentWidth();
        windowHeight = window->GetCurrentHeight();
    }

    using script::ScriptHelper;
    for (const script::LuaObject& entry : script::ListEntries(pages, script::kMaxListEntries, kBootPagesTable)) {
        if (!entry.IsTable()) continue;
        auto page = std::make_unique<BootPageInfo>();
        page->type = ScriptHelper::GetTableString(entry, "Type", kBootKindSprite);
        page->image = ScriptHelper::GetTableString(entry, "Image", "");
        page->sound = ScriptHelper::GetTableString(entry, "Sound", "");
        // -1 marks a time as not given: SetTimes then keeps what the page has, and ApplyPage puts
        // the sound at the end of the fade-in.
        page->stayTime = ScriptHelper::GetTableFloat(entry, "StayTime", -1.0f);
        page->fadeInTime = ScriptHelper::GetTableFloat(entry, "FadeIn", -1.0f);
        page->fadeOutTime = ScriptHelper::GetTableFloat(entry, "FadeOut", -1.0f);
        page->soundTime = ScriptHelper::GetTableFloat(entry, "SoundTime", -1.0f);
        page->allowSkip = ScriptHelper::GetTableBool(entry, "AllowSkip", true);
        page->playDuringFadeIn = ScriptHelper::GetTableBool(entry, "PlayDuringFadeIn", false);
        page->fullscreen = ScriptHelper::GetTableBool(entry, "Fullscreen", false);
        page->fullscreenMode = ScriptHelper::GetTableInt(entry, "FullscreenMode", 1);

        // The first picture made for exactly this window size replaces the image.
        const script::LuaObject extra = ScriptHelper::GetField(entry, "ExtraImages");
        if (extra.IsTable() && windowWidth > 0 && windowHeight > 0) {
            for (const script::LuaObject& item : script::ListEntries(extra, script::kMaxListEntries, "ExtraImages")) {
                if (!item.IsString()) continue;
                const std::string name = item.GetString();
                const ui::SpriteInstance* set = ui::SpriteSet::Instance().Find(name);
                // Both sides must match exactly: a 1920 by 1080 window takes a 1920 by 1080 set
                // and passes over one of 1920 by 1200. With none matching, the page keeps its
                // Image.
                if (set == nullptr || set->width != static_cast<int32_t>(windowWidth) ||
                    set->height != static_cast<int32_t>(windowHeight)) {
                    continue;
                }
                page->image = name;
                page->fullscreen = true;
                break;
            }
        }
        pages_.push_back(std::move(page));
    }
    return true;
}

void BootLoader::SetDrawCallback(DrawCallback callback, void* user)
{
    drawCallback_ = callback;
    drawUser_ = user;
}

const BootPageInfo* BootLoader::GetPageInfo(size_t index) const
{
    return index < pages_.size() ? pages_[index].get() : nullptr;
}

void BootLoader::Update()
{
    util::Timer& timer = util::Timer::GetInstance();
    if (!callerTicksClock_) timer.Tick();
    if (lastTime_ < 0.0f) SetInputEnabled(true);
    const float dt = timer.GetFrameTime();
    lastTime_ = timer.GetElapsed();

    // Inside the game loop the loop does the frame's audio and window work once; doing it here
    // as well would run music fades at double speed and sleep twice a frame.
    if (!callerTicksClock_) audio::Audio::Get().Update(dt);

    if (currentIndex_ < 0 && !finished_) GoToPage(0);
    if (finished_) return;

    if (current_ != nullptr) {
        current_->Update(dt);
        if (current_->IsDone()) {
            pageEnded_ = true;
            // OnEnd must come before GoToPage, which deletes the page. The new page gets its first
            // Update in the next frame.
            current_->OnEnd();
            GoToPage(currentIndex_ + 1);
        }
    }

    if (WindowHandler* window = WindowHandler::GetInstance()) {
        if (!callerTicksClock_) {
            window->IdleSleep();
            window->Tick(dt);
        }
        // Closing the window ends the sequence at once, without OnEnd; the page itself goes with
        // the loader.
        if (window->IsClosing()) {
            SetInputEnabled(false);
            finished_ = true;
        }
    }
}

void BootLoader::Render()
{
    if (finished_ || current_ == nullptr) return;
    if (GameApp::SleepIfInactive()) return;
    Graphics* graphics = Graphics::GetInstance();
    if (graphics == nullptr) return;

    const bool filtering = graphics->GetFiltering();
    graphics->SetFilteringCache(true);
    graphics->ResetRenderStates();
    graphics->Clear(0xFF000000u, 1.0f, 0, true, true, true);
    if (graphics->BeginScene()) {
        // Drawn first and so beneath the page; the cursor comes last and lies on top.
        if (drawCallback_ != nullptr) drawCallback_(drawUser_);
        current_->Render();
        dd::Manager::GetInstance().InitRenderData();
        WindowCursor::GetInstance().Render();
        graphics->EndScene();
        graphics->Present();
    } else if (GameApp* application = GameApp::GetInstance()) {
        application->WaitForFocus();
    }
    graphics->SetFilteringCache(filtering);
}

void BootLoader::OnKeyUp(const input::KeyState& /*key*/)
{
    RequestSkip();
}

void BootLoader::OnMouseRelease(const input::GestureEvent& button, const input::MouseState& /*state*/)
{
    if (button.code == 0) RequestSkip();
}

void BootLoader::RequestSkip()
{
    // One request counts per page; GoToPage clears the flag when the next one starts. A request on
    // a page that forbids skipping leaves it clear.
    if (!keysMaySkip_ || skipRequested_) return;
    if (current_ != nullptr && !current_->allowSkip) return;
    if (current_ != nullptr) current_->EndNow();
    skipRequested_ = true;
}

void BootLoader::GoToPage(int32_t index)
{
    while (index >= 0 && index < static_cast<int32_t>(pages_.size())) {
        current_.reset();
        currentIndex_ = index;
        const BootPageInfo& page = *pages_[static_cast<size_t>(index)];
        BootLoaderState* state = AddPage(page.type, page.image);
        if (state != nullptr) {
            current_.reset(state);
            state->SetPage(&page);
            ApplyPage(*state, page);
            state->OnStart();
            pageEnded_ = false;
            skipRequested_ = false;
            return;
        }
        // The next entry moves up into the same index, so index is not raised: with pages A, B, C
        // and a broken B, index 1 then means C. The loop ends when the index reaches the shrunken
        // size.
        pages_.erase(pages_.begin() + index);
    }
    current_.reset();
    SetInputEnabled(false);
    finished_ = true;
}

BootLoaderState* BootLoader::AddPage(const std::string& type, const std::string& image)
{
    BootLoaderState* state = BootLoaderState::CreateFromName(type, this);
    if (state == nullptr) {
        LOG_MSG(MSG_ERROR) << "Invalid bootloader state : " << type << " found. Dropping";
        return nullptr;
    }
    // What Load returns is not used; IsLoaded decides. The caller owns the page that comes back.
    state->Load(image);
    if (!state->IsLoaded()) {
        delete state;
        return nullptr;
    }
    return state;
}

void BootLoader::ApplyPage(BootLoaderState& state, const BootPageInfo& page)
{
    state.SetTimes(page.stayTime, page.fadeInTime, page.fadeOutTime);
    // Without a SoundTime the sound waits for the fade-in: with a fade-in of 0.5 s it starts after
    // 0.5 s. SetTimes must run first, since the duration is read from the counter it sets.
    state.SetSound(page.sound, page.soundTime < 0.0f ? state.GetFadeIn().duration : page.soundTime);
    state.allowSkip = page.allowSkip;
    state.playDuringFadeIn = page.playDuringFadeIn;
    state.fullscreen = page.fullscreen;
    state.fullscreenMode = page.fullscreenMode;
}

void BootLoader::SetInputEnabled(bool on)
{
    input::KeyboardListener::SetEnabled(on);
    input::MouseListener::SetEnabled(on);
}

} // namespace gameflow
