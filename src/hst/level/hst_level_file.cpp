// The level's files: the level file, the waypoints file and the prop difference file, and the
// temporary levels a cutscene shows in place of the level's own contents.
#include <algorithm>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_deco.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_obj.h"
#include "hst/world/hst_path.h"
#include "hst/level/hst_prop.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/data/hst_upgrade_tables.h"
#include "scene/background/bg_scene.h"

namespace hst {

namespace {

constexpr int32_t kFileSlidingDoor = static_cast<int32_t>(num::HashName("sliding_door"));
constexpr int32_t kFileBGSceneEditorKey = 114;  // F3
// Reading the objects moves the progress from 0.25 to 0.85: after the fifth of ten entries it
// stands at 0.25 + 0.6 * 0.5 = 0.55. Load's fixed steps before and after must stay outside that
// range, or the progress would run backwards.
constexpr float kFileObjectsProgressStart = 0.25f;
constexpr float kFileObjectsProgressSpan = 0.6f;
// Temporary levels take the upgrades on offer at this index, not the stage's.
constexpr int32_t kTemporaryUpgradeStage = 60;

// Data names must stay inside the data folder.
bool IsLevelDataPath(const std::string& path, const char* what)
{
    if (vfs::IsDataRelative(path)) return true;
    LOG_MSG(MSG_BADDATA) << "Refused " << what << " outside the data folder: " << path;
    return false;
}

// Hands the pointers over in their list order without copying an object. SetStageTemporary and
// RestoreTemporary depend on this: objects put aside for a cutscene come back as the same
// instances, so pointers to them still hold.
template <class List>
void MoveListContents(List& from, List& to)
{
    for (auto* obj : from.TakeObjects()) to.AddObject(obj);
}

// An editor hands over a resolved path (in the data folder or the save folder's snapshots):
// that very file is read, run in a fresh data-only state, never looked up through the packs.
bool OpenDiskReader(script::ReadLua& reader, const std::string& path)
{
    vfs::FileData data;
    if (!vfs::VFS::GetInstance().LoadDiskFile(path, data)) {
        LOG_MSG(MSG_ERROR) << "Could not read " << path;
        return false;
    }
    lua_State* L = script::ScriptHelper::NewState(false);
    // The file is run as a Lua block, and its tables are what the reader then walks. If that fails
    // the state is destroyed here; if it succeeds the state goes on with the reader.
    if (!L || !script::ScriptHelper::DoBlock(L, data)) {
        LOG_MSG(MSG_ERROR) << "\t Error loading script file " << path;
        script::ScriptHelper::DestroyState(L);
        return false;
    }
    reader.Attach(L, true);
    return true;
}

// Absolute paths only while an editor's read asked for them; everything else is a data name.
bool IsDiskPath(const std::string& path, bool diskPathAllowed)
{
    // The empty test must come before path[0] is looked at. With the flag down, "/a/b.lua" is no
    // disk path, so the loaders put it through IsLevelDataPath like other names.
    return diskPathAllowed && !path.empty() && path[0] == '/';
}

bool OpenLevelReader(script::ReadLua& reader, const std::string& path, bool diskPath)
{
    return diskPath ? OpenDiskReader(reader, path) : reader.Open(path);
}

// Marks the reads of one editor call as allowed to take a resolved path.
class DiskPathScope {
public:
    // The constructor raises the flag and the destructor puts back the value found, so scopes can
    // nest and early returns still restore it. The flag is held by reference and has to outlive
    // the scope.
    explicit DiskPathScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~DiskPathScope() { flag_ = before_; }
    DiskPathScope(const DiskPathScope&) = delete;
    DiskPathScope& operator=(const DiskPathScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

bool OpenFileWriter(script::WriteLua& writer, const std::string& path)
{
    if (writer.Open(path)) return true;
    writer.Close();
    return false;
}

// A file cut short keeps the old one; saying so beats reporting a save that did not happen.
bool CloseFileWriter(script::WriteLua& writer, const char* what, const std::string& path)
{
    // The result of Close is the result of the whole save: the single writes are not checked, and
    // the save methods return what comes back from here.
    if (writer.Close()) return true;
    LOG_MSG(MSG_ERROR) << "Could not write " << what << " " << path;
    return false;
}

// The keys must match those ReadTileTypes looks up. The level file and the prop difference file
// share this entry format, as they share the reader.
void WriteTileEntry(script::WriteLua& writer, const HSTTile& tile)
{
    writer.BeginTable(nullptr);
    writer.WriteInt("x", tile.GetX());
    writer.WriteInt("y", tile.GetY());
    writer.WriteString("Data", ToFileName(tile.GetTypeName()));
    writer.EndTable();
}

// Whether the file holds the level's objects table (empty or not).
bool HasObjectsTable(script::ReadLua& reader)
{
    // Each table pushed is popped again, on success and on failure, so the reader is back at its
    // starting point and Load can push "HST" afresh.
    if (!reader.PushTable("HST")) return false;
    const bool found = reader.PushTable("Objs");
    if (found) reader.PopTable();
    reader.PopTable();
    return found;
}

// Whether the first prop-menu entry of the slot offers its prop at the stage index.
bool IsSlotOfferedAt(int32_t slot, int32_t stageIndex)
{
    // The first entry for the slot in file order decides, even if a later one would offer the
    // prop. Both ends count: a range of 10 to 20 offers it at 10 and at 20, but not at 21. A slot
    // with no entry is not offered.
    for (const HSTPropMenuInfo* entry : HSTPropMenuData::Instance().GetEntriesInFileOrder()) {
        if (entry->Slot != slot) continue;
        return entry->AvailableFromIndex <= stageIndex && stageIndex <= entry->AvailableUntilIndex;
    }
    return false;
}

} // namespace

// ---- Level file ------------------------------------------------------------------------------

bool HSTLevel::SaveFile(const std::string& path)
{
    script::WriteLua writer;
    if (!OpenFileWriter(writer, path)) return false;
    // Saving sets a new baseline: the props written below become baseProps_, which SavePropDiff
    // leaves out from then on. This waits until the file has opened, so a failed open keeps the
    // old baseline.
    baseProps_.DeleteObjects();
    editorTiles_.clear();
    writer.BeginTable("HST");
    writer.BeginTable("Config");
    writer.WriteInt("Width", width_);
    writer.WriteInt("Height", height_);
    writer.WriteString("BG", ToFileName(backgroundName_));
    writer.EndTable();
    writer.BeginTable("Tiles");
    for (const auto& tile : tiles_) {
        if (!tile->GetTypeName().empty()) WriteTileEntry(writer, *tile);
    }
    writer.EndTable();
    writer.BeginTable("Objs");
    // Objects in hiddenObjects_ are not written. That is why an editor has to get every object
    // into objects_ at load, or a save would drop the hidden ones from the file.
    for (HSTObj* obj : objects_.Objects()) {
        if (!obj->IsSaved()) continue;
        if (obj->IsProp()) baseProps_.AddObject(obj);
        writer.BeginTable(nullptr);
        obj->SaveState(writer);
        writer.EndTable();
    }
    writer.EndTable();
    writer.EndTable(false);
    return CloseFileWriter(writer, "level file", path);
}

bool HSTLevel::LoadFile(const std::string& path)
{
    // The scope lets Load take an absolute path for the level file. Load lowers the flag again for
    // the stage's waypoints file, which is passed on here.
    DiskPathScope scope(diskPathsAllowed_);
    return Load(path, stage_ ? stage_->WaypointsFile : std::string(), false, false, std::string());
}

bool HSTLevel::SetFileBackground(const std::string& name)
{
    // The test comes before the change, so a refused name leaves both the picture and
    // backgroundName_ as they were. An empty name passes and clears the background.
    if (!name.empty() && !IsLevelDataPath(name, "background image")) return false;
    SetUpBackgroundImage(name);
    return true;
}

void HSTLevel::SetUpBackgroundImage(const std::string& name)
{
    backgroundName_ = name;
    if (name.empty()) {
        background_.Release();
        return;
    }
    if (IsLevelDataPath(name, "background image")) background_.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
}

// Sets types on tiles that already exist, so CreateTiles has to run first. Tiles the file does not
// list keep their type, which lets LoadPropDiff lay its few entries over a loaded level.
void HSTLevel::ReadTileTypes(script::ReadLua& reader)
{
    if (!reader.PushTable("Tiles")) return;
    const int count = reader.GetTableSize();
    for (int i = 0; i < count; ++i) {
        if (!reader.PushTableIndex(i)) continue;
        std::string type;
        int32_t x = 0;
        int32_t y = 0;
        reader.GetString("Data", type, "");
        reader.GetInt("x", x, 0);
        reader.GetInt("y", y, 0);
        reader.PopTable();
        // Coordinates outside the grid find no tile and the entry is dropped. A missing "x" or "y"
        // was read as 0, so such an entry lands in the first column or row.
        if (HSTTile* tile = GetTile(x, y)) tile->SetType(type);
    }
    reader.PopTable();
}

void HSTLevel::PlaceLoadedObject(HSTObj* obj, const std::string& type, const std::string& data, bool temporary)
{
    HSTObjList* list = &objects_;
    // While editing, the editor decides; the level's own editor opens just after its load, and it
    // keeps every object, as the one made later will answer.
    const bool editorTakesAll = editing_ && !(editor_ && editor_->FiltersLoadedObjects());
    // Temporary levels skip the stage's hide lists as well, since those describe the stage's own
    // level and not the scene shown in its place.
    if (temporary || editorTakesAll) {
        objects_.AddObject(obj);
        return;
    }
    // Only the exact texts the level files use are filtered; "prop" is created but never hidden.
    if (type == "PROP") {
        // The cast is unchecked and relies on the factory making an HSTProp for the exact type
        // "PROP".
        const auto* prop = static_cast<const HSTProp*>(obj);
        const int32_t slot = prop->GetMenuSlot();
        if (stage_ && stage_->HideProps.Contains(data)) {
            list = &hiddenObjects_;
        } else if (slot > 0) {
            // A prop with a menu slot stays in view only while editing and only if its slot is on
            // offer at this stage. With a range of 10 to 20, stage index 15 shows it in the editor
            // and 21 hides it. Without a stage the index is 0.
            const int32_t stageIndex = stage_ ? stage_->Index : 0;
            if (!IsEditing() || !IsSlotOfferedAt(slot, stageIndex)) list = &hiddenObjects_;
        }
    } else if (type == "DECO") {
        if (stage_ && stage_->HideDecos.Contains(data)) list = &hiddenObjects_;
    }
    list->AddObject(obj);
}

void HSTLevel::InitializeSortOffsets()
{
    // Runs over the whole list once the objects are in, and again after a difference file has
    // added its props. Objects in hiddenObjects_ are not visited.
    for (HSTObj* obj : objects_.Objects()) {
        if (auto* prop = dynamic_cast<HSTProp*>(obj)) {
            prop->InitializeSortOffset();
        } else if (obj->IsDeco()) {
            if (auto* deco = dynamic_cast<HSTDeco*>(obj)) deco->InitializeSortOffset();
        }
    }
}

bool HSTLevel::Load(const std::string& levelFile, const std::string& waypointsFile, bool prepare, bool temporary,
                    const std::string& bgSceneName)
{
    script::ReadLua reader;
    // baseProps_ points at props that objects_ holds too. Owning is switched off first so that
    // emptying the list forgets the pointers and does not delete the props.
    baseProps_.SetOwning(false);
    baseProps_.DeleteObjects();
    sceneColor_ = 0;
    const bool diskPath = IsDiskPath(levelFile, diskPathsAllowed_);
    // This and the two refusals below return before the objects, tiles or waypoints are touched.
    // New checks that can fail belong up here, because past this point the old contents may
    // already have been moved aside or deleted.
    if (!diskPath && !IsLevelDataPath(levelFile, "level file")) return false;
    if (!OpenLevelReader(reader, levelFile, diskPath)) {
        LOG_MSG(MSG_BADDATA) << "Could not read level file " << levelFile << "; the level stays as it was";
        return false;
    }
    // Every written level holds its objects table, empty or not. A file without one (cut short,
    // or empty) would load as an empty level, and the editor would then save that over the
    // real file: it is refused like one that does not open.
    if (!HasObjectsTable(reader)) {
        LOG_MSG(MSG_BADDATA) << "Level file " << levelFile << " holds no objects table; the level stays as it was";
        return false;
    }

    // temporaryActive_ is still false on the first temporary load, as SetStageTemporary raises it
    // after Load returns. A second temporary load finds it true and deletes just the scene on
    // show, so the level put aside is not overwritten by a cutscene's contents.
    if (temporary && !temporaryActive_) {
        // The level's own contents wait aside until RestoreTemporary.
        MoveListContents(objects_, savedObjects_);
        for (int32_t kind = 0; kind < HSTWP::kKindCount; ++kind) {
            MoveListContents(waypoints_[kind], savedWaypoints_[kind]);
        }
        savedWidth_ = width_;
        savedHeight_ = height_;
        savedBackgroundName_ = backgroundName_;
        savedBGScene_ = std::move(bgScene_);
        bgScene_ = background::BGScene::Create();
        bgScene_->SetEditorKey(kFileBGSceneEditorKey);
        // Width, height, tiles and graph describe one grid and are put aside together;
        // RestoreTemporary must bring back the same set.
        savedTiles_ = std::move(tiles_);
        savedGraph_ = std::move(graph_);
        temporaryBGSceneName_ = bgSceneName;
    } else if (temporary) {
        objects_.SetOwning(true);
        objects_.DeleteObjects();
        for (HSTWPList& list : waypoints_) list.DeleteObjects();
    }
    if (temporary) {
        // No tiles until the file's Config gives a grid.
        tiles_.clear();
        width_ = 0;
        height_ = 0;
        graph_ = std::make_unique<HSTGraph>(this);
    }

    // A load that is not temporary does not empty objects_ first: what is already there stays
    // beside the objects read from the file.
    if (reader.PushTable("HST")) {
        loadedFromFile_ = true;
        if (reader.PushTable("Config")) {
            int32_t width = 0;
            int32_t height = 0;
            std::string background;
            reader.GetInt("Width", width, 0);
            reader.GetInt("Height", height, 0);
            reader.GetString("BG", background, "");
            SetUpBackgroundImage(background);
            if (width < 0 || height < 0 || width > kMaxGridSide || height > kMaxGridSide) {
                LOG_MSG(MSG_BADDATA) << "Level grid " << width << " x " << height << " kept within 0 .. "
                                     << kMaxGridSide;
            }
            // The grid has to stand before ReadTileTypes and the objects' position check, both of
            // which look tiles up by coordinates.
            CreateTiles(width, height);
            reader.PopTable();
        }
        ReportProgress(0.2f);
        ReadTileTypes(reader);
        ReportProgress(0.25f);
        if (reader.PushTable("Objs")) {
            const int count = reader.GetTableSize();
            for (int i = 0; i < count; ++i) {
                ReportProgress(kFileObjectsProgressStart +
                               kFileObjectsProgressSpan * static_cast<float>(i + 1) / static_cast<float>(count));
                if (!reader.PushTableIndex(i)) {
                    LOG_MSG(MSG_BADDATA) << "Level object " << i + 1 << " is no table; skipped";
                    continue;
                }
                std::string type;
                std::string data;
                reader.GetString("Type", type, "");
                reader.GetString("Data", data, "");
                // The factory logs what it cannot make.
                HSTObj* obj = HSTObj::CreateFromName(type, this, data);
                // An object that cannot read its state is deleted here, as no list holds it yet.
                // The table is popped before the null check, so a failed entry leaves the reader
                // in the right place for the next one.
                if (obj && !obj->LoadState(reader)) {
                    delete obj;
                    obj = nullptr;
                }
                reader.PopTable();
                if (!obj) continue;
                // An object outside the grid is reported but kept.
                if (!GetTile(obj->GetTileX(), obj->GetTileY())) {
                    LOG_MSG(MSG_BADDATA) << "Level object " << type << " " << data << " stands on " << obj->GetTileX()
                                         << ", " << obj->GetTileY() << " outside the grid";
                }
                auto* prop = obj->IsProp() ? dynamic_cast<HSTProp*>(obj) : nullptr;
                // While editing, the props from the file form the baseline, hidden ones included,
                // so SavePropDiff can tell them from props added later.
                if (prop && IsEditing()) baseProps_.AddObject(prop);
                // A sliding door works from the start, before anyone asks it anything.
                if (prop && prop->GetInfo() && prop->GetInfo()->ActiveLogic.name.GetHash() == kFileSlidingDoor) {
                    prop->GetLogic();
                }
                PlaceLoadedObject(obj, type, data, temporary);
            }
            reader.PopTable();
        }
    }
    reader.PopAll();

    // A second set of tiles remembers the types as loaded. It is built in the order of tiles_, so
    // SavePropDiff can compare the two by index.
    editorTiles_.clear();
    if (IsEditing()) {
        editorTiles_.reserve(tiles_.size());
        for (const auto& tile : tiles_) {
            editorTiles_.push_back(std::make_unique<HSTTile>(this, tile->GetX(), tile->GetY()));
            editorTiles_.back()->SetTypeName(tile->GetTypeName());
        }
    }
    ReportProgress(0.87f);

    // The stage's own waypoints file is a data name whoever asked for the level.
    bool waypointsRead = false;
    // Without a stage or a file name no waypoints are read. That is logged like a failed read, and
    // neither makes Load fail.
    if (stage_ && !waypointsFile.empty()) {
        DiskPathScope dataOnly(diskPathsAllowed_);
        // The scope's constructor has just raised the flag, so it must be lowered by hand here.
        // The destructor then puts back the value LoadFile set.
        diskPathsAllowed_ = false;
        waypointsRead = LoadWaypoints(waypointsFile);
    }
    if (!waypointsRead) {
        LOG_MSG(MSG_BADDATA) << "Could not load waypoints from " << waypointsFile;
    }
    if (prepare) PrepareLevelObjects();
    ReportProgress(0.88f);

    const std::string stageScene = stage_ ? stage_->BGScene : std::string();
    if ((!stageScene.empty() || !temporaryBGSceneName_.empty()) && bgScene_) {
        bgScene_->SetTiled(true);
        // A temporary name that is empty or "none" falls back to the stage's scene. With stage
        // scene "a", the names "" and "none" load "a", while "b" loads "b". A stage scene of
        // "none" loads nothing.
        const bool ownScene = temporaryBGSceneName_.empty() || temporaryBGSceneName_ == "none";
        const std::string& scene = ownScene ? stageScene : temporaryBGSceneName_;
        if (!scene.empty() && scene != "none" && IsLevelDataPath(scene, "background scene")) bgScene_->Load(scene);
    }
    ReportProgress(0.89f);
    InitializeSortOffsets();
    ReportProgress(0.9f);
    return true;
}

// ---- Waypoints file --------------------------------------------------------------------------

HSTWPList& HSTLevel::GetWaypoints(int32_t kind)
{
    // A kind out of range, such as -1, gets the basic list, so callers receive a valid reference
    // whatever they pass.
    return waypoints_[kind >= 0 && kind < HSTWP::kKindCount ? kind : HSTWP::kBasic];
}

bool HSTLevel::SaveWaypoints(const std::string& path)
{
    script::WriteLua writer;
    if (!OpenFileWriter(writer, path)) return false;
    writer.BeginTable("HST");
    for (int32_t kind = 0; kind < HSTWP::kKindCount; ++kind) {
        writer.BeginTable(GetWaypointKindName(kind));
        HSTWPList& list = waypoints_[kind];
        // The waypoints are taken out, sorted by index and put back as they are written, so the
        // list in memory ends up in file order too. The order matters because LoadWaypoints
        // numbers entries by position: indices 0, 2 and 5 come back as 0, 1 and 2.
        std::vector<HSTWP*> sorted = list.TakeObjects();
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const HSTWP* a, const HSTWP* b) { return a->GetIndex() < b->GetIndex(); });
        for (HSTWP* wp : sorted) {
            list.AddObject(wp);
            writer.BeginTable(nullptr);
            wp->SaveState(writer);
            writer.EndTable();
        }
        writer.EndTable();
    }
    writer.EndTable(false);
    return CloseFileWriter(writer, "waypoints file", path);
}

bool HSTLevel::LoadWaypointsFile(const std::string& path)
{
    DiskPathScope scope(diskPathsAllowed_);
    return LoadWaypoints(path);
}

bool HSTLevel::LoadWaypoints(const std::string& path)
{
    script::ReadLua reader;
    const bool diskPath = IsDiskPath(path, diskPathsAllowed_);
    if (!diskPath && !IsLevelDataPath(path, "waypoints file")) return false;
    if (!OpenLevelReader(reader, path, diskPath)) return false;
    // Waypoints are added to what the lists already hold. A kind the file lacks is skipped, and a
    // file without the "HST" table still counts as read.
    if (reader.PushTable("HST")) {
        for (int32_t kind = 0; kind < HSTWP::kKindCount; ++kind) {
            const char* kindName = GetWaypointKindName(kind);
            if (!reader.PushTable(kindName)) continue;
            const int count = reader.GetTableSize();
            int32_t index = 0;
            for (int i = 0; i < count; ++i) {
                if (!reader.PushTableIndex(i)) continue;
                auto* wp = new HSTWP(this);
                // The index moves on only for entries that load, so numbering has no gaps: if the
                // second of three fails, the others become 0 and 1.
                if (wp->LoadState(reader)) {
                    waypoints_[kind].AddObject(wp);
                    // The table names the kind, whatever the entry's "Type" says.
                    wp->Init(kindName, index++);
                } else {
                    delete wp;
                }
                reader.PopTable();
            }
            reader.PopTable();
        }
    }
    reader.PopAll();
    return true;
}

void HSTLevel::ClearWaypoints()
{
    // Covers the waypoints put aside for a temporary level as well as those in use.
    for (HSTWPList& list : waypoints_) list.DeleteObjects();
    for (HSTWPList& list : savedWaypoints_) list.DeleteObjects();
}

// ---- Prop difference file ----------------------------------------------------------------------

bool HSTLevel::SavePropDiff(const std::string& path)
{
    script::WriteLua writer;
    if (!OpenFileWriter(writer, path)) return false;
    writer.BeginTable("HST");
    writer.BeginTable("Objs");
    for (HSTObj* obj : objects_.Objects()) {
        // Leaves out props of the baseline that Load or SaveFile recorded. Props from an earlier
        // difference file are not in it, so they are written again and survive repeated saves.
        if (!obj->IsProp() || !obj->IsSaved() || baseProps_.Contains(obj)) continue;
        writer.BeginTable(nullptr);
        obj->SaveState(writer);
        writer.EndTable();
    }
    writer.EndTable();
    writer.BeginTable("Tiles");
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const HSTTile& tile = *tiles_[i];
        if (tile.GetTypeName().empty()) continue;
        // A tile is left out if its type is the one it was loaded with. Where no loaded tile
        // stands at the index, there is nothing to compare and the tile is written.
        if (i < editorTiles_.size() && editorTiles_[i]->GetTypeName() == tile.GetTypeName()) continue;
        WriteTileEntry(writer, tile);
    }
    writer.EndTable(false);
    writer.EndTable(false);
    return CloseFileWriter(writer, "prop difference file", path);
}

