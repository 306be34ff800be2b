/*
 * Runs and draws the start-up screen: a title picture, a video clip, some text lines and the menu
 * panels on top. Each Update advances the clip, gallery and UI first, then draws one frame from
 * back to front. LoadMenu brings in the sprites, theme and panels; pictures, clip and key
 * listeners are made on first use and released by Shutdown. The music is muted exactly while
 * video_ holds a clip, so clips are started and ended only through PlayVideo and StopVideo. The
 * sound keys at the end are separate listeners that share the frame's typing check.
 */
#include "game/zel_frame.h"

#include <algorithm>

#include "game/zel_gallery.h"

#include "app/console.h"
#include "audio/audio_manager.h"
#include "audio/base_audio.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/theora_stream.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "text/font.h"
#include "text/font_manager.h"
#include "ui/font_custom_sprite.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_skin.h"
#include "ui/ui_text_field.h"
#include "ui/ui_widget.h"

namespace {

// The music is muted while the start-up clip plays.
void MuteMusicForVideo(bool mute) { audio::Audio::Get().MuteMusic(mute); }

} // namespace

// Plays the clip again from the start on V, also while it is still running, since PlayVideo stops
// the old one first. Typing a V into a name field or the console must not trigger it.
class ZELStartupFrame::VideoKey : public input::KeyboardListener {
public:
    explicit VideoKey(ZELStartupFrame& frame) : frame_(frame) {}
    void OnKeyDown(const input::KeyState& key) override
    {
        if (key.code == input::vk::LetterA + ('V' - 'A') && !IsTyping()) frame_.PlayVideo();
    }

private:
    ZELStartupFrame& frame_;
};

// Needs no frame to refer to, because Navigate is static and works on the UI manager's current
// widget.
class ZELStartupFrame::MenuKeys : public input::KeyboardListener {
public:
    void OnKeyDown(const input::KeyState& key) override { Navigate(key.code); }
};

ZELStartupFrame::ZELStartupFrame() = default;

ZELStartupFrame::~ZELStartupFrame()
{
    // Ending the clip here also gives the music back if the frame goes away in the middle of it.
    StopVideo();
    // Another game flow may have taken over already; only the frame's own registration is removed.
    if (&app::GetGameFlow() == this) app::SetGameFlow(nullptr);
}

// Gives the centred place of the picture as fractions of the screen. A zero size on either side
// leaves the whole result at zero, which DrawPicture takes as nothing to draw.
void ZELStartupFrame::PlacePicture(uint32_t pictureWidth, uint32_t pictureHeight, uint32_t screenWidth,
                                   uint32_t screenHeight, float& x, float& y, float& width, float& height)
{
    x = y = width = height = 0.0f;
    if (pictureWidth == 0 || pictureHeight == 0 || screenWidth == 0 || screenHeight == 0) return;
    // Whole multiples keep the pixels square; a picture too large for the screen shrinks to fit.
    const float fit = std::min(static_cast<float>(screenWidth) / static_cast<float>(pictureWidth),
                               static_cast<float>(screenHeight) / static_cast<float>(pictureHeight));
    // A 400 x 300 picture on a 1366 x 768 screen fits 2.56 times, cut to 2 (or kPictureScale if
    // smaller); at 2 it is 800 x 600, about 0.586 by 0.781 of the screen. A 2048 x 1536 picture on
    // 1024 x 768 takes the fit of 0.5 as it is.
    const float scale = fit >= 1.0f ? std::min(kPictureScale, std::max(1.0f, static_cast<float>(static_cast<int>(fit))))
                                    : fit;
    width = static_cast<float>(pictureWidth) * scale / static_cast<float>(screenWidth);
    height = static_cast<float>(pictureHeight) * scale / static_cast<float>(screenHeight);
    x = (1.0f - width) * 0.5f;
    y = (1.0f - height) * 0.5f;
}

