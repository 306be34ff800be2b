/*
 * Plays one video full screen and then moves the game on to the first stage or the map. PlayVideo
 * sets the timers, has the derived class open the file and holds the music back; Update runs the
 * fade and, in the Theora class, the clip. The end of the clip and a skip both lead to Finish,
 * which changes state and asks for the held music again. Both timers share one rule: a remaining
 * time below zero means off or over.
 */
#include "game/screens/zel_video_state.h"

#include "audio/audio_manager.h"
#include "core/log.h"
#include "game/rules/zel_util.h"
#include "gameflow/game_flow_manager.h"
#include "graphics/draw2d.h"
#include "graphics/theora_stream.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "platform/key_codes.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

// ---- ZELVideoState ------------------------------------------------------------------------------

ZELVideoState::ZELVideoState(camera::FbCamera* camera) : gameflow::UIState(camera)
{
    SetSceneOff(true);
    SetShowFrameRate(false);
}

ZELVideoState::~ZELVideoState() = default;

ui::UIWidget* ZELVideoState::GetVideoPanel() const
{
    // The panel can be destroyed elsewhere, so the raw pointer counts only while the shared flag
    // is true. Go through this method instead of reading videoPanel_.
    return videoPanelAlive_ && *videoPanelAlive_ ? videoPanel_ : nullptr;
}

bool ZELVideoState::OnEnter()
{
    const bool entered = gameflow::UIState::OnEnter();
    ShowSkipUI(true);
    return entered;
}

bool ZELVideoState::Update(float dt)
{
    const bool result = gameflow::UIState::Update(dt);
    // Ticking stops once the fade is below zero, which is also what makes RenderAboveUI draw
    // nothing.
    if (fade_.remaining >= 0.0f) fade_.Tick(dt);
    return result;
}

bool ZELVideoState::RenderAboveUI()
{
    Graphics* graphics = Graphics::GetInstance();
    if (fade_.remaining < 0.0f || !graphics) return true;
    // Alpha falls as the fade advances: at half progress it is 127, giving the colour 0x7F000000,
    // black at about half strength.
    const auto alpha = static_cast<uint32_t>((1.0f - fade_.GetProgress()) * 255.0f);
    Vertex2D quad[6];
    const int count = gfx::BuildQuad(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), math::Vec2(0.0f, 0.0f),
                                     math::Vec2(1.0f, 1.0f), alpha << 24, quad);
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(quad, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    return true;
}

void ZELVideoState::OnKeyDown(const input::KeyState& key)
{
    gameflow::UIState::OnKeyDown(key);
    // Skip is virtual, so Escape and the button both reach the derived class, which also pauses
    // the stream.
    if (key.code == input::vk::Escape) Skip();
}

void ZELVideoState::Skip()
{
    if (!CanSkip()) return;
    fade_.remaining = -1.0f;
    // With this below zero ZELTheoraVideoState::Update returns early, so it does not call Finish
    // again after a skip.
    playTime_.remaining = -1.0f;
    ShowSkipUI(false);
    Finish();
}

bool ZELVideoState::PlayVideo(const std::string& path, float fadeTime)
{
    fade_.duration = fadeTime;
    fade_.remaining = fadeTime > 0.0f ? fadeTime : -1.0f;
    // A starting value only: the Theora LoadFile replaces it with the clip's own length.
    playTime_.remaining = playTime_.duration;
    if (!LoadFile(path)) {
        fade_.remaining = -1.0f;
        playTime_.remaining = -1.0f;
        return false;
    }
    // Touched only after the file has opened, so a failed video leaves the music running. The
    // track is noted before the fade-out, for Finish to ask for it again.
    if (IsMusicPlaying()) {
        savedMusic_ = GetCurrentMusic();
        FadeOutMusic();
    }
    return true;
}

