// The loading screen: plays the boot splash, then preloads every asset its asset lists name,
// one per frame, while "ui/loading.ui" shows a progress bar, a turning wheel and a disclaimer.
// A game's own loading screen derives from it, overrides the fixed choices (virtual queries)
// and leaves for its menu from OnLoadingFinished.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "gameflow/boot_loader.h"
#include "gameflow/loading_assets.h"
#include "gameflow/ui_state.h"

namespace camera {
class FbCamera;
}

namespace ui {
class UIProgress;
class UIWidget;
}

namespace util {
class TervalonThread;
}

namespace gameflow {

// Names the loading screen binds in its data.
inline constexpr const char* kLoadingPanelFile = "ui/loading.ui";
inline constexpr const char* kLoadingProgressWidget = "LoadingProgress";
inline constexpr const char* kLoadingDisclaimerWidget = "Disclaimer_txt";
inline constexpr const char* kLoadingWheelWidget = "LoadingWheel";
inline constexpr const char* kLoadingSpriteList = "infos/spritelist.lua";
inline constexpr const char* kLoadingDistroSprites = "distro/sprites.lua";
// In the save folder; only used when RemembersUnitCount answers true.
inline constexpr const char* kLoadingUnitsFile = "loading.lua";
inline constexpr const char* kLoadingUnitsTable = "Loading";
inline constexpr const char* kLoadingUnitsKey = "Units";

class LoadingState : public UIState {
public:
    using AssetRecord = LoadingAssetRecord;

    // Phases: 0 not started, 1 boot splash, 2 asset loading, 3 and 4 hooks, 5 finishing, 6 done.
    enum Phase : int32_t {
        PHASE_NONE = 0,
        PHASE_BOOT_SPLASH = 1,
        PHASE_ASSETS = 2,
        PHASE_3 = 3,
        PHASE_4 = 4,
        PHASE_FINISHING = 5,
        PHASE_DONE = 6,
    };

    static constexpr int32_t kDefaultUnitCount = 1000;
    static constexpr float kWheelSpeed = 180.0f;
    // Real seconds between two frames drawn from the progress callback.
    static constexpr float kProgressDrawInterval = 0.1f;

    explicit LoadingState(camera::FbCamera* camera);
    ~LoadingState() override;

    // ---- Overrides of the UI state ----
    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    bool Render() override;
    void Setup() override {}
    bool AllowsSettings() override { return false; }
    bool RenderBelowUI() override;
    bool RenderAboveUI() override;

    // ---- Fixed choices and steps, in slot order ----
    virtual bool AllowsSplashSkip() { return true; }
    virtual bool DropsSplashWithoutDevice() { return true; }
    virtual bool PreloadsSpriteImages() { return true; }
    // Not called by this screen.
    virtual bool ReservedLoadingQuery() { return false; }
    virtual int32_t GetDefaultUnitCount() { return kDefaultUnitCount; }
    virtual float GetFadeInTime() { return -1.0f; }
    virtual bool UsesExtraSprites();
    virtual bool ShowsDisclaimer() { return true; }
    virtual bool RemembersUnitCount() { return false; }
    virtual bool CanRenderProgress();
    virtual bool TracksLoadProgress() { return true; }
    virtual bool NotifiesEveryTableRow() { return false; }
    virtual bool ShowsUIDuringSplash() { return false; }
    virtual bool UsesLoaderThread() { return true; }
    virtual float GetWheelSpeed() { return kWheelSpeed; }
    virtual void ShutdownLoading();
    virtual void NextPhase();
    virtual void InitUI();
    virtual void OnLoadingFinished();
    virtual bool UpdateBootSplash(float dt);
    virtual bool UpdateAssetLoading(float dt);
    virtual bool UpdatePhase3(float /*dt*/) { return true; }
    virtual bool UpdatePhase4(float /*dt*/) { return true; }
    virtual void UpdateWheel();
    virtual void RotateWheel(float elapsed);
    virtual void RenderBootSplash();
    virtual void RenderLoadingUI();
    virtual void RenderPhase2BelowUI() {}
    virtual void RenderPhase4BelowUI() {}
    virtual void EnterBootSplash();
    virtual void SetupSprites();
    virtual void EnterPhase3() {}
    virtual void EnterPhase4() {}
    virtual void SetupDone();
    virtual bool UsesBootSplash() { return true; }
    virtual bool UpdatesWithoutFocus() { return true; }
    virtual bool AcceptsAsset(const std::string& /*name*/, int32_t /*kind*/) { return true; }

