#include "editor/editor_install.h"

namespace editor {

void InstallEditors()
{
    // Each kind of editor installs its creator here.
}

} // namespace editor
