#include "editor/editor_install.h"

#include "editor/resource_overlay.h"

namespace editor {

void InstallEditors()
{
    // Each kind of editor installs its creator here.
    ResourceOverlay::InstallToggleKey();
}

} // namespace editor
