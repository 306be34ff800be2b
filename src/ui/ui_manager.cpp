/*
 * Owns the loaded panels in one bottom-to-top list and drives their update, drawing, fitting and
 * navigation focus. Widgets reach the manager through a table of links, and a destroyed widget
 * comes back through the widget-destroyed event to ForgetWidget, which clears the manager's plain
 * pointers to it. Panel code may change the list while it is being walked, so the passes that can
 * trigger this walk a copy and recheck each entry with IsListed. Modal panels are kept in a
 * separate list and cut off navigation and mouse-over for what lies below them.
 */
#include "ui/ui_manager.h"

#include <algorithm>

#include "app/app_services.h"
#include "core/log.h"
#include "core/profiler.h"
#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "platform/window_handler.h"
#include "text/font_manager.h"
#include "ui/sprite_set.h"
#include "ui/ui_layer.h"
#include "ui/ui_localization.h"
#include "ui/ui_manager_input.h"
#include "ui/ui_text_field.h"
#include "ui/ui_widget.h"
#include "ui/ui_widget_links.h"

namespace ui {

namespace {

// Set by the first manager constructed and cleared by that same one; a further manager leaves it,
// the links and the loading hook alone.
UIManager* g_existing = nullptr;
// Set once the process-wide manager has gone at exit: widgets made after that get none.
bool g_gone = false;
bool g_eastAsianText = false;

// Active and visible, and so is every ancestor.
bool IsShownInTree(const UIWidget* widget)
{
    for (const UIWidget* w = widget; w; w = w->GetParent()) {
        if (!w->IsActive() || !w->IsVisible()) return false;
    }
    return true;
}

} // namespace

void InstallManagerLinks()
{
    WidgetLinks links;
    // After exit has destroyed the static manager, Instance() would return a dead object, so
    // g_gone is tested first.
    links.getManager = []() -> UIManager* { return g_gone ? nullptr : &UIManager::Instance(); };
    links.widgetDestroyed = [](UIWidget* widget) {
        // Goes through Existing() rather than Instance(), so deleting a widget cannot construct a
        // manager.
        if (UIManager* manager = UIManager::Existing()) manager->NotifyWidgetDestroyed(widget);
    };
    links.forgetWidget = [](UIWidget* widget) {
        if (UIManager* manager = UIManager::Existing()) manager->ForgetHiddenWidget(widget);
    };
    links.defaultFontName = [] { return std::string(UIManager::kDefaultFontName); };
    links.createChild = [](const script::LuaObject& table, UIWidget* parent) {
        return UIManager::Instance().CreateWidgetFromTable(parent, table);
    };
    SetWidgetLinks(links);
}

namespace {

// Before main, so that the first widget already builds the manager (the link table is
// constant-initialised and ready for this).
[[maybe_unused]] const bool g_managerLinksInstalled = (InstallManagerLinks(), true);

} // namespace

// ---- Access and life -------------------------------------------------------------------------

UIManager& UIManager::Instance()
{
    static UIManager manager;
    return manager;
}

UIManager* UIManager::Existing() { return g_existing; }

UIManager::UIManager()
{
    invalidPanels_.InitBuckets(8);
    invalidPanels_.SetOwnsEntries(true);
    invalidPanels_.SetCaseInsensitive(true);
    // Registered in the constructor, before outside code can add a listener. ForgetWidget depends
    // on this entry: without it, destroyed widgets would stay in the panel list and the other
    // pointers.
    widgetEvents_[0].AddListener(this, &UIManager::OnWidgetDestroyedCallback);
    if (!g_existing) {
        g_existing = this;
        InstallManagerLinks();
        // Built first, the sprite set goes after us at exit: panels deleted then still find it.
        SpriteSet::Instance();
        // Sprite files loading during a loading screen keep it alive through our callback.
        SpriteSet::SetLoadingHook([] {
            if (UIManager* manager = UIManager::Existing()) manager->CallLoadingCallback();
        });
    }
}

UIManager::~UIManager()
{
    // Runs while g_existing still points here, so the widgets' destructors can still reach
    // NotifyWidgetDestroyed. Clearing the pointer first would cut that path.
    DeleteAllPanels();
    panelVariants_.clear();
    invalidPanels_.Clear();
    if (g_existing == this) {
        g_existing = nullptr;
        g_gone = true;
        SpriteSet::SetLoadingHook(nullptr);
    }
}

void UIManager::CallLoadingCallback()
{
    if (loadingCallback_) loadingCallback_(loadingUser_);
}

// ---- Panel list --------------------------------------------------------------------------------

bool UIManager::IsListed(const UIWidget* widget) const
{
    // Compares addresses without dereferencing the widget, which is why the walks over copied
    // lists can pass a pointer whose panel has been deleted meanwhile.
    return widget && std::find(panels_.begin(), panels_.end(), widget) != panels_.end();
}

void UIManager::AddLoadedPanel(UIWidget* widget)
{
    if (!widget) return;
    if (!IsListed(widget)) panels_.push_back(widget);
    widget->SetLoadedPanel(true);
}

UIWidget* UIManager::AddEmptyPanel(const std::string& name)
{
    // Ownership passes to the panel list: the caller gets a plain pointer, and the widget is
    // deleted by RemovePanel with del set or by DeleteAllPanels.
    auto* widget = new UIWidget(nullptr, name);
    AddLoadedPanel(widget);
    return widget;
}

UIWidget* UIManager::FindPanel(const std::string& name) const
{
    for (UIWidget* panel : panels_) {
        if (num::EqualsNoCase(panel->GetName(), name)) return panel;
    }
    return nullptr;
}

UIWidget* UIManager::FindPanelByFile(const std::string& fileName) const
{
    for (UIWidget* panel : panels_) {
        if (num::EqualsNoCase(panel->GetSourceFile(), fileName)) return panel;
    }
    return nullptr;
}

UIWidget* UIManager::FindWidgetInPanels(const std::string& name) const
{
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
        if (UIWidget* hit = (*it)->FindChild(name)) return hit;
    }
    return nullptr;
}