    // ---- Operations ----
    // Appends the records of one asset-list file (see loading_assets.h).
    static void LoadAssetList(std::vector<AssetRecord>& list, const std::string& fileName, LoadingAssetFilter filter,
                              void* filterArgument, bool extra);
    // Loads one asset by kind, then calls the UI manager's loading callback when one is set.
    void LoadAsset(const AssetRecord* record);
    // Loads a folder of scripts ("Scripts" entry) into the script-state cache.
    static void PreCacheLua(const std::string& entry);
    // The entry operation of the current phase.
    void EnterPhase();
    // The progress callback (argument: the state).
    static void OnLoadUnit(void* state);
    // The same for the data layer's notifications, which this screen takes over from the
    // application's own loading step while it runs its loads on the main thread.
    static bool OnLoadProgress(void* state);
    int32_t CountUnits();
    void SaveUnits();

    // Further asset-list files read after "infos/spritelist.lua", in order (the more-games
    // pack adds its own).
    static std::vector<std::string>& FurtherAssetLists();
    // Tests: the process-wide wheel and redraw times start over.
    static void ResetClocksForTests();

    // ---- State ----
    int32_t GetPhase() const { return phase_; }
    const std::vector<AssetRecord>& GetAssetList() const { return assets_; }
    int32_t GetAssetIndex() const { return assetIndex_; }
    ui::UIWidget* GetRootPanel() const { return rootPanel_; }
    ui::UIWidget* GetDisclaimer() const { return disclaimer_; }
    ui::UIWidget* GetWheel() const { return wheel_; }
    ui::UIProgress* GetProgressBar() const { return progressBar_; }
    const math::Counter& GetFade() const { return fade_; }
    int32_t GetUnitsDone() const { return unitsDone_; }
    int32_t GetUnitsTotal() const { return unitsTotal_; }
    BootLoader* GetBootSplash() const { return bootSplash_.get(); }
    bool HasLoaderThread() const { return loaderThread_ != nullptr; }
    bool IsLoaderBusy() const { return loaderBusy_.load(std::memory_order_acquire); }
    bool IsTracking() const { return tracking_; }

protected:
    // The filter the state passes to LoadAssetList: its own AcceptsAsset.
    static bool AcceptsAssetFilter(const std::string& name, int32_t kind, void* state);
    // Body of the loader thread.
    static int LoaderThreadMain(util::TervalonThread* thread);
    // Splash draw callback: the loading UI under the page.
    static void DrawLoadingUIForSplash(void* state);
    // Waits for the running loader (its asset loaded), then joins and deletes it.
    void FinishLoaderThread();
    // The logger, the mouse and the keyboard guard their state while assets load.
    void SetDevicesThreadSafe(bool on);
    // Whether a kind may load on the loader thread. Sprite sets, skins, sprite caches, hit
    // masks and script states fill GL objects or structures the frames read, so they load on
    // the main thread; the worker takes the animation packs, particles and soft-body caches.
    static bool LoadsOffMainThread(int32_t kind);
    // The remembered count of a units file (save data, run sandboxed; a damaged file is
    // ignored): above 0, or -1.
    static int32_t ReadUnitsFile(const std::string& path);
    static bool WriteUnitsFile(const std::string& path, int32_t units);
    // The units file in the save folder; empty while there is no save store.
    static std::string GetUnitsFilePath();

    int32_t phase_ = PHASE_NONE;
    std::vector<AssetRecord> assets_;
    int32_t assetIndex_ = -1;
    ui::UIWidget* rootPanel_ = nullptr;
    ui::UIWidget* disclaimer_ = nullptr;
    ui::UIWidget* wheel_ = nullptr;
    ui::UIProgress* progressBar_ = nullptr;
    math::Counter fade_{0.0f};
    int32_t unitsDone_ = 0;
    // The script time budget this screen began (0 when none).
    uint64_t scriptLoad_ = 0;
    int32_t unitsTotal_ = 1;
    std::unique_ptr<BootLoader> bootSplash_;
    std::unique_ptr<util::TervalonThread> loaderThread_;
    std::atomic<bool> loaderBusy_{false};
    bool tracking_ = false;
    // The data layer's callback before this screen took it over (restored when it ends).
    bool routesLoadProgress_ = false;
    bool (*previousProgress_)(void*) = nullptr;
    void* previousProgressUser_ = nullptr;
    // The devices are in thread-safe mode (from the start of phase 2 until it ends).
    bool devicesThreadSafe_ = false;
};

} // namespace gameflow
