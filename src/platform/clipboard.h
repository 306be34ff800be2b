// Copy and paste of text through the system clipboard (UTF-8 on the system side).
#pragma once

#include <string>

namespace input {

// Replaces the clipboard's text. Text after an embedded NUL is not copied. False when the
// clipboard cannot be reached (no video subsystem, for instance).
bool CopyToClipboard(const std::u16string& text);
// The clipboard's text as UTF-8. Without text on the clipboard the output stays as it was;
// true only when non-empty text was pasted into it.
bool PasteFromClipboard(std::string& out);

} // namespace input