bool UIManager::RemovePanel(UIWidget* widget, bool del)
{
    auto it = std::find(panels_.begin(), panels_.end(), widget);
    if (!widget || it == panels_.end()) return false;
    // Erased before the delete, because the destructor's notification also edits panels_ and would
    // invalidate the iterator.
    panels_.erase(it);
    if (del) {
        delete widget;
    } else {
        widget->SetLoadedPanel(false);
    }
    return true;
}

void UIManager::MovePanelToTop(UIWidget* widget)
{
    auto it = std::find(panels_.begin(), panels_.end(), widget);
    if (!widget || it == panels_.end()) return;
    // Taken out first so the search below does not meet the widget itself. With visible panels on
    // layers 1, 3 and 5, a widget of layer 2 lands just before the 3. Hidden panels and panels
    // without a layer are passed over, and a widget without a layer goes to the end.
    panels_.erase(it);

    const UIPanelLayer& layers = UIPanelLayer::GetInstance();
    const int32_t layer = layers.HasLayers() ? layers.GetPanelLayer(widget->GetName()) : UIPanelLayer::kNoLayer;
    if (layer != UIPanelLayer::kNoLayer) {
        for (auto other = panels_.begin(); other != panels_.end(); ++other) {
            if (!(*other)->IsVisible()) continue;
            const int32_t otherLayer = layers.GetPanelLayer((*other)->GetName());
            if (otherLayer != UIPanelLayer::kNoLayer && otherLayer > layer) {
                // The insertion may invalidate the loop's iterators, so the function leaves at
                // once.
                panels_.insert(other, widget);
                return;
            }
        }
    }
    panels_.push_back(widget);
}

