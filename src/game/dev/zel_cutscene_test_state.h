// The developer's cutscene bench: the cheat panel's "Cutscenes" page lists every file under
// "cutscenes/" with its entry kind, read from the global table the file assigns; a pick opens
// this state on that file. The state borrows the entry from the entry cache, ticks and draws it,
// hands it the keys and the pointer, and F4 switches the entry's editor on and off. Escape, with
// the editor closed, goes back to the screen the pick was made on.
//
// The entry's pointer operations take two numbers: a button event passes the button (0 left,
// 1 right, 2 middle) and 0, a move the pointer's new position in pixels, the wheel its
// direction and 0; an editor reads the pointer's exact position from the mouse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gameflow/ui_state.h"

namespace cutscene {
class VFXEntry;
}

class ZELCutsceneTestState : public gameflow::UIState {
public:
    static constexpr const char* kStateName = "cutscene_test";
    static constexpr const char* kCategory = "Cutscenes";
    static constexpr const char* kFolder = "cutscenes";
    static constexpr const char* kTransition = "fade";
    static constexpr const char* kDefaultReturnState = "menu";
    static constexpr int32_t kEditorKey = 0x73;  // F4

    struct CutsceneFile {
        std::string name;  // data name, "cutscenes/..."
        std::string kind;  // the entry kind the cache knows it by
    };

    // The kind of a cutscene file by the global table it assigns: "VideoSettings" video,
    // "ParticleCutscene" PartCutscene, "SnowVFX", "VFXP2DEmitter" P2DVFX, "UICutscene" uianim;
    // empty for any other text.
    static std::string KindOfText(const std::string& text);
    // Every file under "cutscenes/" that has a kind, sorted by name.
    static std::vector<CutsceneFile> ListFiles();
    // Adds the cheat panel's page when the built panel lacks it.
    static void AddCheatPage();
    // Opens the state on the file; false (logged) when the state is not registered.
    static bool Open(const CutsceneFile& file);

    explicit ZELCutsceneTestState(camera::FbCamera* camera);
    ~ZELCutsceneTestState() override;

    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    bool RenderBelowUI() override;
    void OnKeyDown(const input::KeyState& key) override;
    void OnKeyUp(const input::KeyState& key) override;
    void OnMousePress(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) override;
    void OnMouseWheel(int32_t direction, const input::MouseState& state) override;

    cutscene::VFXEntry* GetEntry() const { return entry_; }
    const CutsceneFile& GetFile() const { return file_; }
    const std::string& GetReturnState() const { return returnState_; }

private:
    static void OnRow(std::string& text, int32_t activate, void* file);
    void ReleaseEntry();
    void Leave();

    CutsceneFile file_;
    std::string returnState_ = kDefaultReturnState;
    cutscene::VFXEntry* entry_ = nullptr;
    bool leaving_ = false;
};
