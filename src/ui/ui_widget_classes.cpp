#include "ui/ui_widget_classes.h"

#include "core/string_utils.h"
#include "ui/ui_calendar.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_flex.h"
#include "ui/ui_graph.h"
#include "ui/ui_polyline.h"
#include "ui/ui_progress.h"
#include "ui/ui_slider.h"
#include "ui/ui_widget.h"

namespace ui {

namespace {

template <typename Widget>
UIWidget* Make(UIWidget* parent)
{
    return new Widget(parent, std::string());
}

struct WidgetClass {
    const char* word;
    WidgetMaker maker;
};

// One row per widget class, its type word in lower case.
const WidgetClass kWidgetClasses[] = {
    {"widget", &Make<UIWidget>},
    {"progress", &Make<UIProgress>},
    {"slider", &Make<UISlider>},
    {"checkbox", &Make<UICheckBox>},
    {"graph", &Make<UIGraph>},
    {"calendar", &Make<UICalendar>},
    {"polyline", &Make<UIPolyLine>},
    {"flexeffect", &Make<UIFlexEffect>},
};

} // namespace

WidgetMaker FindWidgetMaker(const std::string& typeWord)
{
    const std::string word = num::ToLowerCopy(typeWord);
    for (const WidgetClass& entry : kWidgetClasses) {
        if (word == entry.word) return entry.maker;
    }
    return nullptr;
}

} // namespace ui