void UIManager::MovePanelBefore(UIWidget* widget, UIWidget* other)
{
    auto it = std::find(panels_.begin(), panels_.end(), widget);
    if (!widget || it == panels_.end()) return;
    const auto k = static_cast<int32_t>(it - panels_.begin());
    auto otherIt = std::find(panels_.begin(), panels_.end(), other);
    const int32_t j = (other && otherIt != panels_.end()) ? static_cast<int32_t>(otherIt - panels_.begin()) : 0;
    // The widget already sits directly before other, so nothing has to move.
    if (j == k + 1) return;
    panels_.erase(it);
    // Erasing shifts later entries down by one. In [A, B, C, D], moving A before C gives k = 0, j
    // = 2 and at = 1, hence [B, A, C, D]; moving D before B gives k = 3, j = 1 and at = 1, hence
    // [A, D, B, C].
    const int32_t at = k < j ? j - 1 : j;
    panels_.insert(panels_.begin() + at, widget);
}

int32_t UIManager::GetPanelIndex(const UIWidget* widget) const
{
    auto it = std::find(panels_.begin(), panels_.end(), widget);
    if (!widget || it == panels_.end()) return 0;
    return static_cast<int32_t>(it - panels_.begin());
}

UIWidget* UIManager::GetTopPanel(bool visibleOnly, int32_t* outIndex) const
{
    // The index is signed so that an empty list starts at -1 and skips the loop; an unsigned one
    // would wrap round.
    for (auto i = static_cast<int32_t>(panels_.size()) - 1; i >= 0; --i) {
        UIWidget* panel = panels_[static_cast<size_t>(i)];
        if (visibleOnly && !panel->IsVisible()) continue;
        if (outIndex) *outIndex = i;
        return panel;
    }
    return nullptr;
}

void UIManager::CollectPanels(std::vector<UIWidget*>& out) const
{
    for (UIWidget* panel : panels_) {
        if (panel->IsVisible()) out.push_back(panel);
    }
}

void UIManager::HideAllPanels()
{
    // A hidden panel's handlers may touch the list; walk a copy.
    const std::vector<UIWidget*> panels = panels_;
    for (UIWidget* panel : panels) {
        // The handlers of one panel may delete another that is still in the copy, so membership is
        // tested before the pointer is used.
        if (IsListed(panel)) panel->SetVisible(false);
    }
}

void UIManager::DeleteAllPanels()
{
    // Each deletion tells us through the destroyed notification; the list is already empty by
    // then, so nothing is forgotten twice and no iterator goes stale.
    std::vector<UIWidget*> panels;
    panels.swap(panels_);
    for (UIWidget* panel : panels) delete panel;
    UIWidget* tips = tipsPanel_;
    // The members are cleared before the delete, so code reached from the destructor finds no tips
    // panel instead of one half destroyed.
    tipsPanel_ = nullptr;
    currentTip_ = nullptr;
    delete tips;
}

// ---- Frame -------------------------------------------------------------------------------------

bool UIManager::GetUsableRect(math::Vec4& rect)
{
    WindowHandler* window = WindowHandler::GetInstance();
    if (!window) return false;
    window->GetScreenMargins(rect.x, rect.y, rect.z, rect.w);
    return true;
}

void UIManager::FitPanel(UIWidget* panel, const math::Vec4& rect)
{
    math::Vec4 r = rect;
    const UIWidget* parent = panel->GetParent();
    // A panel inside a parent is limited to the overlap of both rectangles, unless it floats. With
    // a screen of 0, 0, 1, 1 and a parent at (0.25, 0.1) of size (0.5, 0.6), the result is 0.25,
    // 0.1, 0.75, 0.7.
    if (parent && !panel->IsFloating()) {
        const math::Vec2 pos = parent->GetScreenPosition();
        const math::Vec2 size = parent->GetSize();
        r.x = std::max(r.x, pos.x);
        r.y = std::max(r.y, pos.y);
        r.z = std::min(r.z, pos.x + size.x);
        r.w = std::min(r.w, pos.y + size.y);
    }
    panel->Rescale(math::Vec2(r.x, r.y), math::Vec2(r.z, r.w), true, math::Vec2(0.0f, 0.0f));
}