void ZELStartupFrame::Update()
{
    // Until the game flow advances the video kit, the start-up frame does.
    TheoraStream::UpdateVideoManager(util::Timer::GetInstance().GetFrameTime());
    if (!videoKey_) videoKey_ = std::make_unique<VideoKey>(*this);
    if (!videoStarted_) {
        // Set before the attempt, so a clip that cannot be opened is not tried again every frame.
        // Shutdown leaves it set: after a reset the clip plays only on V.
        videoStarted_ = true;
        PlayVideo();
    }
    UpdateVideo();
    if (!menuKeys_) menuKeys_ = std::make_unique<MenuKeys>();
    ui::UIManager& ui = ui::UIManager::Instance();
    if (gallery_) gallery_->Update(util::Timer::GetInstance().GetFrameTime());
    ui.Update(util::Timer::GetInstance().GetFrameTime());

    app::GraphicsService& graphics = app::GetGraphics();
    graphics.ResetRenderStates();
    graphics.Clear(kClearColour, 1.0f, 0);
    // Without a scene there is nothing to draw or present this time, but the clip and the UI have
    // already moved on.
    if (!graphics.BeginScene()) return;
    // The order of the calls is the stacking order: picture, clip, texts, panels, cursor, and the
    // console over everything.
    DrawPicture();
    DrawVideo();
    DrawTexts();
    ui.Render(math::Vec2{0.0f, 0.0f}, 1.0f);
    app::GetCursor().RenderSoftware();
    console::Console::GetInstance().Render();
    graphics.EndScene();
    graphics.Present();
}

bool ZELStartupFrame::LoadMenu()
{
    // Sprite kinds, cache and theme are set up before the first AddPanel, so the panels load with
    // them in place.
    ui::RegisterInlineSpriteKinds();
    if (!ui::SpriteSet::Instance().LoadCache(kSpriteCache)) {
        LOG_MSG(MSG_WARNING) << "No sprite cache " << kSpriteCache << "; sprites load from their files";
    }
    ui::UISkin::Instance().Load(kTheme);
    ui::UIManager& ui = ui::UIManager::Instance();
    ui.AddPanel(kTipsPanel);
    ui::UIWidget* menu = ui.AddPanel(kMenuPanel);
    // Only a missing menu panel makes the load fail; a gallery that does not load merely leaves
    // its button unbound.
    if (!menu) return false;
    std::vector<ui::UIWidget*> named;
    menu->CollectByTag(named, kNameFilterTag, "", true);
    // Every field tagged as a name field, at any depth the search reaches, accepts only the
    // characters the name filter lets through.
    for (ui::UIWidget* widget : named) widget->GetTextField().SetCharFilter(&ui::AcceptNameCharacter);
    if (!gallery_) gallery_ = std::make_unique<ZELGallery>();
    if (gallery_->Load()) gallery_->BindOpenButton(menu->FindChild(kGalleryButton));
    // The gallery was loaded after the menu, so the menu is raised above it again.
    ui.MovePanelToTop(menu);
    return true;
}

// Turns an arrow or Tab press into an event on the widget that has keyboard navigation, and lets
// that widget decide where to go. The result is true only when the widget handled the event.
bool ZELStartupFrame::Navigate(int32_t key)
{
    // Stays at -1 for any other key, which is then refused below.
    int32_t event = -1;
    if (key == input::vk::Left) {
        event = ui::UIWidget::EVENT_LEFT_KEY;
    } else if (key == input::vk::Right) {
        event = ui::UIWidget::EVENT_RIGHT_KEY;
    } else if (key == input::vk::Tab) {
        event = ui::UIWidget::EVENT_TAB_KEY;
    }
    // A text field takes the arrows for its caret, and the manager sends Tab on from it.
    if (event < 0 || IsTyping()) return false;
    ui::UIManager* ui = ui::UIManager::Existing();
    if (!ui || !ui->IsEnabled()) return false;
    ui::UIWidget* from = ui->GetNavigationWidget();
    if (!from) return false;
    // The event may run code that deletes the widget, so its flag is taken beforehand and checked
    // before the pointer is used again.
    const auto fromAlive = from->GetAliveFlag();
    const bool handled = from->FireEvent(event);
    // The widget stepped onto shows its mouse-over look, the one left its normal look.
    ui::UIWidget* to = ui->GetNavigationWidget();
    // When navigation stayed where it was or ended nowhere, the looks are left alone.
    if (to && to != from) {
        if (*fromAlive) from->SetMouseState(0);
        to->SetMouseState(1);
    }
    return handled;
}

