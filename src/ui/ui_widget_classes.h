// The widget classes that the .ui type words build. Words without a class of their own build a
// plain widget.
#pragma once

#include <string>

namespace ui {

class UIWidget;

using WidgetMaker = UIWidget* (*)(UIWidget* parent);

// The maker of a type word (compared lower-cased); null when the word has no class of its own.
WidgetMaker FindWidgetMaker(const std::string& typeWord);

} // namespace ui
