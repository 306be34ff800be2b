// The level's life: construction as the current level, clearing, taking on a stage, star goals
// and stage logic, the mode sequence, restart, pause and suspend.
#include <algorithm>
#include <iterator>
#include <utility>

#include "app/game_application.h"
#include "gameflow/screens/achievements.h"
#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/state_holder.h"
#include "core/string_utils.h"
#include "gameflow/game_flow_manager.h"
#include "hst/world/hst_action_list.h"
#include "hst/world/hst_actor.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_cutscene_exclusive_mode.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/level/hst_end_level_mode.h"
#include "hst/level/hst_event_manager.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_level_mode.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_minigame_ui.h"
#include "hst/world/hst_obj.h"
#include "hst/world/hst_path.h"
#include "hst/level/hst_play_mode.h"
#include "hst/level/hst_prop_menu_mode.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/world/hst_sequence_helper.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/level/hst_upgrade_mode.h"
#include "scene/background/bg_scene.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_manager.h"

namespace hst {

namespace {

HSTLevel* g_currentLevel = nullptr;
constexpr int32_t kLifeBGSceneEditorKey = 114;  // F3

constexpr uint32_t kLifeChallenge = num::HashName("challenge");
constexpr uint32_t kLifeInitialHearts = num::HashName("set_initial_hearts");
constexpr int32_t kLifeMaxHearts = 5;
constexpr float kLifeHeartPatience = 0.2f;
constexpr float kLifeHeartMargin = 0.001f;
constexpr const char* kLifeTransition = "fade";

// Difficulty 0, 1 or 2 picks three of the five star scores from S1, S2 or S3 on.
void LifeStarGoals(const HSTStageInfo& stage, int32_t difficulty, bool challenge, int32_t (&goals)[3])
{
    const int32_t scores[5] = {stage.Score1Star, stage.Score2Star, stage.Score3Star, stage.Score4Star,
                               stage.Score5Star};
    const int32_t first = difficulty >= 0 && difficulty <= 2 ? difficulty : 1;
    for (int32_t i = 0; i < 3; ++i) goals[i] = scores[first + i];
    if (challenge) goals[1] = goals[2] = goals[0];
}

// The profile's difficulty; without a profile, or outside 0 .. 2, normal.
int32_t LifeProfileDifficulty()
{
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    if (!profile) return 1;
    const int32_t difficulty = profile->GetDifficulty();
    if (difficulty < 0 || difficulty > HSTProfile::kMaxDifficulty) {
        LOG_MSG(MSG_BADDATA) << "Profile difficulty " << difficulty << " is outside 0 .. "
                             << HSTProfile::kMaxDifficulty << "; normal is played";
        return 1;
    }
    return difficulty;
}

gameflow::Achievements* LifeAchievements()
{
    GameApp* application = GameApp::GetInstance();
    return application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
}

} // namespace

HSTLevel* HSTLevel::GetCurrent() { return g_currentLevel; }

HSTLevel::HSTLevel()
{
    baseProps_.SetOwning(false);
    CreateTiles(kGridWidth, kGridHeight);
    SetUpTipArrow();
    bgScene_ = background::BGScene::Create();
    // F2 belongs to the game's own developer keys.
    bgScene_->SetEditorKey(kLifeBGSceneEditorKey);
    g_currentLevel = this;
    destroying_ = false;
}

HSTLevel::~HSTLevel()
{
    if (g_currentLevel == this) g_currentLevel = nullptr;
    // The editor's brushes point at the level's objects: it goes while they are there.
    if (editor_) {
        editor_->OnClose();
        editor_.reset();
    }
    DropModes();

    tipPopup_.reset();
    destroying_ = true;
    ClearImpl(true);
    gameUI_.reset();
    baseProps_.DeleteObjects();
}

bool HSTLevel::ClearImpl(bool final)
{
    final = final || destroying_;
    sceneColor_ = 0;
    lastClockPercent_ = 0.0f;
    focus_ = nullptr;
    // Helpers point at objects and modes at the level: both go before anything they point at.
    helpers_.clear();
    DropModes();
    clickWatches_.clear();
    syncPoints_.clear();
    hovered_ = clickTarget_ = tipArrowTarget_ = nullptr;
    dragged_ = nullptr;
    tipArrowShown_ = false;
    if (bgScene_) bgScene_->Clear();
    editorTiles_.clear();
    // Objects go before the grid they stand on: actors leave their tiles and paths as they go.
    // The cutscene manager drives actors, so it goes first.
    cutsceneManager_.reset();
    if (!final && !IsEditing()) cutsceneManager_.reset(HSTConfig::Instance().CreateCutsceneManager());
    // Hidden objects never stand in the objects list, so nothing is deleted twice.
    hiddenObjects_.DeleteObjects();
    objects_.DeleteObjects();
    highlight_ = nullptr;
    ClearWaypoints();
    if (final) {
        graph_.reset();
        tiles_.clear();
        width_ = height_ = 0;
    } else {
        CreateTiles(kGridWidth, kGridHeight);
    }
    background_.Release();
    backgroundName_.clear();
    controller_.reset();
    if (!final) {
        controller_.reset(HSTConfig::Instance().CreateController(this));
        LOG_MSG(MSG_COMMENT) << "Recreate controller";
    }
    eventManager_.reset();
    if (!final && !IsEditing()) {
        eventManager_.reset(HSTConfig::Instance().CreateEventManager(this));
        LOG_MSG(MSG_COMMENT) << "Recreate event manager";
    }
    gameUI_.reset();
    if (!final && !IsEditing()) {
        gameUI_.reset(HSTConfig::Instance().CreateGameUI(this));
        LOG_MSG(MSG_COMMENT) << "Recreate UI";
    }
    const GameApp* application = GameApp::GetInstance();
    if (!final && !(application && application->IsShuttingDown())) vfx::VFXSystem::Instance().Reset();
    // A temporary level's set-aside contents go with it.
    temporaryActive_ = false;
    savedObjects_.SetOwning(true);
    savedObjects_.DeleteObjects();
    savedTiles_.clear();
    savedGraph_.reset();
    savedBGScene_.reset();
    tipPopup_.reset();
    if (!final) ResumeObjects();
    return true;
}

void HSTLevel::ReportProgress(float progress) const
{
    if (progressCallback_) progressCallback_(progress);
}

bool HSTLevel::SetStage(const std::string& name)
{
    // The data scripts of one level load share one time budget, however many files it runs.
    const script::ScopedLoad load("the level " + name);
    const bool editing = IsEditing();
    if (!editing) {
        loading_ = true;
        if (HSTMinigameUI* panel = gameUI_ ? gameUI_->GetMinigameUI() : nullptr) panel->Hide();
    }
    focus_ = nullptr;
    DropCurrentMode();
    regionMusicTheme_.clear();
    temporaryBGSceneName_.clear();
    stageName_ = name;
    stage_ = HSTStageData::Instance().Find(num::HashedName(name));
    startPending_ = false;
    if (!stage_) {
        LOG_MSG(MSG_BADDATA) << "Unable to load stage : " << name;
        loading_ = false;
        return false;
    }
    if (!editing) {
        ReportProgress(0.0f);
        Clear();
        ReportProgress(0.1f);
        if (HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile()) profile->SetCurrentStage(name);
        // Flags are the stage's own: what the profile kept of them, nothing of the stage before.
        LoadLevelFlags();
        BuildModes();
        ReportProgress(0.15f);
    }
    loadedFromFile_ = false;
    bool loaded = Load(stage_->LevelFile, stage_->WaypointsFile, true, false, std::string());
    // An empty level file (or one whose HST is no table) reads without error but holds no
    // level: an empty salon with its clock running is no day to play.
    if (loaded && !editing && !loadedFromFile_) {
        LOG_MSG(MSG_BADDATA) << "Level file " << stage_->LevelFile << " holds no HST table";
        loaded = false;
    }
    if (loaded) {
        // Groups come in at the stage's exits.
        ClearSpawnTiles();
        for (const auto& exit : GetWaypointList(HSTWP::kExits)) AddSpawnTile(exit->GetTileX(), exit->GetTileY());
    }
    if (!loaded) {
        LOG_MSG(MSG_BADDATA) << "Unable to load level file  : " << name;
        loading_ = false;
        return false;
    }
    if (editing) return true;
    // The HUD's star bar reads the goals the stage's load has just worked out.
    if (gameUI_) gameUI_->UpdateProgress();
    if (cutsceneManager_) cutsceneManager_->LoadTriggers(this);
    ReportProgress(0.92f);
    if (eventManager_) eventManager_->Init(stage_->Event);
    ReportProgress(0.95f);
    if (currentMode_) currentMode_->Enter();
    ReportProgress(1.0f);
    loading_ = false;
    if (gameUI_) gameUI_->Tick(0.0f);
    Tick(0.0f);
    Render(cameraOffset_, zoom_);
    if (!tipPopup_) tipPopup_.reset(HSTConfig::Instance().CreateTutorialTipPopup(this));
    // A stage without an index is on no map: no region to ask for.
    const HSTMapRegionInfo* region = stage_->Index > 0 ? HSTMap::GetRegionForStage(stage_->Index) : nullptr;
    if (region) {
        regionMusicTheme_ = region->IngameMusicTheme;
    }
    // Awards wait for the map screen, which lets them go again.
    if (gameflow::Achievements* achievements = LifeAchievements()) achievements->SetPopupHold(true);
    return true;
}

void HSTLevel::ResetLevel(bool reloadData)
{
    if (reloadData) {
        script::DataTableRegistry::GetInstance().ReloadAll();
        RequestRestart();
        return;
    }
    stage_ = stageName_.empty() ? stage_ : HSTStageData::Instance().Find(num::HashedName(stageName_));
    LoadLevelFlags();
    ApplyStageLogic();
    difficulty_ = LifeProfileDifficulty();
    if (stage_) LifeStarGoals(*stage_, difficulty_, challenge_, starGoals_);
    // The day is won at its first star: each difficulty's goal is that difficulty's first star
    // score. Unset, every goal was 0 and a day ending with no star still counted as won.
    for (int32_t d = 0; d <= HSTProfile::kMaxDifficulty; ++d) {
        int32_t goals[3] = {0, 0, 0};
        if (stage_) LifeStarGoals(*stage_, d, challenge_, goals);
        SetGoal(d, goals[0]);
    }
    if (controller_) {
        // The controller's reset for a new stage: clock, spawns and the table groups.
        controller_->StartLevel(*this);
        controller_->BuildTableGroups(*this);
    }
    if (gameUI_) gameUI_->UpdateProgress();
    objects_.RemoveFlaggedObjects();
    ApplyStageLogic();
    for (int32_t x = 0; x < width_; ++x) {
        for (int32_t y = 0; y < height_; ++y) GetTile(x, y)->RefreshType();
    }
    for (size_t i = 0; i < hiddenObjects_.Size(); ++i) hiddenObjects_.At(i)->Reinit();
    for (size_t i = 0; i < objects_.Size(); ++i) objects_.At(i)->Reinit();
    const GameApp* application = GameApp::GetInstance();
    if (!(application && application->IsShuttingDown())) vfx::VFXSystem::Instance().Reset();
}

void HSTLevel::PrepareLevelObjects()
{
    modesFinished_ = false;
    ResetLevel(false);
    // The prop-menu slots: saved choices stand, open slots show their gift box.
    if (!IsEditing()) {
        if (controller_) controller_->LoadPropMenuChoices();
        ApplyOwnedUpgrades(stage_ ? stage_->Index : 0, true);
        HidePropsHiddenInCutscenes();
        CreateTileLogics();
    }
    if (graph_) graph_->ResetPaths();
    helpers_.clear();
}

bool HSTLevel::IsSequenceMode(const HSTLevelMode* mode) const
{
    return std::any_of(modes_.begin(), modes_.end(), [mode](const auto& own) { return own.get() == mode; });
}

void HSTLevel::DropCurrentMode()
{
    // A mode that stands in for one of the sequence (help) is not in the list but the level's.
    if (!IsSequenceMode(currentMode_)) delete currentMode_;
    currentMode_ = nullptr;
}

void HSTLevel::DropModes()
{
    DropCurrentMode();
    modes_.clear();
}

void HSTLevel::BuildModes()
{
    DropModes();
    modes_.push_back(std::make_unique<HSTCutsceneExclusiveMode>(this, "LevelStart", false));
    modes_.push_back(std::make_unique<HSTUpgradeMode>(this));
    modes_.push_back(std::make_unique<HSTCutsceneExclusiveMode>(this, "EndUpgradeMode", false));
    modes_.push_back(std::make_unique<HSTPropMenuMode>(this));
    modes_.push_back(std::make_unique<HSTCutsceneExclusiveMode>(this, "EndPropMenuMode", true));
    modes_.push_back(std::make_unique<HSTPlayMode>(this));
    modes_.push_back(std::make_unique<HSTCutsceneExclusiveMode>(this, "LevelEnd", false));
    modes_.push_back(std::make_unique<HSTEndLevelMode>(this));
    const HSTStageInfo* last = HSTStageData::Instance().GetLastStage();
    if (stage_ && last && stage_->Index == last->Index) {
        modes_.push_back(std::make_unique<HSTCutsceneExclusiveMode>(this, "Epilogue", false));
    }
    currentMode_ = modes_.front().get();
}

void HSTLevel::SetModes(std::vector<std::unique_ptr<HSTLevelMode>> modes)
{
    DropModes();
    modes_ = std::move(modes);
    currentMode_ = modes_.empty() ? nullptr : modes_.front().get();
}

void HSTLevel::NextLevelMode()
{
    if (!currentMode_) return;
    currentMode_->Exit();
    LOG_MSG(MSG_COMMENT) << "end " << currentMode_->GetName();
    if (tipPopup_) tipPopup_->Close();
    modesFinished_ = false;
    if (currentMode_->HasNextMode()) {
        // A mode that stood in for another (help) hands back without entering it again.
        HSTLevelMode* next = currentMode_->GetNextMode();
        const auto own = std::find_if(modes_.begin(), modes_.end(),
                                      [this](const auto& mode) { return mode.get() == currentMode_; });
        if (own != modes_.end()) {
            modes_.erase(own);
        } else {
            delete currentMode_;
        }
        currentMode_ = next;
        return;
    }
    for (size_t i = 0; i + 1 < modes_.size(); ++i) {
        if (modes_[i].get() != currentMode_) continue;
        currentMode_ = modes_[i + 1].get();
        LOG_MSG(MSG_COMMENT) << "start " << currentMode_->GetName();
        currentMode_->Enter();
        return;
    }
    GoToMapWithFade();
    modesFinished_ = true;
}

bool HSTLevel::IsInPlayMode() const
{
    if (modes_.empty()) return playMode_;
    return currentMode_ && currentMode_->GetName() == HSTPlayMode::kName;
}

void HSTLevel::CloseMinigamePanel()
{
    if (HSTMinigameUI* panel = gameUI_ ? gameUI_->GetMinigameUI() : nullptr) panel->Close();
}

void HSTLevel::RequestRestart()
{
    if (eventManager_) eventManager_->Fail(true);
    CloseMinigamePanel();
    restartRequested_ = true;
}

void HSTLevel::DoRestartLevel()
{
    restartRequested_ = false;
    if (!IsEditing()) {
        if (eventManager_) eventManager_->Fail(true);
        // What the player did this time is kept before the stage reads its flags again.
        SaveLevelFlags();
        CloseMinigamePanel();
        LOG_MSG(MSG_COMMENT) << "Restarting level...";
    }
    stage_ = nullptr;
    SetStage(std::string(stageName_));
}

void HSTLevel::ResetActors(bool placeAtWaypoints)
{
    if (!stage_) return;
    const num::IndexedNameList& actors = stage_->Actors;
    const bool walking = objects_.IsWalking();
    objects_.BeginWalk();
    for (size_t i = 0; i < objects_.Size(); ++i) {
        HSTObj* obj = objects_.At(i);
        if (!obj->IsActor()) continue;
        const bool listed = std::any_of(actors.begin(), actors.end(), [obj](const num::IndexedName& entry) {
            return entry.name.GetName() == obj->GetData();
        });
        if (!listed) RemoveObject(obj);
    }
    objects_.FlushPending();
    if (!walking) objects_.RemoveFlaggedObjects();
    for (const num::IndexedName& entry : actors) {
        const HSTWP* wp = FindWaypoint(HSTWP::kBasic, entry.index);
        if (!wp) {
            LOG_MSG(MSG_BADDATA) << "Basic waypoint / actor pair is invalid because waypoint doesn't exist: "
                                 << entry.name.GetName() << "[" << entry.index << "]";
            continue;
        }
        HSTObj* found = FindObjectByName(objects_, entry.name.GetName());
        if (auto* actor = found && found->IsActor() ? dynamic_cast<HSTActor*>(found) : nullptr) {
            actor->SetState("");
            actor->ClearActionQueue();
            actor->SetWalkSpeedFactor(1.0f);
            actor->SetAnimation(actor->GetIdleAnimation(), true, true);
            if (placeAtWaypoints) actor->SetTile(wp->GetTileX(), wp->GetTileY());
            continue;
        }
        HSTObj* made = HSTObj::CreateFromName("ACTOR", this, entry.name.GetName());
        if (!made) continue;
        made->SetTile(wp->GetTileX(), wp->GetTileY());
        AddObject(made);
    }
}

void HSTLevel::PauseObjects()
{
    if (paused_) return;
    paused_ = true;
    if (gameUI_) gameUI_->ShowPauseButton(false);
    for (size_t i = 0; i < objects_.Size(); ++i) objects_.At(i)->Pause();
}

void HSTLevel::ResumeObjects()
{
    if (!paused_) return;
    paused_ = false;
    if (tipPopup_) tipPopup_->Close();
    if (gameUI_) gameUI_->ShowPauseButton(true);
    for (size_t i = 0; i < objects_.Size(); ++i) objects_.At(i)->Resume();
}

void HSTLevel::ApplyStageLogic()
{
    if (!stage_) return;
    std::vector<std::string> items;
    SplitParamList(stage_->Logic, items);
    challenge_ = false;
    // A stage without a parameter must not keep the one of the stage before.
    stageParameter_ = num::NamedValue();
    for (const std::string& item : items) {
        num::NamedValue logic;
        num::ParseNamedValue(item, logic);
        const auto kind = static_cast<uint32_t>(logic.name.GetHash());
        if (kind == kLifeChallenge) {
            challenge_ = true;
        } else if (kind == kLifeInitialHearts) {
            const int32_t hearts = std::clamp(num::ParseIntC(logic.value), 1, kLifeMaxHearts);
            if (controller_) {
                controller_->SetStartingPatience(static_cast<float>(hearts) * kLifeHeartPatience - kLifeHeartMargin);
            }
        } else {
            stageParameter_ = logic;
        }
    }
}

int32_t HSTLevel::GetStarGoal(int32_t n) const
{
    return n >= 1 && n <= static_cast<int32_t>(std::size(starGoals_)) ? starGoals_[n - 1] : 0;
}

bool HSTLevel::HasReachedFirstStarGoal() const
{
    return controller_ && controller_->GetScore() >= starGoals_[0];
}

void HSTLevel::StopSpawning()
{
    if (controller_) controller_->StopSpawning();
}

void HSTLevel::SetTimeScale(float scale)
{
    timeScale_ = std::clamp(scale, 0.0f, 100.0f);
}

void HSTLevel::OnSuspend()
{
    if (CanPlayerInteract()) {
        if (gameUI_) gameUI_->ShowGameMenu();
    } else {
        SetTimeScale(0.0f);
    }
}

void HSTLevel::OnResume()
{
    SetTimeScale(1.0f);
}

void HSTLevel::GoToMapWithFade()
{
    gameflow::GameFlowManager::Instance().GoToState(kLifeTransition, HSTConfig::Instance().GetMapStateName());
}

bool HSTLevel::Clear() { return ClearImpl(false); }

// One progress step of the stage's event.
void HSTLevel::ReloadEventGoals()
{
    if (eventManager_) eventManager_->AddProgress();
}

void HSTLevel::OpenEditor()
{
    editing_ = true;
    cutsceneManager_.reset();
    if (ui::UIManager* manager = ui::UIManager::Existing()) manager->HideAllPanels();
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().StopMusic();
    editor_ = HSTLevelEditorCreator::Instance().Create(*this);
}

void HSTLevel::StartEditing()
{
    if (editor_) return;
    // Editing before the clear: the level comes back without its services, and the level file
    // is read as an editor needs it (every prop, the tiles kept for the prop difference).
    editing_ = true;
    Clear();
    DropCurrentMode();
    if (stage_) Load(stage_->LevelFile, stage_->WaypointsFile, true, false, std::string());
    // Made after the load, so the editor's first snapshot (its undo floor) is the level itself.
    OpenEditor();
    if (!editor_) LOG_MSG(MSG_WARNING) << "No level editor in this build";
}

void HSTLevel::CloseEditor()
{
    if (!editor_) return;
    editor_->OnClose();
    editor_.reset();
    editing_ = false;
    OnEditorClosed();
}

HSTTile* HSTLevel::GetTileAtScreen(const math::Vec2& screenPoint) const
{
    const math::Vec2 local = ScreenToWorld(screenPoint) - origin_;
    const float width = GetTileWidth();
    const float height = GetTileHeight();
    if (width <= 0.0f || height <= 0.0f || local.x < 0.0f || local.y < 0.0f) return nullptr;
    const float column = local.x / width;
    const float row = local.y / height;
    if (column >= static_cast<float>(width_) || row >= static_cast<float>(height_)) return nullptr;
    return GetTile(static_cast<int32_t>(column), static_cast<int32_t>(row));
}

} // namespace hst