void UIManager::RescalePanels(bool visibleOnly, UIWidget* panel, bool now, bool notify)
{
    // Deferral applies to the full pass alone; a single panel or a visible-only pass runs at once
    // whatever now says. A deferred request does not keep notify either: Update fires the event
    // after its own pass.
    if (!panel && !visibleOnly) {
        if (!now) {
            rescalePending_ = true;
            return;
        }
        // This full pass covers any request still waiting, so Update need not repeat it.
        rescalePending_ = false;
    }
    math::Vec4 rect;
    if (!GetUsableRect(rect)) return;
    if (panel) {
        FitPanel(panel, rect);
    } else {
        const std::vector<UIWidget*> panels = panels_;
        for (UIWidget* p : panels) {
            if (!IsListed(p) || (visibleOnly && !p->IsVisible())) continue;
            FitPanel(p, rect);
        }
    }
    if (notify) rescaleEvent_.Fire(this);
}

void UIManager::Update(float frameTime)
{
    util::ProfilingScope timing("UI");

    // 1. A deferred rescale waits for a usable device.
    if (rescalePending_) {
        Graphics* graphics = Graphics::GetInstance();
        if (graphics && graphics->IsDeviceUsable()) {
            // Cleared before panels and listeners run, so a deferred rescale requested by one of
            // them stays pending for the next update.
            rescalePending_ = false;
            math::Vec4 rect;
            if (GetUsableRect(rect)) {
                const std::vector<UIWidget*> panels = panels_;
                for (UIWidget* p : panels) {
                    if (IsListed(p)) FitPanel(p, rect);
                }
                rescaleEvent_.Fire(this);
            }
        }
    }

    // 2. The navigation widget stays valid; without one the first linked widget takes over.
    RefreshNavigationWidget();

    // 3. Every panel, visible or not, topmost first. An update may remove panels: walk a copy
    // and skip those that left.
    {
        // A panel added during this walk is not in the copy and gets its first update in the next
        // frame.
        const std::vector<UIWidget*> panels = panels_;
        for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
            if (IsListed(*it)) (*it)->Update(frameTime);
        }
    }

    // 4. Tips.
    UpdateTips(frameTime);

    // 5. Where the drag started.
    if (dragWidget_) {
        FontManager::GetInstance().Printf(math::Vec2(0.2f, 0.2f), "%.2f, %.2f", static_cast<double>(dragStart_.x),
                                          static_cast<double>(dragStart_.y));
    }

    // 6. Mouse-over state, covered below the first blocking panel.
    if (mouseOverRefresh_) {
        bool covered = false;
        const std::vector<UIWidget*> panels = panels_;
        for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
            if (!IsListed(*it)) continue;
            // RefreshMouseOver stands on the left of the || so that it runs for every listed
            // panel. Those below the blocking one are still called, with covered true, and can
            // drop their mouse-over state.
            if ((*it)->RefreshMouseOver(covered) || IsShownModal(*it)) covered = true;
        }
        mouseOverRefresh_ = false;
    }
}

