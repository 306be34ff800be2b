#include "editor/editor_install.h"

#include "editor/hst_editor.h"
#include "editor/hst_map_editor.h"

namespace editor {

void InstallEditors()
{
    // Each kind of editor installs its creator here.
    hst::InstallLevelEditorCreator();
    hst::InstallMapEditorCreator();
}

} // namespace editor
