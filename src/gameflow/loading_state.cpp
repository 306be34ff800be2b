/*
 * Loads a list of assets step by step while the screen goes on drawing. OnEnter starts a chain of
 * phases, and Update runs the current phase's step, then enters the next phase once the step
 * reports that it is done. The asset phase takes one record per update, on the main thread or on a
 * worker that shares the asset list, the index and a busy flag with it. Loaders report units
 * through static callbacks, which move the bar and can draw a frame in the middle of a long load.
 * ShutdownLoading undoes the global changes and waits for the worker; both OnExit and the
 * destructor call it.
 */
#include "gameflow/loading_state.h"

#include <algorithm>
#include <cctype>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/file_io.h"
#include "core/load_progress.h"
#include "core/log.h"
#include "core/math_vector.h"
#include "core/named_set.h"
#include "core/quit_request.h"
#include "core/scripthelper.h"
#include "core/state_cache.h"
#include "core/timer.h"
#include "core/tvl_thread.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "graphics/alpha_mask.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/theora_stream.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/window_handler.h"
#include "scene/bones/biped_animation_set.h"
#include "scene/bones/vanim_cache.h"
#include "scene/vfx/sfx_softbody_cache.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"
#include "ui/ui_skin.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

// Real time of the last wheel step and of the last frame drawn from the progress callback;
// below 0 until first used.
float g_loadingWheelTime = -1.0f;
// Both clocks belong to the file and not to the object, so a second loading screen carries on from
// the first one's times.
float g_loadingProgressDrawTime = -1.0f;