void UIManager::Render(const math::Vec2& offset, float zoom)
{
    util::ProfilingScope timing("UI_Render");
    if (!enabled_) return;
    for (UIWidget* panel : panels_) {
        // Only the panel's own visibility is tested here. The list runs bottom to top, so later
        // panels paint over earlier ones, and each overlay goes down before the next panel starts.
        if (!panel->IsVisible()) continue;
        panel->RenderAt(offset, zoom, false);
        panel->RenderOverlay();
    }
    // An open drop-down's list lies over every panel, also those above the drop-down's own.
    if (auto* openList = dynamic_cast<UIDropDownOpenFlag*>(dropDown_)) {
        if (openList->IsOpen() && dropDown_->IsVisibleInTree()) openList->RenderOpenList();
    }
    // A screen the state's update opened after this manager's update is framed this frame.
    RefreshNavigationWidget();
    // Drawn after the panels and an open list but before the tips and the dragged widget, which
    // therefore lie over the frame.
    RenderNavigationFrame(offset, zoom);
    if (tipsPanel_) {
        tipsPanel_->Render(false);
        tipsPanel_->RenderOverlay();
    }
    if (dragWidget_) dragWidget_->Render(true);
}

UIWidget* UIManager::RefreshNavigationWidget()
{
    // A widget that is hidden, inactive or under a modal panel is dropped first, so that the
    // search below can replace it in the same call.
    if (navigationWidget_ && (!IsShownInTree(navigationWidget_) || IsBelowModalPanel(navigationWidget_))) {
        navigationWidget_ = nullptr;
    }
    if (!navigationWidget_) {
        for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
            if (UIWidget* target = (*it)->FindNextTarget()) {
                navigationWidget_ = target;
                break;
            }
            // The modal panel's own tree has been searched by now; stopping here keeps the choice
            // from falling to a panel beneath it. If nothing was found, the result stays null.
            if (IsShownModal(*it)) break;
        }
    }
    return navigationWidget_;
}

UIWidget* UIManager::GetFramedWidget() const
{
    if (!navigationFrameShown_ || !navigationWidget_) return nullptr;
    // Checked again because SetNavigationWidget stores any pointer unchecked and the widget may
    // have been hidden since the last refresh.
    if (!navigationWidget_->IsActiveAndVisibleInTree() || IsBelowModalPanel(navigationWidget_)) return nullptr;
    return navigationWidget_;
}

void UIManager::RenderNavigationFrame(const math::Vec2& offset, float zoom) const
{
    const UIWidget* widget = GetFramedWidget();
    Graphics* graphics = Graphics::GetInstance();
    if (!widget || !graphics) return;
    // A light band inside a dark one reads on pale and on dark pictures alike.
    constexpr float kInnerPixels = 3.0f;
    constexpr float kOuterPixels = 2.0f;
    constexpr float kGapPixels = 2.0f;
    constexpr num::ColorARGB kInner = 0xFFFFD23Cu;
    constexpr num::ColorARGB kOuter = 0xE0301040u;
    // Converts pixel widths to the screen fractions used for positions. Zoom scales the widget's
    // rectangle but not the bands, which keep their thickness in pixels.
    const float px = gfx::GetInvScreenWidth();
    const float py = gfx::GetInvScreenHeight();
    const math::Vec2 topLeft = (widget->GetScreenPosition() - offset) * zoom;
    const math::Vec2 size = widget->GetSize() * zoom;
    // Two rings of four quads, each quad being two triangles of three vertices: 48 in all. Another
    // ring needs a larger array, since BuildQuad writes at vertices + count without knowing the
    // limit.
    Vertex2D vertices[6 * 8];
    int count = 0;
    const auto ring = [&](float inset, float width, num::ColorARGB colour) {
        // inset is the gap between the widget and the band's inner edge. For a widget 100 pixels
        // wide, inset 5 and width 2 give an outer width of 100 + 2 * 7 = 114 pixels.
        const math::Vec2 a(topLeft.x - (inset + width) * px, topLeft.y - (inset + width) * py);
        const math::Vec2 outer(size.x + 2.0f * (inset + width) * px, size.y + 2.0f * (inset + width) * py);
        const math::Vec2 band(width * px, width * py);
        const math::Vec2 uv(0.0f, 0.0f);
        count += gfx::BuildQuad(a, {outer.x, band.y}, uv, uv, colour, vertices + count);
        count += gfx::BuildQuad({a.x, a.y + outer.y - band.y}, {outer.x, band.y}, uv, uv, colour, vertices + count);
        // The side strips are shorter by one band at each end, because the top and bottom strips
        // already fill the corners. Overlapping there would blend the partly transparent outer
        // colour twice.
        count += gfx::BuildQuad({a.x, a.y + band.y}, {band.x, outer.y - 2.0f * band.y}, uv, uv, colour,
                                vertices + count);
        count += gfx::BuildQuad({a.x + outer.x - band.x, a.y + band.y}, {band.x, outer.y - 2.0f * band.y}, uv, uv,
                                colour, vertices + count);
    };
    // The light band covers 2 to 5 pixels from the widget and the dark one 5 to 7, so they touch
    // without overlapping. The dark inset is built from the light band's width and follows it when
    // that changes.
    ring(kGapPixels + kInnerPixels, kOuterPixels, kOuter);
    ring(kGapPixels, kInnerPixels, kInner);
    // The quads carry colour alone, with all texture coordinates zero, so a texture left bound by
    // earlier drawing must not tint them.
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

// ---- Text, images and devices --------------------------------------------------------------------

void UIManager::RefreshTexts()
{
    for (UIWidget* panel : panels_) panel->RefreshText();
    if (tipsPanel_) tipsPanel_->RefreshText();
}

void UIManager::RefreshFonts()
{
    for (UIWidget* panel : panels_) panel->RefreshFont();
    if (tipsPanel_) tipsPanel_->RefreshFont();
}

void UIManager::ReloadImages()
{
    // The fonts and the sprite language are switched before the panels reload, so that images are
    // looked up under the new language. The localized images are dropped last, once panels and
    // tips have reloaded.
    UILocalization::GetInstance().ApplyLanguage(language_);
    SpriteSet::SetLanguage(language_);
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) (*it)->ReloadImages();
    if (tipsPanel_) tipsPanel_->ReloadImages();
    SpriteSet::Instance().DropLocalizedImages();
}

