#include "editor/editor_install.h"

#include "editor/video_editor.h"

namespace editor {

void InstallEditors()
{
    // Each kind of editor installs its creator here.
    static cutscene::VideoEditorMaker videoEditors;
    cutscene::VideoEditorCreator::Install(&videoEditors);
}

} // namespace editor