bool HSTLevel::LoadPropDiff(const std::string& path)
{
    // Unlike the level and waypoints loaders, this takes data names alone and has no route for an
    // absolute path.
    if (!IsLevelDataPath(path, "prop difference file")) return false;
    script::ReadLua reader;
    if (!reader.Open(path)) return false;
    if (reader.PushTable("HST")) {
        ReadTileTypes(reader);
        if (reader.PushTable("Objs")) {
            const int count = reader.GetTableSize();
            for (int i = 0; i < count; ++i) {
                if (!reader.PushTableIndex(i)) continue;
                std::string type;
                std::string data;
                reader.GetString("Type", type, "");
                reader.GetString("Data", data, "");
                // Other types give a null pointer and end in the delete below, which does nothing
                // on null. Props made here go straight into objects_, past the hiding rules of
                // PlaceLoadedObject.
                HSTObj* obj = type == "PROP" ? HSTObj::CreateFromName(type, this, data) : nullptr;
                if (obj && obj->LoadState(reader)) {
                    objects_.AddObject(obj);
                    LOG_MSG(MSG_COMMENT) << "Loaded prop from propdiff: " << data;
                    // The zero-length tick comes before the bubble is cleared, so a bubble set
                    // during it does not stay.
                    obj->Tick(0.0f);
                    // A prop that comes back from the difference file shows no bubble yet.
                    if (auto* prop = dynamic_cast<HSTProp*>(obj)) prop->SetBubble(nullptr);
                    obj->SetFromPropDiff(true);
                } else {
                    delete obj;
                }
                reader.PopTable();
            }
            reader.PopTable();
        }
    }
    reader.PopAll();
    InitializeSortOffsets();
    return true;
}