void UIManager::ReleaseDeviceObjects()
{
    for (UIWidget* panel : panels_) panel->OnReloadResources();
}

void UIManager::SetEastAsianText(bool on) { g_eastAsianText = on; }
bool UIManager::IsEastAsianText() { return g_eastAsianText; }

void UIManager::RunConsoleCommand(const std::string& text) { app::GetConsole().Execute(text); }

bool UIManager::SetLanguage(const std::string& language)
{
    // The name becomes a folder of image paths: a plain word only.
    if (language.empty() || language.find_first_of("/\\") != std::string::npos ||
        language.find("..") != std::string::npos) {
        LOG_MSG(MSG_ERROR) << "UI language refused, not a plain name: \"" << language << "\"";
        return false;
    }
    // Stores the name and nothing more; widgets and sprites change when ReloadImages runs.
    language_ = language;
    return true;
}

// ---- Notifications -------------------------------------------------------------------------------

num::NotifyEvent<UIWidget>* UIManager::GetWidgetEvent(int32_t index)
{
    if (index < 0 || index >= kWidgetEventCount) return nullptr;
    return &widgetEvents_[index];
}

void UIManager::NotifyWidgetDestroyed(UIWidget* widget) { widgetEvents_[0].Fire(widget); }

void UIManager::OnWidgetDestroyedCallback(UIWidget* sender, void* listener, uint32_t)
{
    // The event hands back the pointer given to AddListener in the constructor, which is this
    // manager.
    static_cast<UIManager*>(listener)->ForgetWidget(sender);
}

