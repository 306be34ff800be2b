// What the three selection panels share: the panel lookup, event binding that only undoes its
// own delegates, the clamped scroll offset and the folder listing inside the data folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui_widget.h"

namespace editor::selection_detail {

constexpr int32_t kTextRows = 19;
constexpr int32_t kSpriteCells = 36;
constexpr int32_t kSpriteScrollStep = 6;

// Offset within 0..max(0, count - rows).
int32_t ClampOffset(int32_t offset, size_t count, int32_t rows);

// The loaded panel of that name, else the panel the file loads; null when it cannot be loaded.
ui::UIWidget* FindOrLoadPanel(const std::string& name, const std::string& file);

// Binds (or, with bind false, unbinds when it is still ours) the event of the named widget.
void BindNamed(ui::UIWidget* panel, const char* name, int32_t event, void* object,
               ui::UIWidget::EventFunction function, bool bind);
void BindWidget(ui::UIWidget* widget, int32_t event, void* object, ui::UIWidget::EventFunction function, bool bind);

// Widgets "<prefix>1" .. "<prefix><count>" (null where missing).
std::vector<ui::UIWidget*> FindNumbered(ui::UIWidget* panel, const char* prefix, int32_t count);

// Whether the widget carries that name (case-insensitive).
bool IsNamed(const ui::UIWidget* widget, const char* name);

// Shows the texts from offset on in the rows; rows past the end show nothing.
void FillTextRows(const std::vector<ui::UIWidget*>& rows, const std::vector<std::string>& items, int32_t offset);

// The offset the slider's value asks for.
int32_t OffsetFromSlider(ui::UIWidget* slider, size_t count);

// Files matching a data pattern such as "effects/*.p2d": the path as the pattern's folder names
// it, or the base name without folder and extension. A pattern leaving the data folder lists
// nothing.
std::vector<std::string> ListDataFolder(const std::string& pattern, bool baseNames);

// Forces the UI manager's drawing on (a panel must be seen while the UI is hidden).
void ForceUIShown();
void SetUIShown(bool shown);
bool IsUIShown();

} // namespace editor::selection_detail