// An open console counts as typing even when no text field has the focus. The key listeners here
// ask this first, so that letters, arrows and spaces meant as text do nothing else.
bool ZELStartupFrame::IsTyping()
{
    if (console::Console::GetInstance().IsOpen()) return true;
    const ui::UIManager* ui = ui::UIManager::Existing();
    return ui && ui->HasTextFocus();
}

void ZELStartupFrame::DrawPicture()
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    if (!pictureTried_) {
        // Marked before loading, so a missing picture costs one attempt and one warning rather
        // than one per frame. Shutdown clears the mark to allow another try.
        pictureTried_ = true;
        auto image = std::make_unique<Image>();
        if (image->Load(kPicture)) {
            picture_ = std::move(image);
        } else {
            LOG_MSG(MSG_WARNING) << "No title picture " << kPicture << "; the frame shows the clear colour only";
        }
    }
    if (!picture_) return;
    float x = 0, y = 0, w = 0, h = 0;
    PlacePicture(picture_->GetWidth(), picture_->GetHeight(), gfx::GetScreenWidth(), gfx::GetScreenHeight(), x, y, w,
                 h);
    if (w <= 0.0f || h <= 0.0f) return;
    Vertex2D vertices[6];
    const int count = gfx::BuildQuad({x, y}, {w, h}, {0.0f, 0.0f}, {1.0f, 1.0f}, 0xFFFFFFFFu, vertices);
    graphics->SetDefaultBlend();
    graphics->SetRenderMode(gfx::RM_ALPHABLEND, 1);
    // Filtering is off so that a picture enlarged by a whole multiple keeps its hard pixel edges.
    graphics->SetFiltering(false, 0);
    graphics->SetTexture(0, picture_.get());
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    // Unbound again, so the device is not left pointing at a picture that Shutdown may delete.
    graphics->SetTexture(0, nullptr);
}

void ZELStartupFrame::DrawTexts()
{
    // Fonts are looked up every frame: a language switch makes them anew.
    FontManager& fonts = FontManager::GetInstance();
    constexpr num::ColorARGB kWhite = 0xFFFFFFFFu;
    if (Font* title = fonts.GetFont(kTitleFont)) {
        title->DrawText(lang::StrMan::GetTextOrDefault("GAME_TITLE"), math::Vec2{0.0f, 0.03f},
                        math::Vec2{1.0f, 0.1f}, Font::kAlignCentre | Font::kAlignMiddle, kWhite);
    }
    const std::vector<std::u16string> lines = GetLines(kDemoCustomers);
    // At most three lines are drawn, each with the font of the same index; a line whose font is
    // missing leaves its place empty.
    for (size_t i = 0; i < lines.size() && i < 3; ++i) {
        Font* font = fonts.GetFont(kLineFonts[i]);
        if (!font) continue;
        // The lines start at 0.8, 0.855 and 0.91 of the screen height. Each box is 0.05 high,
        // which leaves a gap of 0.005.
        const float y = 0.8f + 0.055f * static_cast<float>(i);
        font->DrawText(lines[i], math::Vec2{0.05f, y}, math::Vec2{0.9f, 0.05f}, Font::kAlignCentre | Font::kAlignMiddle,
                       kWhite);
    }
    if (Font* score = fonts.GetFont(kScoreFont)) {
        score->DrawText(std::u16string(kScoreText), math::Vec2{0.0f, 0.13f}, math::Vec2{1.0f, 0.07f},
                        Font::kAlignCentre | Font::kAlignMiddle, kWhite);
    }
    // Text still waiting in the queue is drawn now, so that it lands above the picture and the
    // clip but below the panels.
    if (!fonts.GetQueue().empty()) fonts.RenderCache();
}

void ZELStartupFrame::PlayVideo()
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    // Stopping first lifts the old clip's mute, so every mute is matched by one unmute even when V
    // restarts a running clip.
    StopVideo();
    video_.reset(graphics->CreateTheoraImage(kVideo));
    // A clip that is not there yet but has a pending name is kept and given time to arrive. With
    // neither, the image is dropped before the music is muted.
    if (!video_ || (!video_->HasClip() && video_->GetPendingName().empty())) {
        video_.reset();
        return;
    }
    video_->SetLoop(false);
    MuteMusicForVideo(true);
}

