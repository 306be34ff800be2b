// The background scene editor: decals, particle systems, soft bodies, animations, the tile
// layer, paths, waypoints, element layers and prefab files of one scene. The scene opens it
// with its editor key through the installed creator and passes it the input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/game_base.h"
#include "editor/editor_brush.h"
#include "editor/editor_main.h"
#include "scene/background/bg_scene.h"

namespace background {

class BGElement;

// The scene as the host's edited object: save, load (the file the host names, read directly)
// and clear.
class BGSceneDocument : public editor::GameBase {
public:
    explicit BGSceneDocument(BGScene& scene) : scene_(scene) {}
    bool SaveFile(const std::string& path) override;
    bool LoadFile(const std::string& path) override;
    bool Clear() override;
    const char* GetClassName() const override { return "BGScene"; }

private:
    BGScene& scene_;
};

class BGEditor : public editor::EditorMain {
public:
    BGEditor(BGScene& scene, BGSceneDocument& document);
    ~BGEditor() override;

    void OnKeyDown(const input::KeyState& key) override;
    void OnSplineDone(const math::SplineCache2D& spline) override;
    bool OnRightUp(const math::Vec2& position) override;

    BGScene& GetScene() const { return scene_; }
    // The save dialog of a prefab: the disk path in the data folder, or "" when cancelled.
    std::string AskPrefabPath();
    // Saves a prefab scene; a failure is said on screen.
    bool SavePrefab(BGScene& prefab, const std::string& path);
    // The open background editor, null while none is open.
    static BGEditor* GetCurrent();

private:
    BGScene& scene_;
};

// W: a left release adds a waypoint with the next free number, a right release removes one.
class WayPointBrush : public editor::EditorBrush {
public:
    explicit WayPointBrush(BGEditor* owner);
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnRelease() override;
    bool OnRightUp(const math::Vec2& position) override;

private:
    BGScene& scene_;
};

// F7: two releases span a rectangle; its elements are saved as a scene of their own.
class PrefabSaveBrush : public editor::EditorBrush {
public:
    explicit PrefabSaveBrush(BGEditor* owner);
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnRelease() override;

    bool IsFirstCornerFixed() const { return firstFixed_; }

private:
    BGScene& scene_;
    math::Vec2 cornerB_{0.0f, 0.0f};
    math::Vec2 cornerA_{0.0f, 0.0f};
    bool firstFixed_ = false;
};

// L: the wheel steps through the elements under the pointer, a release selects one, Up and
// Down move its layer.
class LayerBrush : public editor::EditorBrush {
public:
    explicit LayerBrush(BGEditor* owner);
    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void Tick(float dt) override;
    void NudgeX(float step) override;
    void OnRelease() override;
    bool OnKey(const input::KeyState& key) override;

    BGElement* GetSelected() const { return selected_; }
    BGElement* GetCandidate() const;
    const std::vector<BGElement*>& GetCandidates() const { return candidates_; }

private:
    BGScene& scene_;
    BGElement* selected_ = nullptr;
    std::vector<BGElement*> candidates_;
    int32_t index_ = 0;
};

// The creator the editor library installs for the scenes.
class BGEditorFactory : public BGEditorCreator {
public:
    std::unique_ptr<BGSceneEditor> Create(BGScene& scene) override;
};

} // namespace background
