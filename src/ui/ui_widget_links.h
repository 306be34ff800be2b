// What the widget needs of the services above and beside it: the UI manager, the widget
// factory and the skins. Each is reached through one function
// pointer that the owning service may install at start-up (SetWidgetLinks). Without one a
// link does the least: the manager while it exists (never made on a widget's behalf), plain
// child widgets, no skin elements, no forgetting of hidden widgets.
#pragma once

#include <string>

#include "core/lua_state.h"
#include "core/math_vector.h"

namespace ui {

class UIManager;
class UISkinElement;
class UIWidget;

struct WidgetLinks {
    // The manager taken at construction; null when there is none. Default: UIManager::Existing.
    UIManager* (*getManager)() = nullptr;
    // The manager forgets every reference to a widget being destroyed. Default: the manager's
    // NotifyWidgetDestroyed while it exists.
    void (*widgetDestroyed)(UIWidget* widget) = nullptr;
    // The manager forgets a widget that was hidden (hover, capture, focus).
    void (*forgetWidget)(UIWidget* widget) = nullptr;
    // The manager's default font name (its constant while there is no manager).
    std::string (*defaultFontName)() = nullptr;
    // Creates and loads a child from its table (the widget factory); null when it cannot.
    UIWidget* (*createChild)(const script::LuaObject& table, UIWidget* parent) = nullptr;
    // Skin elements: made by name (null when there is no such element), named, deleted.
    UISkinElement* (*makeSkinElement)(const std::string& name) = nullptr;
    std::string (*skinElementName)(const UISkinElement* element) = nullptr;
    void (*destroySkinElement)(UISkinElement* element) = nullptr;
    // The size a loaded widget takes with its skin element.
    math::Vec2 (*adjustSkinSize)(const UISkinElement* element, const math::Vec2& size) = nullptr;
};

// Installs the links; a null member keeps the default for that link.
void SetWidgetLinks(const WidgetLinks& links);
// Tests: every link back to its default.
void ResetWidgetLinks();

namespace links {
UIManager* GetManager();
void WidgetDestroyed(UIWidget* widget);
void ForgetWidget(UIWidget* widget);
std::string DefaultFontName();
// The default makes a plain UIWidget and loads it.
UIWidget* CreateChild(const script::LuaObject& table, UIWidget* parent);
UISkinElement* MakeSkinElement(const std::string& name);
std::string SkinElementName(const UISkinElement* element);
void DestroySkinElement(UISkinElement* element);
math::Vec2 AdjustSkinSize(const UISkinElement* element, const math::Vec2& size);
}  // namespace links

}  // namespace ui
