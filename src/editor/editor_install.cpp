#include "editor/editor_install.h"

#include "app/game_application.h"
#include "editor/file_dialog_panel.h"
#include "editor/hst_editor.h"
#include "editor/hst_map_editor.h"

namespace editor {

void InstallEditors()
{
    // Each kind of editor installs its creator here.
    hst::InstallLevelEditorCreator();
    hst::InstallMapEditorCreator();
    // The save and load dialogs of a developer build.
    if (GameApp* application = GameApp::GetInstance(); application && application->AreCheatsEnabled()) {
        InstallFileDialogPanel();
    }
}

} // namespace editor
