// Panel files: the `.ui` loader and the widget factory are members of ui::UIManager
// (ui_manager.h); this header holds the helpers around them that tests and tools share.
#pragma once

#include <string>

namespace ui {

// The variant file name of a panel path for one variant word: folder, "/", base name, "_",
// word, ".", extension in lower case ("ui/main_menu.ui" + "tablet" -> "ui/main_menu_tablet.ui").
std::string MakePanelVariantName(const std::string& path, const std::string& word);

} // namespace ui