void ZELVideoState::ShowSkipUI(bool show)
{
    ui::UIManager& ui = ui::UIManager::Instance();
    ui::UIWidget* panel = GetVideoPanel();
    if (!panel) {
        // Hiding does not create a panel just to hide it.
        if (!show) return;
        panel = ui.AddPanel(kPanelFile);
        if (!panel) return;
        videoPanel_ = panel;
        // Pointer and flag are set together; GetVideoPanel relies on the flag belonging to this
        // very panel.
        videoPanelAlive_ = panel->GetAliveFlag();
    }
    if (show) {
        ui.SetEnabled(true);
        ui.MovePanelToTop(panel);
    }
    panel->SetVisible(show);
    ui::UIWidget* button = panel->FindChild(kSkipButton);
    if (!button) return;
    // The delegate holds a raw pointer to this state, so hiding the panel also takes the handler
    // off the button.
    if (show && CanSkip()) button->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &ZELVideoState::OnSkipButton);
    else button->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, ui::UIWidget::EventDelegate{});
    button->SetVisible(CanSkip());
}

void ZELVideoState::OnSkipButton(void* state, int32_t, ui::UIWidget*)
{
    // The pointer was stored as a ZELVideoState*, so this cast fits derived states too.
    static_cast<ZELVideoState*>(state)->Skip();
}

void ZELVideoState::Finish()
{
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    const hst::HSTStageInfo* stage = hst::HSTStageData::Instance().Find(std::string(kFirstStage));
    if (stage) {
        // The profile gets its stage before the change to "game" is requested. Without a current
        // profile the game state is still entered.
        if (hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile()) {
            profile->SetCurrentStage(stage->Name.GetName());
        }
        flow.GoToState(kTransition, "game");
    } else {
        flow.GoToState(kTransition, "map");
    }
    if (savedMusic_ >= 0) {
        RequestMusic(savedMusic_);
        // Cleared so that a later Finish does not ask for the same track again; -1 means nothing
        // is held.
        savedMusic_ = -1;
    }
}

bool ZELVideoState::IsMusicPlaying()
{
    // Exists is asked first here and in the three methods below, so without a manager there is no
    // music and requests do nothing.
    return audio::AudioManager::Exists() && audio::AudioManager::GetInstance().IsMusicPlaying();
}

int32_t ZELVideoState::GetCurrentMusic()
{
    return audio::AudioManager::Exists() ? audio::AudioManager::GetInstance().GetCurrentTrack() : -1;
}

void ZELVideoState::FadeOutMusic()
{
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().EndMusic(false);
}

void ZELVideoState::RequestMusic(int32_t track)
{
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().SetMusic(track, true);
}

// ---- ZELTheoraVideoState ------------------------------------------------------------------------

ZELTheoraVideoState::ZELTheoraVideoState(camera::FbCamera* camera) : ZELVideoState(camera) {}

// TheoraStream is a complete type here, as unique_ptr needs to delete it.
ZELTheoraVideoState::~ZELTheoraVideoState() = default;

bool ZELTheoraVideoState::OnExit()
{
    const bool result = ZELVideoState::OnExit();
    // Released after the base class has left the state; the update and render methods check for
    // the missing stream.
    stream_.reset();
    return result;
}

bool ZELTheoraVideoState::IsLetterboxed(float screenWidth, float screenHeight)
{
    // Guards the division; a screen without a size counts as not letterboxed.
    if (screenWidth <= 0.0f || screenHeight <= 0.0f) return false;
    return !ZELUtil::IsRatioOutsideRange(screenWidth / screenHeight);
}

bool ZELTheoraVideoState::BuildFrameQuad(float screenWidth, float screenHeight, float videoWidth, float videoHeight,
                                         const math::Vec2& uvMax, Vertex2D (&quad)[6])
{
    // Without a picture size the frame is simply stretched.
    const bool letterbox = IsLetterboxed(screenWidth, screenHeight) && videoWidth > 0.0f && videoHeight > 0.0f;
    math::Vec2 position(0.0f, 0.0f);
    math::Vec2 size(1.0f, 1.0f);
    if (letterbox) {
        // The video fills the width and its height follows. On a 1024 x 768 screen a 1280 x 720
        // video is 576 high, so it starts at 96 / 768 = 0.125 and takes 0.75 of the screen height.
        const float height = videoHeight / videoWidth * screenWidth;
        position.y = (screenHeight - height) * 0.5f / screenHeight;
        size.y = height / screenHeight;
    }
    gfx::BuildQuad(position, size, math::Vec2(0.0f, 0.0f), uvMax, 0xFFFFFFFFu, quad);
    return letterbox;
}