// Called from a widget's destructor, so the widget serves as an address to compare and is not
// dereferenced. A new member that holds a widget pointer needs a line here, or it will dangle
// after the deletion.
void UIManager::ForgetWidget(UIWidget* widget)
{
    if (!widget) return;
    panels_.erase(std::remove(panels_.begin(), panels_.end(), widget), panels_.end());
    if (focusWidget_ == widget) focusWidget_ = nullptr;
    if (navigationWidget_ == widget) navigationWidget_ = nullptr;
    if (dropDown_ == widget) dropDown_ = nullptr;
    if (dragWidget_ == widget) dragWidget_ = nullptr;
    if (captureWidget_ == widget) captureWidget_ = nullptr;
    if (tipsPanel_ == widget) tipsPanel_ = nullptr;
    if (currentTip_ == widget) currentTip_ = nullptr;
    // The text field is asked for its owner, so it must still be alive when its widget's destroyed
    // event fires.
    if (focusedTextField_ && focusedTextField_->GetOwner() == widget) focusedTextField_ = nullptr;
    for (auto& list : pressed_) list.erase(std::remove(list.begin(), list.end(), widget), list.end());
    modalPanels_.erase(std::remove(modalPanels_.begin(), modalPanels_.end(), widget), modalPanels_.end());
}

void UIManager::SetModalPanel(UIWidget* panel, bool modal)
{
    if (!panel) return;
    const auto it = std::find(modalPanels_.begin(), modalPanels_.end(), panel);
    // Each panel is entered at most once, so a single call with false undoes any number of calls
    // with true. The mark is independent of visibility, and a hidden modal panel blocks nothing
    // until it is shown.
    if (modal && it == modalPanels_.end()) modalPanels_.push_back(panel);
    if (!modal && it != modalPanels_.end()) modalPanels_.erase(it);
}

bool UIManager::IsModalPanel(const UIWidget* panel) const
{
    return std::find(modalPanels_.begin(), modalPanels_.end(), panel) != modalPanels_.end();
}

bool UIManager::IsShownModal(const UIWidget* panel) const
{
    return panel && IsModalPanel(panel) && IsShownInTree(panel);
}

bool UIManager::IsBelowModalPanel(const UIWidget* widget) const
{
    // Most calls end here while no panel is modal, before the parent walk and the list search.
    if (!widget || modalPanels_.empty()) return false;
    const UIWidget* root = widget;
    while (root->GetParent()) root = root->GetParent();
    const auto at = std::find(panels_.begin(), panels_.end(), root);
    // A tree whose root is not in the panel list has no place in the order and does not count as
    // covered.
    if (at == panels_.end()) return false;
    // The search starts one above the widget's own panel, so a modal panel does not block its own
    // children. In [A, M, B] with M modal and shown, widgets of A are below it, those of M and B
    // are not.
    return std::any_of(at + 1, panels_.end(), [this](const UIWidget* panel) { return IsShownModal(panel); });
}

void UIManager::ResetForTests()
{
    // Comes first, while the remaining state is intact, because each deletion still runs through
    // ForgetWidget. The event listeners are left registered, the manager's own among them, so
    // later deletions keep being noticed.
    DeleteAllPanels();
    focusWidget_ = navigationWidget_ = dropDown_ = dragWidget_ = captureWidget_ = nullptr;
    navigationFrameShown_ = false;
    dragStart_ = math::Vec2();
    focusedTextField_ = nullptr;
    for (auto& list : pressed_) list.clear();
    modalPanels_.clear();
    loadingCallback_ = nullptr;
    loadingUser_ = nullptr;
    enabled_ = true;
    mouseOverRefresh_ = false;
    rescalePending_ = false;
    currentTipId_.clear();
    SetTipOwner(nullptr);
    tipDelay_ = math::Counter();
    mousePosition_ = math::Vec2();
    language_ = kDefaultLanguage;
    camera_ = nullptr;
    invalidPanels_.Clear();
    panelVariants_.clear();
    releasingCapture_ = false;
    // Qualified because the manager's own SetEnabled hides the three inherited ones. That one sets
    // enabled_, while these switch the listeners, so both kinds have to be restored.
    input::KeyboardListener::SetEnabled(true);
    input::MouseListener::SetEnabled(true);
    input::GestureListener::SetEnabled(true);
}

} // namespace ui
