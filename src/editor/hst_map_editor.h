// The world map's editor: places level nodes, inserts them between neighbours, removes them,
// and saves or loads the map file through the host's dialogs.
#pragma once

#include <string>

#include "editor/editor_brush.h"
#include "editor/editor_main.h"

namespace hst {

class HSTMap;

class HSTMapEditor : public editor::EditorMain {
public:
    explicit HSTMapEditor(HSTMap* map);
    ~HSTMapEditor() override;
    void OnClose() override {}
    HSTMap* GetMap() const { return map_; }

private:
    HSTMap* map_ = nullptr;
};

class HSTMapEditorBrush : public editor::EditorBrush {
public:
    using EditorBrush::EditorBrush;
};

class HSTMapWaypointBrush : public HSTMapEditorBrush {
public:
    explicit HSTMapWaypointBrush(HSTMapEditor* owner);

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnPress() override;
    bool OnRightUp(const math::Vec2&) override;

    // The index i of the neighbours (i, i + 1) whose segment lies nearest the point; -1 with
    // fewer than two nodes.
    int32_t NearestSegment(const math::Vec2& point) const;

private:
    HSTMap* Map() const;
};

// What the editor library installs for the map: F1 makes an HSTMapEditor through it.
void InstallMapEditorCreator();

} // namespace hst