bool ZELTheoraVideoState::LoadFile(const std::string& path)
{
    stream_.reset();
    Graphics* graphics = Graphics::GetInstance();
    if (graphics) stream_.reset(graphics->CreateTheoraImage(path));
    // A missing file still gives a stream object, but one without a clip.
    if (!stream_ || (!stream_->HasClip() && stream_->GetPendingName().empty()) || stream_->IsSoundOnly()) {
        // Reached for no stream, for one with neither a clip nor a pending name, and for sound
        // without picture. A clip still pending is accepted.
        LOG_MSG(MSG_ERROR) << "zel_video_state: cannot play the video \"" << path << "\"";
        stream_.reset();
        return false;
    }
    const auto screenWidth = static_cast<float>(gfx::GetScreenWidth());
    const auto screenHeight = static_cast<float>(gfx::GetScreenHeight());
    const bool letterbox = BuildFrameQuad(screenWidth, screenHeight, static_cast<float>(stream_->GetWidth()),
                                          static_cast<float>(stream_->GetHeight()), math::Vec2(1.0f, 1.0f), quad_);
    LOG_MSG(MSG_COMMENT) << "Letterbox : " << (letterbox ? 1 : 0);
    if (letterbox) LOG_MSG(MSG_COMMENT) << "NewY: " << quad_[0].y / screenHeight;
    playTime_.duration = stream_->GetDuration();
    playTime_.remaining = playTime_.duration;
    // Looping is off because Update waits for the stream to finish. The single tick and the pause
    // then hold the clip at its start until the first Update.
    stream_->SetLoop(false);
    stream_->Tick();
    stream_->SetPaused(true);
    return true;
}

bool ZELTheoraVideoState::Update(float dt)
{
    const bool result = ZELVideoState::Update(dt);
    // Also ends the work after the clip is over or skipped, so a stream paused by Skip is not
    // started again below.
    if (!stream_ || playTime_.remaining < 0.0f) return result;
    if (!stream_->IsFinished() && stream_->IsPaused()) stream_->SetPaused(false);
    playTime_.Tick(dt);
    stream_->Tick();
    // The clip ends at whichever comes first, the counter or the stream; both are brought to the
    // same negative value so that one branch handles them.
    if (stream_->IsFinished()) playTime_.remaining = -1.0f;
    if (playTime_.remaining < 0.0f) {
        ShowSkipUI(false);
        Finish();
    }
    return result;
}

bool ZELTheoraVideoState::RenderBelowUI()
{
    Graphics* graphics = Graphics::GetInstance();
    if (!stream_ || !graphics || !stream_->IsFrameReady()) return true;
    // Built anew for each frame, so it follows the current screen size and the used part of the
    // texture; LoadFile's quad assumed the whole texture. A picture 1280 wide in a texture 2048
    // wide would need a u limit of 0.625.
    BuildFrameQuad(static_cast<float>(gfx::GetScreenWidth()), static_cast<float>(gfx::GetScreenHeight()),
                   static_cast<float>(stream_->GetWidth()), static_cast<float>(stream_->GetHeight()),
                   math::Vec2(stream_->GetUMax(), stream_->GetVMax()), quad_);
    graphics->SetTexture(0, stream_.get());
    graphics->DrawVertex2D(quad_, 6, gfx::PRIM_TRIANGLELIST);
    return true;
}

void ZELTheoraVideoState::Skip()
{
    ZELVideoState::Skip();
    // Stops picture and sound during the transition. The last frame can still be drawn, since
    // RenderBelowUI does not look at the play time.
    if (CanSkip() && stream_ && !stream_->IsFinished()) stream_->SetPaused(true);
}
