/*
 * Maps a widget type word to a function that builds the matching widget. A constant table pairs
 * lower-case words with instantiations of one template, and the lookup scans it and returns the
 * function pointer. Nothing is constructed until the caller invokes that pointer with a parent,
 * and a lookup changes no shared state.
 */
#include "ui/ui_widget_classes.h"

#include "core/string_utils.h"
#include "ui/ui_auto_arrange.h"
#include "ui/ui_bannerwidget.h"
#include "ui/ui_bipedwidget.h"
#include "ui/ui_calendar.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_coverflow.h"
#include "ui/ui_dial.h"
#include "ui/ui_drag.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_flex.h"
#include "ui/ui_graph.h"
#include "ui/ui_list.h"
#include "ui/ui_movie.h"
#include "ui/ui_multiline.h"
#include "ui/ui_panel_widget.h"
#include "ui/ui_part2dwidget.h"
#include "ui/ui_polyline.h"
#include "ui/ui_progress.h"
#include "ui/ui_roller.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_slider.h"
#include "ui/ui_stream.h"
#include "ui/ui_touch_scroll.h"
#include "ui/ui_vanimwidget.h"
#include "ui/ui_video.h"
#include "ui/ui_widget.h"

namespace ui {

namespace {

// Gives unrelated constructors one signature so they fit in a single table. A class used here must
// convert implicitly to UIWidget* and be constructible from a parent and a string.
template <typename Widget>
UIWidget* Make(UIWidget* parent)
{
    // The new object is on the heap and no pointer to it is kept here.
    return new Widget(parent, std::string());
}

// The word must be stored in lower case, because only the searched word is folded; a capital here
// would make the row unreachable.
struct WidgetClass {
    const char* word;
    WidgetMaker maker;
};

// One row per widget class, its type word in lower case, in the order the factory compares them.
const WidgetClass kWidgetClasses[] = {
    {"widget", &Make<UIWidget>},
    {"panel", &Make<UIPanelWidget>},
    {"slider", &Make<UISlider>},
    {"verslider", &Make<UIVerSlider>},
    {"progress", &Make<UIProgress>},
    {"dropdown", &Make<UIDropDown>},
    {"checkbox", &Make<UICheckBox>},
    {"multiline", &Make<UIMultiLine>},
    {"graph", &Make<UIGraph>},
    {"polyline", &Make<UIPolyLine>},
    {"video", &Make<UIVideoWidget>},
    {"movie", &Make<UIMovieWidget>},
    {"calendar", &Make<UICalendar>},
    {"flexeffect", &Make<UIFlexEffect>},
    {"list", &Make<UIListWidget>},
    {"scrolllist", &Make<UIScrollList>},
    {"touchscroll", &Make<UITouchScroll>},
    {"coverflow", &Make<UICoverflow>},
    {"drag", &Make<UIDragWidget>},
    {"roller", &Make<UIRollerWidget>},
    {"dial", &Make<UIDialWidget>},
    {"autoarrange", &Make<UIAutoarrangeWidget>},
    {"stream", &Make<UIStreamWidget>},
    {"banner", &Make<UIBannerWidget>},
    {"vanim", &Make<UIVAnimWidget>},
    {"biped", &Make<UIBipedWidget>},
    {"part2d", &Make<UIPart2DWidget>},
};

} // namespace

WidgetMaker FindWidgetMaker(const std::string& typeWord)
{
    // Folding the input makes the match case-insensitive: "Slider" becomes "slider" and finds the
    // third row.
    const std::string word = num::ToLowerCopy(typeWord);
    for (const WidgetClass& entry : kWidgetClasses) {
        // The whole word must be equal, so "verslider" passes over the "slider" row and matches
        // its own.
        if (word == entry.word) return entry.maker;
    }
    // An unknown word yields null, so callers must test the result before calling it.
    return nullptr;
}

} // namespace ui
