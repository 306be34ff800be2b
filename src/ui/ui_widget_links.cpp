/*
 * Routes a widget's calls to outside services through one shared table of function pointers,
 * g_links. SetWidgetLinks fills the table entry by entry, and the functions in the links namespace
 * test their own entry at the moment of the call, so a newly installed link counts from the next
 * call on. With an empty entry they fall back on the existing UI manager, a plain child widget or
 * a neutral result.
 */
#include "ui/ui_widget_links.h"

#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace ui {

namespace {

WidgetLinks g_links;

UIWidget* CreatePlainChild(const script::LuaObject& table, UIWidget* parent)
{
    auto* child = new UIWidget(parent, std::string());
    child->Load(table);
    return child;
}

}  // namespace

void SetWidgetLinks(const WidgetLinks& links)
{
    // A null entry leaves the one already in place, so services can install their links in
    // separate calls. For the same reason an entry cannot be emptied here, only by
    // ResetWidgetLinks.
    auto take = [](auto& mine, auto theirs) {
        if (theirs) mine = theirs;
    };
    take(g_links.getManager, links.getManager);
    take(g_links.widgetDestroyed, links.widgetDestroyed);
    take(g_links.forgetWidget, links.forgetWidget);
    take(g_links.defaultFontName, links.defaultFontName);
    take(g_links.createChild, links.createChild);
    take(g_links.makeSkinElement, links.makeSkinElement);
    take(g_links.skinElementName, links.skinElementName);
    take(g_links.destroySkinElement, links.destroySkinElement);
    take(g_links.adjustSkinSize, links.adjustSkinSize);
}

void ResetWidgetLinks()
{
    g_links = WidgetLinks{};
}

namespace links {

// The manager is never made on a widget's behalf: widgets built before it (or after it went,
// at exit) have none.
UIManager* GetManager()
{
    // An installed getter has the last word: when it returns null, UIManager::Existing is not
    // tried.
    return g_links.getManager ? g_links.getManager() : UIManager::Existing();
}

void WidgetDestroyed(UIWidget* widget)
{
    if (g_links.widgetDestroyed) {
        g_links.widgetDestroyed(widget);
        return;
    }
    if (UIManager* manager = UIManager::Existing()) manager->NotifyWidgetDestroyed(widget);
}

void ForgetWidget(UIWidget* widget)
{
    if (g_links.forgetWidget) g_links.forgetWidget(widget);
}

std::string DefaultFontName()
{
    if (g_links.defaultFontName) return g_links.defaultFontName();
    const UIManager* manager = UIManager::Existing();
    return manager ? manager->GetDefaultFontName() : std::string(UIManager::kDefaultFontName);
}

UIWidget* CreateChild(const script::LuaObject& table, UIWidget* parent)
{
    return g_links.createChild ? g_links.createChild(table, parent) : CreatePlainChild(table, parent);
}

UISkinElement* MakeSkinElement(const std::string& name)
{
    return g_links.makeSkinElement ? g_links.makeSkinElement(name) : nullptr;
}

std::string SkinElementName(const UISkinElement* element)
{
    // A null element gives an empty name without the link being called.
    return element && g_links.skinElementName ? g_links.skinElementName(element) : std::string();
}

void DestroySkinElement(UISkinElement* element)
{
    if (element && g_links.destroySkinElement) g_links.destroySkinElement(element);
}

math::Vec2 AdjustSkinSize(const UISkinElement* element, const math::Vec2& size)
{
    return element && g_links.adjustSkinSize ? g_links.adjustSkinSize(element, size) : size;
}

}  // namespace links

}  // namespace ui
