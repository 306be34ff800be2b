#include "editor/editor_install.h"

#include "editor/bg_editor.h"

namespace editor {

void InstallEditors()
{
    // Each kind of editor installs its creator here.
    static background::BGEditorFactory backgroundEditors;
    background::BGEditorCreator::Install(&backgroundEditors);
}

} // namespace editor