// ---- Temporary levels --------------------------------------------------------------------------

bool HSTLevel::SetStageTemporary(const std::string& levelFile, const std::string& waypointsFile,
                                 const std::string& bgSceneName)
{
    // When Load fails nothing has been put aside, so there is nothing to restore and the caller
    // can carry on with the current level.
    if (!Load(levelFile, waypointsFile, false, true, bgSceneName)) {
        LOG_MSG(MSG_BADDATA) << "Unable to load temporary level file  : " << levelFile;
        return false;
    }
    // Cutscene scenes show the owned upgrades of the whole game, whatever the stage.
    ApplyOwnedUpgrades(kTemporaryUpgradeStage, false);
    // Runs after the upgrades, so props that came in as replacements are looked at too.
    HidePropsHiddenInCutscenes();
    CreateTileLogics();
    temporaryActive_ = true;
    temporaryLevel_ = levelFile;
    temporaryWaypoints_ = waypointsFile;
    return true;
}

void HSTLevel::ApplyOwnedUpgrades(int32_t stageIndex, bool recordChoice)
{
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    if (!profile) return;
    std::vector<const HSTUpgradeInfo*> upgrades;
    HSTUpgradeSystem::Instance().GetAvailableUpgrades(stageIndex, upgrades, false);
    for (const HSTUpgradeInfo* upgrade : upgrades) {
        // Being on offer is not enough: the profile must own the upgrade. Without a profile
        // nothing is replaced.
        if (!profile->HasUpgrade(upgrade->Name.GetName())) continue;
        if (recordChoice) {
            std::vector<HSTObj*> came;
            ApplyUpgradeReplacements(*upgrade, came);
            continue;
        }
        // Each entry names the object to replace and, as its value, the new one; an empty value is
        // passed over. Props are replaced before decos.
        for (const num::NamedValueList* list : {&upgrade->ReplaceProp, &upgrade->ReplaceDeco}) {
            for (const num::NamedValue& entry : *list) {
                const num::HashedName newName(entry.value);
                if (!newName.IsEmpty()) ReplaceObject(entry.name, newName);
            }
        }
    }
}

