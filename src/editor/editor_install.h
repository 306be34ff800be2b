// The lower layers ask installable creators for their editors, so none of them includes this
// library; the game calls InstallEditors once at start-up.
#pragma once

namespace editor {

void InstallEditors();

} // namespace editor