void ZELStartupFrame::StopVideo()
{
    // Without a clip this does nothing, so it can be called repeatedly and never unmutes music
    // that this frame did not mute.
    if (!video_) return;
    video_.reset();
    MuteMusicForVideo(false);
}

void ZELStartupFrame::UpdateVideo()
{
    if (!video_) return;
    video_->Tick();
    // A clip that is still pending is not taken as finished, whatever its state says.
    if (video_->GetPendingName().empty() && video_->IsFinished()) StopVideo();
}

void ZELStartupFrame::DrawVideo()
{
    Graphics* graphics = Graphics::GetInstance();
    // Until the first frame is decoded there is nothing to show, and a width of zero would divide
    // by zero below.
    if (!graphics || !video_ || !video_->IsFrameReady() || video_->GetWidth() == 0) return;
    const float screenWidth = static_cast<float>(gfx::GetScreenWidth());
    const float screenHeight = static_cast<float>(gfx::GetScreenHeight());
    if (screenWidth <= 0.0f || screenHeight <= 0.0f) return;
    const float w = kVideoWidth;
    // Keeps the clip's proportions when both sizes are screen fractions. With a w of 0.5, a 640 x
    // 360 clip on a 1280 x 960 screen gets h = 0.375, which is 640 x 360 pixels.
    const float h = w * screenWidth * static_cast<float>(video_->GetHeight()) /
                    (static_cast<float>(video_->GetWidth()) * screenHeight);
    Vertex2D vertices[6];
    // Centred like the picture, but the texture is read only up to the clip's own UMax and VMax
    // instead of 1.
    const int count = gfx::BuildQuad({(1.0f - w) * 0.5f, (1.0f - h) * 0.5f}, {w, h}, {0.0f, 0.0f},
                                     {video_->GetUMax(), video_->GetVMax()}, 0xFFFFFFFFu, vertices);
    graphics->SetDefaultBlend();
    graphics->SetRenderMode(gfx::RM_ALPHABLEND, 0);
    // The clip is scaled by whatever factor the screen gives, so it is smoothed, unlike the title
    // picture.
    graphics->SetFiltering(true, 0);
    graphics->SetTexture(0, video_.get());
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    graphics->SetTexture(0, nullptr);
}

// Releases what the frame holds but leaves it usable. The next Update makes the key listeners and
// the picture again, while the gallery returns only with another LoadMenu.
void ZELStartupFrame::Shutdown()
{
    StopVideo();
    videoKey_.reset();
    menuKeys_.reset();
    gallery_.reset();
    picture_.reset();
    pictureTried_ = false;
}

void ZELStartupFrame::Reset()
{
    Shutdown();
}

std::vector<std::u16string> ZELStartupFrame::GetLines(int32_t customers)
{
    // The order matters: DrawTexts pairs each line with a font by its index. The customer count is
    // formatted as text before it is put into the last line.
    return {lang::StrMan::GetTextOrDefault(kGreetingKey), lang::StrMan::GetTextOrDefault(kLanguageKey),
            lang::ReplaceParams(kCustomersKey, lang::FormatNumber(customers))};
}

void ZELSoundKeys::OnKeyDown(const input::KeyState& key)
{
    // The manager's existence is checked before its instance is asked for, so a key pressed
    // without audio does nothing.
    if (key.code == input::vk::Space && audio::AudioManager::Exists() && !ZELStartupFrame::IsTyping()) {
        audio::AudioManager::GetInstance().PlaySound(kSpaceSound, false);
    }
}

void ZELSoundKeys::OnMousePress(const input::GestureEvent& button, const input::MouseState& state)
{
    // Only button code 0 makes the sound; other buttons stay silent.
    if (button.code != 0 || !audio::AudioManager::Exists()) return;
    const ui::UIManager* ui = ui::UIManager::Existing();
    // A press over the UI is left to the UI. With no UI manager there are no panels to hit, and
    // the sound plays wherever the pointer is.
    if (ui && ui->IsMouseOverUI(state.position)) return;
    audio::AudioManager::GetInstance().PlaySound(kClickSound, false);
}
