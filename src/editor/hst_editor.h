// The level editor: runs on a level the level has loaded for editing, places tiles, waypoints,
// props, actors and decorations through its brushes, shows the table groups, hides object
// kinds and saves the level, its waypoints and its prop difference through the level's writers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/editor_main.h"

namespace hst {

class HSTLevel;
class HSTProp;
class HSTTextSelect;

class HSTEditor : public editor::EditorPlugin {
public:
    // A table and the props of its group, for the group display (T).
    struct GroupRecord {
        std::string tableName;
        std::vector<HSTProp*> members;  // the table first
        std::string groupName;
    };

    HSTEditor(editor::EditorMain* owner, HSTLevel* level, const std::string& extraHelp);
    ~HSTEditor() override;

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnKeyDown(const input::KeyState& key) override;
    void OnClose() override {}
    // The level goes to its writer without the objects let go this frame.
    bool BeforeSave(const std::string&) override;
    // A right release without a brush stops here.
    bool OnRightUp(const math::Vec2&) override { return brush_ == nullptr; }

    // The level editor's own list, with a filter box; switches the group display off.
    HSTTextSelect* OpenHSTTextSelect(editor::EditorBrush* brush, const std::string& title);
    void BuildGroupRecords();

    HSTLevel* GetLevel() const { return level_; }
    bool HidesNonProps() const { return hideNonProps_; }
    bool HidesProps() const { return hideProps_; }
    bool IsGroupDisplayOn() const { return groupDisplay_; }
    // The level's stage filters are off while editing: every object of a loaded file stays in
    // the level, so a save writes back all it read.
    bool FiltersLoadedObjects() const { return false; }
    const std::vector<GroupRecord>& GetGroupRecords() const { return groups_; }
    // Where the level's waypoints are kept while F8 loads a file.
    static constexpr const char* kWaypointRescueName = "autosave/before_waypoints";

private:
    // F6, F7 and F8: the dialog's path, resolved; empty when cancelled or refused.
    std::string AskPath(const std::string& title);
    void AskReset();
    // F8: the file's waypoints in place of the level's; the level keeps its own when the file is
    // missing or does not load.
    void LoadWaypointsKeepingOld(const std::string& path);
    void RenderGroups(const math::Vec2& cameraOffset, float zoom);
    // Deletes the objects marked to go now rather than at the level's next pass, so that a file
    // written at once does not hold them (a brush's unplaced object, a prop deleted this frame).
    void DropObjectsLetGo();

    std::vector<GroupRecord> groups_;
    HSTLevel* level_ = nullptr;
    bool hideNonProps_ = false;
    bool hideProps_ = false;
    bool groupDisplay_ = false;
    // A reset question may be answered after the editor is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What the editor library installs for the level: F1 makes an HSTEditor through it.
void InstallLevelEditorCreator();

} // namespace hst