void HSTLevel::HidePropsHiddenInCutscenes()
{
    std::vector<HSTProp*> hidden;
    // The props are collected before the first one is changed, so SetVisible does not run during
    // the search.
    FindPropsHiddenInCutscenes(hidden);
    for (HSTProp* prop : hidden) prop->SetVisible(false);
}

void HSTLevel::CreateTileLogics()
{
    // A temporary level gets its tiles from its own file, so their logic has to be made again for
    // each scene.
    for (const std::unique_ptr<HSTTile>& tile : tiles_) {
        if (tile) tile->CreateLogic();
    }
}

bool HSTLevel::RestoreTemporary()
{
    // With no temporary level active there is nothing to undo, and the call succeeds. Without this
    // test it would delete the level's real contents and put empty lists in their place.
    if (!temporaryActive_) return true;
    objects_.SetOwning(true);
    // The scene's objects must be gone before the saved ones move in, as both use objects_ and a
    // later delete would take the level's own objects too.
    objects_.DeleteObjects();
    for (HSTWPList& list : waypoints_) list.DeleteObjects();
    MoveListContents(savedObjects_, objects_);
    for (int32_t kind = 0; kind < HSTWP::kKindCount; ++kind) {
        MoveListContents(savedWaypoints_[kind], waypoints_[kind]);
    }
    tiles_ = std::move(savedTiles_);
    savedTiles_.clear();
    graph_ = std::move(savedGraph_);
    width_ = savedWidth_;
    height_ = savedHeight_;
    temporaryActive_ = false;
    SetUpBackgroundImage(savedBackgroundName_);
    bgScene_ = std::move(savedBGScene_);
    // This has to be cleared, or the next ordinary Load would pick the cutscene's background scene
    // over the stage's.
    temporaryBGSceneName_.clear();
    temporaryLevel_.clear();
    temporaryWaypoints_.clear();
    return true;
}

// ---- Small slots -------------------------------------------------------------------------------

void HSTLevel::SortObjectsForDrawing()
{
    // Sorting empties the list and fills it again, which would pull it from under a walk in
    // progress. The sort is skipped then and the old order stays.
    if (objects_.IsWalking()) return;
    std::vector<HSTObj*> sorted = objects_.TakeObjects();
    // The sort is stable, so objects that rank equal keep their order and do not swap places
    // between sorts.
    std::stable_sort(sorted.begin(), sorted.end(), [](const HSTObj* a, const HSTObj* b) {
        return HSTObj::DrawOrderLess(*a, *b);
    });
    for (HSTObj* obj : sorted) objects_.AddObject(obj);
}

} // namespace hst
