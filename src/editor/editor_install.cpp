/*
 * Registers the editor creators, the particle cutscene brushes and the overlay's toggle key with
 * the layers that later ask for them; the file dialog panel is added only when the application
 * exists and has cheats enabled.
 */
#include "editor/editor_install.h"

#include "editor/part_editor.h"
#include "editor/particle_cutscene_brushes.h"
#include "editor/particle_cutscene_editor.h"
#include "editor/snow_editor.h"
#include "editor/ui_cutscene_editor.h"
#include "app/game_application.h"
#include "editor/file_dialog_panel.h"
#include "editor/hst_editor.h"
#include "editor/hst_map_editor.h"
#include "editor/video_editor.h"
#include "editor/bg_editor.h"
#include "editor/resource_overlay.h"

namespace editor {

void InstallEditors()
{
    // Each kind of editor installs its creator here.
    static part2d::PartEditorMaker partEditors;
    // Install is given an address, so the maker is a static local: it is still there after this
    // function returns, when an editor is first asked for.
    part2d::PartEditorCreator::Install(&partEditors);
    cutscene::InstallParticleEditorCreator();
    cutscene::InstallSnowEditorCreator();
    cutscene::InstallUICutsceneEditor();
    hst::InstallLevelEditorCreator();
    hst::InstallMapEditorCreator();
    static cutscene::VideoEditorMaker videoEditors;
    cutscene::VideoEditorCreator::Install(&videoEditors);
    cutscene::InstallParticleCutsceneBrushes();
    static background::BGEditorFactory backgroundEditors;
    background::BGEditorCreator::Install(&backgroundEditors);
    ResourceOverlay::InstallToggleKey();
    // The save and load dialogs of a developer build.
    if (GameApp* application = GameApp::GetInstance(); application && application->AreCheatsEnabled()) {
        InstallFileDialogPanel();
    }
}

} // namespace editor