bool LoadingStateNameIs(const std::string& name, const char* word)
{
    const std::string other(word);
    return name.size() == other.size() && std::equal(name.begin(), name.end(), other.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

LoadingState::LoadingState(camera::FbCamera* camera) : UIState(camera, kLoadingPanelFile, std::string(), std::string())
{
}

LoadingState::~LoadingState()
{
    // Running this again after OnExit does no harm, as every part of the shutdown is guarded by
    // its own flag or pointer.
    ShutdownLoading();
    // Loaders must not call back into a deleted screen.
    if (ui::UIManager* manager = ui::UIManager::Existing()) {
        // Another screen may have taken the callback over; it is cleared only while it still names
        // this object.
        if (manager->GetLoadingUser() == this) manager->SetLoadingCallback(nullptr, nullptr);
    }
    // Only after the shutdown has ended the worker, which reads this list.
    assets_.clear();
}

// ---- Overrides -----------------------------------------------------------------------------------

bool LoadingState::OnEnter()
{
    UIState::OnEnter();
    // A later entry of the same object restarts nothing.
    if (phase_ == PHASE_NONE) {
        // Every script the loading screen runs shares one time budget, until it shuts down.
        scriptLoad_ = script::ScriptHelper::BeginLoad("the loading screen");
        // InitUI comes before the first phase so that reports made from then on find the callbacks
        // and the unit total ready.
        InitUI();
        NextPhase();
        EnterPhase();
    }
    return true;
}

bool LoadingState::OnExit()
{
    // The worker uses this object, so it has to end before the base class leaves the state.
    ShutdownLoading();
    return UIState::OnExit();
}

bool LoadingState::Update(float dt)
{
    // The whole frame is skipped, the base update included: steps and fade stand still until the
    // window has the focus again. A worker already running finishes its asset meanwhile.
    if (!UpdatesWithoutFocus()) {
        WindowHandler* window = WindowHandler::GetInstance();
        if (window != nullptr && (!window->GetHasFocus() || window->IsMinimized())) return true;
    }

    UpdateWheel();
    // Leaving: no further step is loaded, so the shutdown and its save come at once.
    if (util::QuitRequested()) return UIState::Update(dt);

    bool advance = false;
    switch (phase_) {
    case PHASE_BOOT_SPLASH: advance = UpdateBootSplash(dt); break;
    case PHASE_ASSETS: advance = UpdateAssetLoading(dt); break;
    case PHASE_3: advance = UpdatePhase3(dt); break;
    case PHASE_4: advance = UpdatePhase4(dt); break;
    default: break;  // 0, 5 and 6: no step (SetupDone ran once on entering phase 6)
    }
    if (advance) {
        NextPhase();
        EnterPhase();
        // The finishing phase takes no frame of its own. Its work runs here and the done phase is
        // entered in the same update. While OnLoadingFinished runs, the phase is still
        // "finishing", so CanRenderProgress lets its last unit draw.
        if (phase_ == PHASE_FINISHING) {
            OnLoadingFinished();
            NextPhase();
            EnterPhase();
        }
    }
    return UIState::Update(dt);
}

bool LoadingState::Render()
{
    // While the splash exists it draws alone; the loading UI appears with it only through the
    // callback set in EnterBootSplash.
    if (bootSplash_ != nullptr) {
        RenderBootSplash();
        return true;
    }
    return UIState::Render();
}

bool LoadingState::RenderBelowUI()
{
    if (phase_ == PHASE_ASSETS) RenderPhase2BelowUI();
    if (phase_ == PHASE_4) RenderPhase4BelowUI();
    return true;
}

bool LoadingState::RenderAboveUI()
{
    // The cover is drawn only while a fade-in is running; once the counter has dropped below zero
    // nothing is laid over the UI.
    if (phase_ != PHASE_ASSETS || GetFadeInTime() <= 0.0f || fade_.remaining < 0.0f) return true;
    Graphics* graphics = Graphics::GetInstance();
    if (graphics == nullptr) return true;
    const float alpha = std::clamp(1.0f - fade_.GetProgress(), 0.0f, 1.0f);
    // Rounds to the nearest step: a progress of 0 gives 255, and 0.5 gives 127.5 + 0.5 = 128.
    const auto a = static_cast<uint32_t>(alpha * 255.0f + 0.5f);
    Vertex2D vertices[6];
    // Only the top byte is set, so the quad is black with the fade as its alpha, and it thins out
    // as the progress grows.
    const int count = gfx::BuildQuad(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), math::Vec2(0.0f, 0.0f),
                                     math::Vec2(1.0f, 1.0f), a << 24, vertices);
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    return true;
}

// ---- Queries -------------------------------------------------------------------------------------

bool LoadingState::UsesExtraSprites()
{
    // The application has no extra content in this game.
    return false;
}

bool LoadingState::CanRenderProgress()
{
    // With a loader thread, LoadAsset raises its callback on the worker, which must not draw; the
    // frames then come from the main loop alone. The later phases load on the main thread and may
    // draw.
    switch (phase_) {
    case PHASE_ASSETS: return !UsesLoaderThread();
    case PHASE_3:
    case PHASE_4:
    case PHASE_FINISHING: return true;
    default: return false;
    }
}

// ---- Phases --------------------------------------------------------------------------------------

void LoadingState::NextPhase()
{
    // The last phase is final: further calls leave it as it is.
    if (phase_ < PHASE_DONE) ++phase_;
}

void LoadingState::EnterPhase()
{
    // One-time set-up of the phase just reached. It belongs after every NextPhase, or the phase's
    // step would run on state that was not prepared.
    switch (phase_) {
    case PHASE_BOOT_SPLASH: EnterBootSplash(); break;
    case PHASE_ASSETS: SetupSprites(); break;
    case PHASE_3: EnterPhase3(); break;
    case PHASE_4: EnterPhase4(); break;
    case PHASE_DONE: SetupDone(); break;
    default: break;
    }
}

void LoadingState::InitUI()
{
    ui::UIManager& manager = ui::UIManager::Instance();
    if (!UsesLoaderThread()) {
        manager.SetLoadingCallback(&LoadingState::OnLoadUnit, this);
        // Data tables report here too: a unit of the bar each, drawn at most every 0.1 s,
        // rather than a whole frame presented per table.
        util::LoadProgress& progress = util::LoadProgress::GetInstance();
        // The earlier callback is stored once only. Storing it again would save this screen's own
        // callback as the "previous" one, and the shutdown would then restore that.
        if (!routesLoadProgress_) {
            previousProgress_ = progress.GetCallback();
            previousProgressUser_ = progress.GetUserData();
            routesLoadProgress_ = true;
        }
        progress.SetCallback(&LoadingState::OnLoadProgress, this);
    }
    // The total is the bar's divisor, so it is counted before the bar is first set.
    unitsTotal_ = CountUnits();

    if (!GetPanels().empty()) {
        rootPanel_ = GetPanels().front();
        // Null when the panel has no such widget or it is of another type; later uses of the bar
        // test for that. The divisor is held at 1 or more, so a total of 0 cannot divide by zero.
        progressBar_ = dynamic_cast<ui::UIProgress*>(rootPanel_->FindProgress(kLoadingProgressWidget));
        if (progressBar_ != nullptr) {
            progressBar_->SetProgress(static_cast<float>(unitsDone_) / static_cast<float>(std::max(unitsTotal_, 1)), false);
        }
        disclaimer_ = rootPanel_->FindChild(kLoadingDisclaimerWidget);
        if (disclaimer_ != nullptr) disclaimer_->SetVisible(ShowsDisclaimer());
        wheel_ = rootPanel_->FindChild(kLoadingWheelWidget);
        if (wheel_ != nullptr) wheel_->SetRotation(0.0f);
    }

    // Hidden and disabled only until the asset phase; SetupSprites turns both back on.
    if (!ShowsUIDuringSplash()) {
        if (rootPanel_ != nullptr) rootPanel_->SetVisible(false);
        manager.SetEnabled(false);
    }

    util::LoadProgress& progress = util::LoadProgress::GetInstance();
    // Tracking that someone else switched on is left alone. tracking_ records that this screen did
    // it, and only then does it switch it off again.
    if (!tracking_ && TracksLoadProgress() && !progress.IsTracking()) {
        progress.SetTracking(true);
        if (NotifiesEveryTableRow()) progress.SetPerEntry(true);
        tracking_ = true;
    }
}

void LoadingState::EnterBootSplash()
{
    // Without a splash the pointer stays null, and UpdateBootSplash ends the phase at the next
    // update.
    if (!UsesBootSplash()) return;
    bootSplash_.reset();
    ui::SpriteSet& sprites = ui::SpriteSet::Instance();
    // The lazy mode is chosen first so that it is in force when the splash's sprite set is added.
    sprites.SetLazy(!PreloadsSpriteImages());
    sprites.AddSet(kLoadingDistroSprites, true);
    bootSplash_ = std::make_unique<BootLoader>(AllowsSplashSkip(), true);
    GameApp* application = GameApp::GetInstance();
    // The fixed script name serves when there is no application to ask.
    bootSplash_->Load(application != nullptr ? application->GetDistroScript() : std::string("distro/distro.lua"));
    if (ShowsUIDuringSplash()) bootSplash_->SetDrawCallback(&LoadingState::DrawLoadingUIForSplash, this);
}

bool LoadingState::UpdateBootSplash(float /*dt*/)
{
    if (bootSplash_ == nullptr) return true;
    // A splash that cannot be drawn may be given up at once, so that loading does not wait for it.
    if (DropsSplashWithoutDevice()) {
        Graphics* graphics = Graphics::GetInstance();
        if (graphics == nullptr || !graphics->IsDeviceUsable()) {
            bootSplash_.reset();
            return true;
        }
    }
    bootSplash_->Update();
    if (!bootSplash_->IsFinished()) return false;
    // Freeing the splash also hands drawing back to the UI, since Render goes by this pointer.
    bootSplash_.reset();
    return true;
}

void LoadingState::SetupSprites()
{
    assets_.clear();
    // UpdateAssetLoading steps the index before using it, so -1 makes record 0 the first.
    assetIndex_ = -1;
    const float fadeIn = GetFadeInTime();
    if (fadeIn > 0.0f) fade_ = math::Counter(fadeIn);

    ui::UIManager& manager = ui::UIManager::Instance();
    if (rootPanel_ != nullptr) {
        rootPanel_->SetVisible(true);
        manager.MovePanelToTop(rootPanel_);
    }
    manager.SetEnabled(true);
    ui::SpriteSet::Instance().SetLazy(!PreloadsSpriteImages());
    // Switched on before a worker can start, because loading there uses the logger while the main
    // thread goes on using it too.
    SetDevicesThreadSafe(true);

    const bool extra = UsesExtraSprites();
    // The main list comes first, then the compiled files at the top of the data folder, then the
    // further lists; the records are loaded in that order.
    LoadAssetList(assets_, kLoadingSpriteList, &LoadingState::AcceptsAssetFilter, this, extra);

    // Compiled sprite files at the top of the data folder, as they are.
    std::vector<std::string> compiled;
    vfs::VFS::GetInstance().FindFiles(compiled, std::string(), "luac", true);
    const uint32_t spritesHash = num::HashName("SPRITES", true);
    for (const std::string& path : compiled) {
        // Both names are hashed with the same flag, and the hashes are compared in place of the
        // strings. Matches are added directly, without asking AcceptsAsset.
        if (num::HashName(util::GetBaseName(path), true) == spritesHash) {
            assets_.push_back({path, AssetRecord::KIND_SPRITES});
        }
    }

    for (const std::string& file : FurtherAssetLists()) {
        LoadAssetList(assets_, file, &LoadingState::AcceptsAssetFilter, this, extra);
    }
    // An empty list is no error: the phase simply ends at its first update.
    if (assets_.empty()) LOG_MSG(MSG_WARNING) << "No sprite files to load from infos/spritelist.lua!!";
}

bool LoadingState::UpdateAssetLoading(float dt)
{
    if (GetFadeInTime() > 0.0f) fade_.Tick(dt);

    // A clear flag means that the asset is loaded. The acquire pairs with the worker's release, so
    // what it wrote is visible here. The thread itself is still waited for before its object is
    // deleted.
    if (loaderThread_ != nullptr) {
        // Look again next frame; the frames go on meanwhile.
        if (loaderBusy_.load(std::memory_order_acquire)) return false;
        util::TervalonThread::Wait(loaderThread_.get());
        loaderThread_->Stop();
        loaderThread_.reset();
    }

    // The index moves only when no worker is running, since the worker uses it to find its record.
    // With three records loaded on the main thread, three updates load 0, 1 and 2, and the fourth
    // finds 3 >= 3 and ends the phase.
    ++assetIndex_;
    if (assetIndex_ >= static_cast<int32_t>(assets_.size())) {
        SetDevicesThreadSafe(false);
        return true;
    }

    const AssetRecord& record = assets_[static_cast<size_t>(assetIndex_)];
    if (UsesLoaderThread() && LoadsOffMainThread(record.kind)) {
        // Marked busy before the start, so the next frame never takes a worker that has not
        // begun yet for one that has finished.
        loaderBusy_.store(true, std::memory_order_release);
        loaderThread_ = std::make_unique<util::TervalonThread>();
        loaderThread_->Begin(&LoadingState::LoaderThreadMain, this);
        // When the thread cannot start, the asset is not lost: control falls through and loads it
        // on this thread.
        if (loaderThread_->GetState() != util::TervalonThread::STATE_FAILED) return false;
        loaderThread_.reset();
        loaderBusy_.store(false, std::memory_order_release);
    }
    LoadAsset(&record);
    return false;
}

void LoadingState::SetupDone()
{
    if (tracking_) {
        util::LoadProgress::GetInstance().SetTracking(false);
        tracking_ = false;
    }
    // The bar is filled whatever was counted, as the total was only an estimate.
    if (progressBar_ != nullptr) progressBar_->SetProgress(1.0f, false);
    LOG_MSG(MSG_COMMENT) << "Loading complete, loading units: " << unitsDone_ << " / " << unitsTotal_;
    // The save must come before the next line, which overwrites the real count. With 480 units
    // done of 500, the file gets 480, and only then does unitsDone_ become 500.
    SaveUnits();
    unitsDone_ = unitsTotal_;
}

void LoadingState::OnLoadingFinished()
{
    // Pending settings are applied before the last unit is reported, so a frame drawn by that
    // report already follows them.
    if (GameApp* application = GameApp::GetInstance()) application->ApplyPendingSettings();
    OnLoadUnit(this);
}

void LoadingState::ShutdownLoading()
{
    if (routesLoadProgress_) {
        util::LoadProgress& progress = util::LoadProgress::GetInstance();
        // If another object has taken the callback since, its routing stays untouched.
        if (progress.GetUserData() == this) progress.SetCallback(previousProgress_, previousProgressUser_);
        routesLoadProgress_ = false;
    }
    // Zero stands for "no open script budget", so a second shutdown does not end it twice.
    if (scriptLoad_ != 0) script::ScriptHelper::EndLoad(scriptLoad_);
    scriptLoad_ = 0;
    if (tracking_) {
        util::LoadProgress::GetInstance().SetTracking(false);
        tracking_ = false;
    }
    bootSplash_.reset();
    // Waits for the asset in progress. This has to come before the devices leave their thread-safe
    // mode, which the worker may still need.
    if (loaderThread_ != nullptr) FinishLoaderThread();
    // Leaving during the asset phase gives the devices their plain mode back.
    if (devicesThreadSafe_) SetDevicesThreadSafe(false);
}

// ---- Assets --------------------------------------------------------------------------------------

void LoadingState::LoadAssetList(std::vector<AssetRecord>& list, const std::string& fileName,
                                 LoadingAssetFilter filter, void* filterArgument, bool extra)
{
    // The result is not needed here: a list that cannot run has been logged and has added nothing,
    // and loading goes on with the other lists.
    LoadAssetListFile(list, fileName, filter, filterArgument, extra);
}

void LoadingState::LoadAsset(const AssetRecord* record)
{
    if (!LOG_CHECK(record != nullptr)) return;
    const std::string& name = record->name;
    switch (record->kind) {
    case AssetRecord::KIND_SPRITES: ui::SpriteSet::Instance().AddSet(name, true); break;
    case AssetRecord::KIND_SKINS: ui::UISkin::Instance().Load(name); break;
    case AssetRecord::KIND_BIPEDS:
        // Their first use loads the packs.
        bones::BipedAnimationSet::Instance();
        bones::VAnimCache::Instance();
        break;
    case AssetRecord::KIND_SPRITE_BIN: ui::SpriteSet::Instance().LoadCache(name); break;
    case AssetRecord::KIND_SCRIPTS: PreCacheLua(name); break;
    case AssetRecord::KIND_PARTICLES: break;
    case AssetRecord::KIND_MASKS:
        // "_all" is matched in any case. Another name loads that one cache, and an empty name
        // loads nothing.
        if (LoadingStateNameIs(name, kAssetMasksAll)) {
            AlphaMaskCache::GetInstance().LoadAll();
        } else if (!name.empty()) {
            AlphaMaskCache::GetInstance().LoadCache(name, std::string());
        }
        break;
    case AssetRecord::KIND_SOFTBODY_CACHE:
        // The "_default" word is replaced by the cache's own default file; other names are passed
        // on as file names.
        vfx::SFXSoftbodyCache::Instance().Load(LoadingStateNameIs(name, kAssetSoftbodyDefault)
                                                   ? std::string(vfx::SFXSoftbodyCache::kDefaultCacheFile)
                                                   : name);
        break;
    default: break;
    }
    // Every record counts one unit here, even a kind that loads nothing, on top of the units its
    // loader reports. On the loader thread this call runs on the worker.
    ui::UIManager::Instance().CallLoadingCallback();
}

void LoadingState::PreCacheLua(const std::string& entry)
{
    std::string folder;
    std::string extension;
    // A bad entry has already been logged and is passed over; its record still counts its one unit
    // in LoadAsset.
    if (!ParseScriptsEntry(entry, folder, extension)) return;
    script::StateCache& cache = script::StateCache::GetInstance();
    // Enabled before the folder is read, and left enabled for the scripts that run later.
    cache.SetEnabled(true);
    // Every script counts one unit.
    cache.LoadFolder(folder, extension, [] { ui::UIManager::Instance().CallLoadingCallback(); });
}

bool LoadingState::LoadsOffMainThread(int32_t kind)
{
    // The kinds a worker may load. The others stay on the main thread even when a loader thread is
    // in use, so one list can alternate between the two.
    return kind == AssetRecord::KIND_BIPEDS || kind == AssetRecord::KIND_PARTICLES ||
           kind == AssetRecord::KIND_SOFTBODY_CACHE;
}

int LoadingState::LoaderThreadMain(util::TervalonThread* thread)
{
    auto* state = static_cast<LoadingState*>(thread->GetArgument());
    if (state == nullptr) return 0;
    state->loaderBusy_.store(true, std::memory_order_release);
    // Reading the list and the index without a lock relies on the main thread, which changes
    // neither while the flag is set.
    state->LoadAsset(&state->assets_[static_cast<size_t>(state->assetIndex_)]);
    // This has to be the worker's last access to the state. From here on the main thread may move
    // the index and delete the thread object.
    state->loaderBusy_.store(false, std::memory_order_release);
    return 0;
}

void LoadingState::FinishLoaderThread()
{
    // The asset in progress is loaded to its end: nothing is killed.
    while (loaderBusy_.load(std::memory_order_acquire)) util::SleepMs(1);
    // The flag only tells that the load is over; the thread function may still be returning, so
    // the thread is waited for as well. The caller must have checked that there is a thread, and
    // it blocks for as long as the asset takes.
    util::TervalonThread::Wait(loaderThread_.get());
    loaderThread_->Stop();
    loaderThread_.reset();
}

void LoadingState::SetDevicesThreadSafe(bool on)
{
    util::Logger::GetInstance().SetThreadSafe(on);
    input::Mouse::GetInstance().SetThreadSafe(on);
    input::Keyboard::GetInstance().SetThreadSafe(on);
    // Remembered so that ShutdownLoading can tell whether the asset phase was left before its end.
    devicesThreadSafe_ = on;
}

bool LoadingState::AcceptsAssetFilter(const std::string& name, int32_t kind, void* state)
{
    // Bridges the plain function pointer to the object's AcceptsAsset; without an object
    // everything is kept.
    return state == nullptr || static_cast<LoadingState*>(state)->AcceptsAsset(name, kind);
}

std::vector<std::string>& LoadingState::FurtherAssetLists()
{
    // One list for all loading screens, handed out by reference so that callers can add to it.
    // Files added after SetupSprites has read it have no effect on that run.
    static std::vector<std::string> lists;
    return lists;
}

// ---- Progress ------------------------------------------------------------------------------------

void LoadingState::OnLoadUnit(void* object)
{
    auto* state = static_cast<LoadingState*>(object);
    if (state == nullptr) return;
    // The unit counts even when no frame is drawn below: 50 units of 200 put the bar at 0.25.
    ++state->unitsDone_;
    if (state->progressBar_ != nullptr) {
        state->progressBar_->SetProgress(
            static_cast<float>(state->unitsDone_) / static_cast<float>(std::max(state->unitsTotal_, 1)), false);
    }
    if (state->GetPanels().empty() || !state->CanRenderProgress()) return;

    // At most one frame per 0.1 s of real time, however often loaders report.
    const float now = util::Timer::GetTime();
    // The very first report only starts the clock; with 0 s elapsed it draws nothing.
    if (g_loadingProgressDrawTime < 0.0f) g_loadingProgressDrawTime = now;
    const float elapsed = now - g_loadingProgressDrawTime;
    if (elapsed < kProgressDrawInterval) return;
    // Stamped before the drawing, so a report raised during it finds almost no time elapsed and
    // returns instead of drawing again.
    g_loadingProgressDrawTime = now;
    // A long load holds up the main loop, so video, wheel and panel are moved on here by the time
    // since the last such frame. Render is called but not Update, so a phase can never change in
    // the middle of a load.
    TheoraStream::UpdateVideoManager(elapsed);
    state->UpdateWheel();
    if (state->rootPanel_ != nullptr) state->rootPanel_->Update(elapsed);
    state->Render();
}

bool LoadingState::OnLoadProgress(void* state)
{
    // A data table's report counts exactly like a loader's unit.
    OnLoadUnit(state);
    return true;
}

void LoadingState::UpdateWheel()
{
    if (wheel_ == nullptr) return;
    const float now = util::Timer::GetTime();
    if (g_loadingWheelTime < 0.0f) g_loadingWheelTime = now;
    // Update and OnLoadUnit both come through here. Measuring from one shared clock keeps the
    // wheel at the same speed however often it is called.
    const float elapsed = now - g_loadingWheelTime;
    // With no time passed, the old stamp stays and the wheel does not move.
    if (elapsed <= 0.0f) return;
    g_loadingWheelTime = now;
    RotateWheel(elapsed);
}

void LoadingState::RotateWheel(float elapsed)
{
    if (wheel_ == nullptr) return;
    // At 350 degrees, a speed of 90 and 0.5 s give 350 + 45 = 395, which wraps to 35.
    float rotation = wheel_->GetRotation() + GetWheelSpeed() * elapsed;
    math::WrapAngle360(rotation);
    wheel_->SetRotation(rotation);
}

void LoadingState::ResetClocksForTests()
{
    g_loadingWheelTime = -1.0f;
    g_loadingProgressDrawTime = -1.0f;
}

// ---- Drawing -------------------------------------------------------------------------------------

void LoadingState::RenderBootSplash()
{
    if (bootSplash_ != nullptr) bootSplash_->Render();
}

void LoadingState::RenderLoadingUI()
{
    ui::UIManager::Instance().Render(math::Vec2(0.0f, 0.0f), 1.0f);
}

void LoadingState::DrawLoadingUIForSplash(void* state)
{
    if (state != nullptr) static_cast<LoadingState*>(state)->RenderLoadingUI();
}

// ---- Remembered unit count -----------------------------------------------------------------------

std::string LoadingState::GetUnitsFilePath()
{
    GameApp* application = GameApp::GetInstance();
    // An empty path means "nowhere to keep the count"; ReadUnitsFile and WriteUnitsFile both take
    // it as nothing to do.
    if (application == nullptr || application->GetGameRMS() == nullptr) return std::string();
    const std::string& folder = application->GetGameRMS()->GetSaveFolder();
    if (folder.empty()) return std::string();
    // The separator is added only when the folder does not end in one: "save" and "save/" lead to
    // the same file.
    return folder + ((folder.back() == '/' || folder.back() == '\\') ? "" : "/") + kLoadingUnitsFile;
}

int32_t LoadingState::ReadUnitsFile(const std::string& path)
{
    if (path.empty()) return -1;
    vfs::FileData data;
    // Whatever goes wrong, from a missing file to a missing table, gives -1, which CountUnits
    // takes as "not known".
    if (!vfs::VFS::GetInstance().LoadDiskFile(path, data) || data.size == 0) return -1;
    // Save data runs as data only, under the data layer's budgets; damage leaves the default.
    script::ScopedState state;
    if (state.Get() == nullptr || !script::ScriptHelper::DoBlock(state.Get(), data)) return -1;
    const script::LuaObject table = script::ScriptHelper::GetGlobal(state.Get(), kLoadingUnitsTable);
    if (!table.IsTable()) return -1;
    const int32_t units = script::ScriptHelper::GetTableInt(table, kLoadingUnitsKey, -1);
    // Zero and negative counts are refused too, as they would be no use as the bar's total.
    return units > 0 ? units : -1;
}

bool LoadingState::WriteUnitsFile(const std::string& path, int32_t units)
{
    if (path.empty()) return false;
    script::WriteLua writer;
    if (!writer.Open(path)) return false;
    // Table and key must stay the ones ReadUnitsFile looks up, or the count is lost at the next
    // start.
    writer.BeginTable(kLoadingUnitsTable);
    writer.WriteInt(kLoadingUnitsKey, units);
    writer.EndTable(false);
    return writer.Close();
}

int32_t LoadingState::CountUnits()
{
    int32_t units = GetDefaultUnitCount();
    if (RemembersUnitCount()) {
        // With a default of 500, a remembered 640 gives 640; a file holding 0 comes back as -1 and
        // leaves 500.
        const int32_t remembered = ReadUnitsFile(GetUnitsFilePath());
        if (remembered > 0) units = remembered;
    }
    return units;
}

void LoadingState::SaveUnits()
{
    // A run that counted nothing leaves the earlier file alone. The write's result is not looked
    // at, because a failure only makes the next bar less exact.
    if (!RemembersUnitCount() || unitsDone_ <= 0) return;
    WriteUnitsFile(GetUnitsFilePath(), unitsDone_);
}

} // namespace gameflow
