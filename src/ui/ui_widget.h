// The one class every UI element derives from: a node of a named tree of widgets, a holder of
// ten state images and one text field, and a source of 35 numbered events.
//
// The members are defined across several files:
//   ui_widget.cpp         tree, tags, state, geometry, text forwarding, steps, events storage
//   ui_widget_io.cpp      Load, Save, SaveProperties, Clone, CloneTree, CopyBaseTo, CopyFrom
//   ui_widget_render.cpp  drawing, the per-frame Update, the render cache
//   ui_widget_input.cpp   hit tests, pointer handlers, FireEvent, mouse-state events
//   ui_widget_layout.cpp  snapping, KeepInside, stored layout, text fitting
// Positions and sizes are fractions of the screen: 0..1 on both axes, origin top left.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "core/lua_state.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "core/named_set.h"
#include "core/string_utils.h"
#include "ui/ui_sprite.h"
#include "ui/ui_text_field.h"

class Image;
class ImageCache;
class Shader;

namespace script {
class WriteLua;
}

namespace gfx {
// The packed colour with its alpha byte replaced by the whole part of alpha x 255 (alpha 0..1).
num::ColorARGB ColorWithAlpha(num::ColorARGB colour, float alpha);
}  // namespace gfx

namespace ui {

class UIManager;
class UISkinElement;
class UIMover;
class UIWidget;

// The application's view of a widget (app::Widget): forwards to its widget. Every widget
// carries one; UIWidget::AsAppWidget hands it out and FromAppWidget finds the widget again.
class UIWidgetAppView final : public app::Widget {
public:
    explicit UIWidgetAppView(UIWidget& owner) : owner_(owner) {}
    app::Widget* FindChild(const std::string& name) override;
    void SetVisible(bool visible) override;
    void Render() override;
    void SetText(const std::u16string& text) override;
    void SetProgress(float value) override;
    UIWidget& Owner() const { return owner_; }

private:
    UIWidget& owner_;
};

// How many shown and hidden widgets use one image name (CountImageUse).
struct ImageUse {
    std::string name;
    int32_t shown = 0;
    int32_t hidden = 0;
};
using ImageUseSet = num::NamedSet<ImageUse*>;

class UIWidget : public num::NamedList<UIWidget*> {
public:
    // ---- Numbers ----------------------------------------------------------------------------

    // Kind numbers; GetKindName gives the .ui type word.
    enum Kind : int32_t {
        KIND_WIDGET = 0,
        KIND_PANEL = 1,
        KIND_PROGRESS = 2,
        KIND_SLIDER = 3,
        KIND_VERSLIDER = 4,
        KIND_DROPDOWN = 5,
        KIND_MULTILINE = 6,
        KIND_CHECKBOX = 7,
        KIND_FLASH = 8,
        KIND_VIDEO = 9,
        KIND_MOVIE = 10,
        KIND_PARTSYS = 11,
        KIND_PART2D = 12,
        KIND_BANNER = 13,
        KIND_CALENDAR = 14,
        KIND_GRAPH = 15,
        KIND_POLYLINE = 16,
        KIND_FLEXEFFECT = 17,
        KIND_LIST = 18,
        KIND_BIPED = 19,
        KIND_DRAG = 20,
        KIND_ROLLER = 21,
        KIND_SCROLLLIST = 22,
        KIND_TOUCHSCROLL = 23,
        KIND_DIAL = 24,
        KIND_COVERFLOW = 25,
        KIND_AUTOARRANGE = 26,
        KIND_STREAM = 27,
        KIND_VANIM = 28,
        KIND_COUNT = 29,
    };

    // Event numbers; GetEventName gives the .ui key of the event string. The numbering is
    // fixed: code binds delegates by number.
    enum Event : int32_t {
        EVENT_ON_LOAD = 0,
        EVENT_GAIN_FOCUS = 1,
        EVENT_LOOSE_FOCUS = 2,
        EVENT_DRAG = 3,
        EVENT_DROP = 4,
        EVENT_MOUSE_OVER = 5,
        EVENT_MOUSE_OFF = 6,
        EVENT_HOOVER = 7,
        EVENT_LMB_CLICK = 8,
        EVENT_LMB_DBL_CLICK = 9,
        EVENT_LMB_REPEAT = 10,
        EVENT_RMB_CLICK = 11,
        EVENT_RMB_DBL_CLICK = 12,
        EVENT_RMB_REPEAT = 13,
        EVENT_LMB_RELEASE = 14,
        EVENT_RMB_RELEASE = 15,
        EVENT_LMB_LONG_PRESS = 16,
        EVENT_RMB_LONG_PRESS = 17,
        EVENT_SLIDER_CHANGE = 18,
        EVENT_UNKNOWN = 19,
        EVENT_CLIP_STARTED = 20,
        EVENT_CLIP_ENDED = 21,
        EVENT_TEXT_ENTER = 22,
        EVENT_TEXT_INPUT = 23,
        EVENT_CHAR_INPUT = 24,
        EVENT_SELECTED = 25,
        EVENT_UP_KEY = 26,
        EVENT_DOWN_KEY = 27,
        EVENT_LEFT_KEY = 28,
        EVENT_RIGHT_KEY = 29,
        EVENT_TAB_KEY = 30,
        EVENT_GRAPH_RISEN = 31,
        EVENT_GRAPH_DROPPED = 32,
        EVENT_MOVERS_FINISHED = 33,
        EVENT_LAYOUT_MOVED = 34,
        EVENT_COUNT = 35,
    };

    // State sprites: 0 off, 1 over, 2 click, 9 disabled; 3..8 are free for widget classes.
    static constexpr int32_t kSpriteCount = 10;
    static constexpr int32_t kStateOff = 0;
    static constexpr int32_t kStateOver = 1;
    static constexpr int32_t kStateClick = 2;
    static constexpr int32_t kStateDisabled = 9;

    // Snap modes (both axes): 0 none, 1 left/top, 2 center, 3 right/bottom, 4 fill, 5 full,
    // 6 expand.
    enum Snap : int32_t {
        SNAP_NONE = 0,
        SNAP_MIN = 1,
        SNAP_CENTER = 2,
        SNAP_MAX = 3,
        SNAP_FILL = 4,
        SNAP_FULL = 5,
        SNAP_EXPAND = 6,
    };

    // Autofit modes of the text.
    enum Autofit : int32_t {
        AUTOFIT_NONE = 0,
        AUTOFIT_SINGLE = 1,
        AUTOFIT_MULTI = 2,
    };

    struct WIDGET_TAG {
        std::string name;
        std::string value;
    };

    // A bound event callback: function (object, event number, widget). Bound when either part
    // is set.
    using EventFunction = void (*)(void* object, int32_t event, UIWidget* widget);
    struct EventDelegate {
        void* object = nullptr;
        EventFunction function = nullptr;
        bool IsBound() const { return object != nullptr || function != nullptr; }
    };

    // Releases user data handed to SetUserData.
    using UserDataRelease = void (*)(void* data);

    static const char* GetKindName(int32_t kind);
    // "unknown" for 16, 17, 19, 33, 34 and every number outside 0..32.
    static const char* GetEventName(int32_t event);
    // Snap words of the .ui files; any other word (and "none") gives 0, any other mode "none".
    static int32_t ParseSnapHorz(const std::string& word);
    static int32_t ParseSnapVert(const std::string& word);
    static const char* GetSnapHorzName(int32_t mode);
    static const char* GetSnapVertName(int32_t mode);

    // Generated names: "Noname_widget%i" for unnamed loaded widgets, "Clone_%i" for plain clones
    // (classes with a clone of their own keep the source's name), each from its own
    // process-wide counter starting at 0.
    static std::string MakeNonameName();
    static std::string MakeCloneName();
    // Tests: both counters back to 0.
    static void ResetNameCountersForTests();

    // ---- Construction -----------------------------------------------------------------------

    // Not added to the parent's list (AddChild and the loader do that).
    UIWidget(UIWidget* parent, const std::string& name);
    ~UIWidget() override;
    UIWidget(const UIWidget&) = delete;
    UIWidget& operator=(const UIWidget&) = delete;

    // ---- Virtual operations, in slot order ---------------------------------------------------

    // A widget built in code: position, size, UV (0,0)-(1,1), white, rotation 0, the name, the
    // manager's default font, empty text, active; source file "unknown".
    virtual bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size);
    // Reads the common .ui keys of the widget's table, then creates and loads the children.
    // One load (a whole panel file) makes at most kMaxLoadedWidgets children; the rest are
    // refused with a log line naming the file.
    virtual bool Load(const script::LuaObject& table);
    static constexpr int32_t kMaxLoadedWidgets = 1024;
    // One more widget made by the load under way: false (logged once per file) when the file
    // has made its limit. Children and the items a widget makes of its table (drop-down
    // options) count alike.
    static bool ClaimLoadedWidget();
    // Names the file that the loads inside this scope read, for the refusal's log line.
    class LoadScope {
    public:
        explicit LoadScope(const std::string& file);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        bool outermost_;
    };
    // Registers with the localisation table, recurses, then stores the back link on the target
    // of Next.
    virtual void OnLoaded();
    virtual void OnChildAdded(UIWidget* child);
    virtual void OnChildRemoved();
    virtual bool Save(script::WriteLua& writer);
    // Per-frame work: timed steps, fade, sprite and text animation, children; false when hidden.
    virtual bool Update(float dt);
    virtual void LoadImages(bool recursive);
    // Draws the widget and its subtree; false when nothing was drawn.
    virtual bool Render(bool force);
    virtual void RenderOverlay();
    virtual void RenderStateSprite(const math::Vec2& position, const math::Vec2& clipMin, const math::Vec2& clipMax);
    // Called after every event firing.
    virtual void OnEvent(int32_t event, bool handled);
    virtual void ReloadTextures();
    virtual void ReleaseCache(bool destroy);
    virtual void CountImageUse(ImageUseSet& counts, bool ancestorHidden);
    virtual bool OnMouseMove(const math::Vec2& previous, const math::Vec2& point);
    virtual bool OnDrag(const math::Vec2& previous, const math::Vec2& point);
    virtual bool OnDrop(const math::Vec2& dropPosition, int32_t pointer, UIWidget* dragged);
    virtual bool OnHover(const math::Vec2& point);
    virtual bool OnMousePress(const math::Vec2& point, int32_t button);
    virtual bool OnDoubleClick(const math::Vec2& point, int32_t button);
    virtual bool OnMouseUp(const math::Vec2& point, int32_t button);
    virtual bool OnMouseHeld(const math::Vec2& point, int32_t button);
    virtual bool OnMouseRepeat(const math::Vec2& point, int32_t button);
    virtual bool OnLongPress(const math::Vec2& point, int32_t button);
    virtual bool OnMouseWheel(float delta, const math::Vec2& point);
    // The first child-forwarding hook: an active widget passes it to every child.
    virtual bool OnForward(void* data);
    // The graphics device was lost; the base passes it to every child.
    virtual void OnReloadResources();
    virtual bool OnPointerPress(const math::Vec2& point, int32_t pointer);
    virtual bool OnPointerRelease(const math::Vec2& point, int32_t pointer);
    // A visible widget that is hit and clickable, or any child that answers true.
    virtual bool HitTestInteractive(const math::Vec2& point);
    virtual bool ChildrenHitTestInteractive(const math::Vec2& point);
    // The topmost descendant (else this) whose mouse state is above 0 and that is clickable.
    virtual UIWidget* FindHighlighted();
    virtual bool IsClickable();
    virtual bool HitTest(const math::Vec2& point);
    virtual bool HasStateImage(int32_t index) const;
    // Position relative to the parent; moves the non-floating children along.
    virtual void SetPosition(const math::Vec2& position);
    virtual void SetScreenPosition(const math::Vec2& position);
    virtual void StoreLayout();
    // Widens the two corners to include the widget's rectangle and its children's.
    virtual void GetBounds(math::Vec2& minimum, math::Vec2& maximum) const;
    virtual void SetColorPacked(num::ColorARGB colour);
    virtual void SetColor(float r, float g, float b, float a);
    virtual void Show();
    virtual void Hide();
    virtual bool HasDrawableImage() const;
    virtual void SetText(const std::string& text);
    virtual void SetTextW(const std::u16string& text);
    virtual void AppendText(const std::string& text);
    virtual void AppendTextW(const std::u16string& text);
    virtual void RefreshText();
    // Clears the vector unless recursive; appends the children, depth first when recursive.
    virtual void CollectChildren(std::vector<UIWidget*>& out, bool recursive);
    virtual UIWidget* Clone();
    virtual UIWidget* CloneTree();
    virtual void CopyFrom(UIWidget* source, bool recursive);
    virtual void ReloadImages();
    virtual bool HasMovers() const;
    virtual void RefreshFont();
    virtual void OnUseMaskChanged();
    virtual void PreloadImages();
    virtual void Rescale(const math::Vec2& minimum, const math::Vec2& maximum, bool recursive, const math::Vec2& offset);
    virtual bool KeepOnScreen();
    virtual bool KeepInside(const math::Vec2& minimum, const math::Vec2& maximum);
    virtual bool SaveProperties(script::WriteLua& writer);
    // 9 for an inactive widget and 1 for a held one (except while loading); else 1, 2 or 0.
    virtual int32_t GetStateIndex(int32_t state) const;
    // Changes the mouse state and fires "mouse_off" (0) or "mouse_over" (1).
    virtual void SetMouseState(int32_t state);
    virtual void OnChildVisibilityChanged(UIWidget* child);
    // A hidden widget (and its subtree) is forgotten by the UI manager.
    virtual void OnVisibilityChanged(UIWidget* widget);
    virtual void PreRender();
    virtual void PostRender();

    // ---- Tree and lookup ----------------------------------------------------------------------

    // Appends a named child and becomes its parent. False, with nothing changed, for a null or
    // unnamed widget or a name a sibling already holds.
    bool AddChild(UIWidget* child);
    void Rename(const std::string& name);
    // Removes by name; deletes the widget and clears its parent link when asked.
    bool RemoveChild(UIWidget* child, bool deleteChild, bool clearParent);
    // This widget or a descendant by name (case-insensitive), depth first in list order.
    UIWidget* FindChild(const char* name);
    UIWidget* FindChild(const std::string& name);
    UIWidget* FindChildFormat(const char* format, ...) ZEL_PRINTF_FORMAT(2, 3);
    UIWidget* FindSlider(const std::string& name);
    UIWidget* FindVerSlider(const std::string& name);
    UIWidget* FindProgress(const std::string& name);
    UIWidget* FindCheckBox(const std::string& name);
    UIWidget* FindScrollList(const std::string& name);
    UIWidget* FindStreamWidget(const std::string& name);
    // The topmost widget under a point (last children first); null when not visible.
    UIWidget* FindWidgetAt(const math::Vec2& point, bool interactiveOnly);
    // The first active, visible widget of the subtree (in an active, visible tree) with Next.
    UIWidget* FindNextTarget();
    UIWidget* GetRoot();
    // Whether the widget is in this widget's child list (not only pointing here as parent).
    bool IsListed(const UIWidget* child) const;
    // Appends the children carrying the tag (with that value, case-insensitive, when given).
    void CollectByTag(std::vector<UIWidget*>& out, const std::string& tagName, const std::string& value, bool recursive);

    UIWidget* GetParent() const { return parent_; }
    void SetParent(UIWidget* parent) { parent_ = parent; }
    UIManager* GetManager() const { return manager_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetSourceFile() const { return sourceFile_; }
    void SetSourceFile(const std::string& file) { sourceFile_ = file; }
    int32_t GetKind() const { return kind_; }
    void SetKind(int32_t kind) { kind_ = kind; }
    bool IsLoadedPanel() const { return loadedPanel_; }
    void SetLoadedPanel(bool on) { loadedPanel_ = on; }
    bool IsPanelRoot() const { return panelRoot_; }
    void SetPanelRoot(bool on) { panelRoot_ = on; }

    // The application's view of this widget.
    app::Widget* AsAppWidget() { return &appView_; }
    // The widget behind an application view handed out by AsAppWidget; null for any other.
    static UIWidget* FromAppWidget(app::Widget* view);

    // ---- Tags ---------------------------------------------------------------------------------

    // False (and nothing added) when the name is already a tag.
    bool AddTag(const std::string& name, const std::string& value);
    const WIDGET_TAG* FindTag(const std::string& name) const;
    bool HasTag(const std::string& name) const { return FindTag(name) != nullptr; }
    const num::NamedSet<WIDGET_TAG*>& GetTags() const { return tags_; }
    // Tag-list text: "a, b[v], c[]"; entries trimmed, empty ones skipped; duplicates logged.
    void AddTagList(const std::string& list);
    // The tag list text in insertion order (name, "[value]" when not empty), joined by ",".
    std::string GetTagList() const;

    // ---- State --------------------------------------------------------------------------------

    void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }
    void SetActive(bool active);
    bool IsActive() const { return active_; }
    bool IsActiveAndVisibleInTree() const;
    bool IsVisibleInTree() const;
    void SetHeld(bool held);
    bool IsHeld() const { return held_; }
    bool IsFloating() const { return floating_; }
    void SetFloating(bool on) { floating_ = on; }
    bool GetBlockAll() const { return blockAll_; }
    void SetBlockAll(bool on) { blockAll_ = on; }
    bool GetClickThru() const { return clickThru_; }
    void SetClickThru(bool on) { clickThru_ = on; }
    bool GetCanDrag() const { return canDrag_; }
    void SetCanDrag(bool on) { canDrag_ = on; }
    bool IsLoading() const { return loading_; }
    bool IsAnimated() const { return animated_; }
    void SetAnimated(bool on) { animated_ = on; }
    int32_t GetMouseState() const { return mouseState_; }
    int32_t GetPrevMouseState() const { return prevMouseState_; }
    // The state change with its cross-fade; fires no events.
    void SetMouseStateRaw(int32_t state);
    bool IsMouseInside() const { return mouseInside_; }
    void ClearMouseInside() { mouseInside_ = false; }
    float GetStateFadeTime() const { return stateFadeTime_; }
    void SetStateFadeTime(float seconds) { stateFadeTime_ = seconds; }
    const math::Counter& GetStateFade() const { return stateFade_; }

    // ---- Geometry -----------------------------------------------------------------------------

    const math::Vec2& GetScreenPosition() const { return screenPos_; }
    const math::Vec2& GetSize() const { return size_; }
    // Negative components flip the widget on that axis and are stored as absolute values.
    void SetSize(const math::Vec2& size);
    // The layout position, or with absolute the position on the screen through the parents.
    math::Vec2 GetPosition(bool absolute, bool recursive) const;
    // Screen position minus the parent's.
    math::Vec2 GetRelativeScreenPos() const;
    bool GetFlipX() const { return flipX_; }
    bool GetFlipY() const { return flipY_; }
    void SetFlip(bool x, bool y)
    {
        flipX_ = x;
        flipY_ = y;
    }
    const math::Vec2& GetLayoutPosition() const { return layoutPos_; }
    const math::Vec2& GetLayoutSize() const { return layoutSize_; }
    float GetLayoutFontScale() const { return layoutFontScale_; }
    const math::Vec2& GetUV1() const { return uv1_; }
    const math::Vec2& GetUV2() const { return uv2_; }
    float GetRotation() const { return rotation_; }
    // Wrapped into [0, 360); the text field gets it too.
    void SetRotation(float degrees);
    int32_t GetSnapHorz() const { return snapHorz_; }
    int32_t GetSnapVert() const { return snapVert_; }
    void SetSnap(int32_t horz, int32_t vert)
    {
        snapHorz_ = horz;
        snapVert_ = vert;
    }
    const math::Vec2& GetRenderOffset() const { return renderOffset_; }
    float GetRenderZoom() const { return renderZoom_; }
    void SetRenderTransform(const math::Vec2& offset, float zoom)
    {
        renderOffset_ = offset;
        renderZoom_ = zoom;
    }

    // ---- Appearance ---------------------------------------------------------------------------

    UISprite& GetSprite(int32_t index) { return sprites_[static_cast<size_t>(ClampSprite(index))]; }
    const UISprite& GetSprite(int32_t index) const { return sprites_[static_cast<size_t>(ClampSprite(index))]; }
    num::ColorARGB GetColor() const { return colour_; }
    bool IsTiled() const { return tiled_; }
    void SetTiled(bool on) { tiled_ = on; }
    bool GetUseMask() const { return useMask_; }
    // Builds the hit masks of the off, over and click sprites when switched on.
    void SetUseMask(bool on);
    // The image of a mouse state (through GetStateIndex), loading flag set meanwhile.
    void SetImage(int32_t state, const std::string& name);
    void SetStateImage(int32_t index, const std::string& name);
    // The UV rectangle of the current state's sprite.
    void SetStateUV(const math::Vec2& uv1, const math::Vec2& uv2);
    const std::string& GetFontAnimation(int32_t index) const;
    void SetFontAnimation(int32_t index, const std::string& name);
    bool HasFontAnimations() const { return hasFontAnims_; }
    UISkinElement* GetSkinElement() const { return skinElement_; }
    // Takes ownership; the previous element is deleted.
    void SetSkinElement(UISkinElement* element);
    Shader* GetShader() const { return shader_; }
    // Deletes the previous shader when it was owned.
    void SetShader(Shader* shader, bool owned);

    // ---- Render cache (ui_widget_render.cpp) ----------------------------------------------------

    // Stores the render transform and calls Render.
    bool RenderAt(const math::Vec2& offset, float zoom, bool force);
    // Places a sprite through the render transform and mirrors it by the flip flags.
    void DrawSprite(UISprite& sprite, const math::Vec2& position, const math::Vec2& size, float rotation, float scale,
                    num::ColorARGB colour);
    // Draws a sprite over the box (corner, size) with the widget's rotation: a turned sprite is
    // placed by its centre.
    void DrawBoxSprite(UISprite& sprite, const math::Vec2& corner, const math::Vec2& size, num::ColorARGB colour);
    void SetDrawFromCache(bool on);
    bool GetDrawFromCache() const { return drawFromCache_; }
    void SetCacheRect(const math::Vec2& uv1, const math::Vec2& uv2);
    bool IsCacheRectValid() const { return cacheRectValid_; }
    const math::Vec4& GetCacheRect() const { return cacheRect_; }
    bool IsRenderingIntoCache() const;
    void RenderToCache();
    bool RenderCache();
    ImageCache* GetCacheImage() const { return cacheImage_; }

    // ---- Text ---------------------------------------------------------------------------------

    UITextField& GetTextField() { return textField_; }
    const UITextField& GetTextField() const { return textField_; }
    void SetTextColor(float r, float g, float b, float a);
    void SetTextColorPacked(num::ColorARGB colour);
    void SetFont(const std::string& name);
    const std::string& GetFontName() const;
    void SetHJust(const std::string& word);
    void SetVJust(const std::string& word);
    void SetFontScale(float scale);
    float GetFontScale() const;
    // Both edit flags of the text field.
    void SetCanEdit(bool canEdit, bool multiline);
    // The shown text and the text as given, as 8-bit.
    std::string GetText() const;
    std::string GetSourceText() const;
    void SetTextFormat(const char* format, ...) ZEL_PRINTF_FORMAT(2, 3);
    int32_t GetAutofit() const { return autofit_; }
    void SetAutofit(int32_t mode) { autofit_ = mode; }
    bool IsPassword() const { return password_; }
    bool GetUnderline() const { return underline_; }

    // ---- Layout (ui_widget_layout.cpp) ----------------------------------------------------------

    void RestoreLayout();
    // Chooses the text field's font scale so that the text fits the widget.
    void FitTextScale(bool singleLine, float minimum, float maximum);
    // Resizes the widget to its text.
    void SizeToText(bool fitHeight, float margin, bool additive);

    // ---- Input and events (ui_widget_input.cpp, storage in ui_widget.cpp) -----------------------

    // Whether the widget or a child, recursively, is visible, hit and has a drawable image.
    bool HitTestDrawable(const math::Vec2& point);
    // The delegate, else the manager's notification, else the event string through the console.
    bool FireEvent(int32_t event);
    // Re-evaluates the mouse state at the current mouse position; answers BlockAll and hit.
    bool RefreshMouseOver(bool covered);
    bool FirePendingMouseOff();
    bool FirePendingMouseOver();
    // The font animation tied to an event (empty name for most): queued on the text field.
    void ApplyEventFontAnimation(int32_t event);
    // Binds a delegate; false for a number outside 0..34.
    bool SetEvent(int32_t event, const EventDelegate& delegate);
    bool SetEvent(int32_t event, void* object, EventFunction function) { return SetEvent(event, EventDelegate{object, function}); }
    const EventDelegate& GetEventDelegate(int32_t event) const;
    void ClearEvents(bool recursive);
    // Event strings: text run through the console when the event fires and no delegate is bound.
    const std::string& GetEventString(int32_t event) const;
    bool SetEventString(int32_t event, const std::string& text);
    bool IsEnterPending() const { return enterPending_; }
    bool IsLeavePending() const { return leavePending_; }
    void ClearPendingMarks()
    {
        enterPending_ = false;
        leavePending_ = false;
    }

    const std::string& GetTip() const { return tip_; }
    void SetTip(const std::string& tip) { tip_ = tip; }
    const std::string& GetNext() const { return next_; }
    void SetNext(const std::string& next) { next_ = next; }
    const std::string& GetBackLink() const { return backLink_; }
    void SetBackLink(const std::string& back) { backLink_ = back; }
    const std::string& GetCursor() const { return cursor_; }
    void SetCursor(const std::string& cursor) { cursor_ = cursor; }
    bool GetPlaySoundEvent() const { return playSoundEvent_; }
    void SetPlaySoundEvent(bool on) { playSoundEvent_ = on; }
    bool GetDisableOverSound() const { return disableOverSound_; }
    bool GetDisableClickSound() const { return disableClickSound_; }
    void SetDisableSounds(bool over, bool click)
    {
        disableOverSound_ = over;
        disableClickSound_ = click;
    }
    const std::string& GetClickSound() const { return clickSound_; }
    void SetClickSound(const std::string& name) { clickSound_ = name; }
    const std::string& GetOverSound() const { return overSound_; }
    void SetOverSound(const std::string& name) { overSound_ = name; }

    // ---- Timed steps and user data --------------------------------------------------------------

    // Takes ownership and sets the animated mark.
    void AddMover(UIMover* step);
    // MarkDone on every step.
    void StopMovers();
    void DeleteMovers();
    // True when any attached step blocks input.
    bool HasActiveMovers() const;
    std::vector<UIMover*>& GetMovers() { return movers_; }
    // With data already held: releases it first when owned (its release function, else free).
    void SetUserData(void* data, UserDataRelease release);
    void* GetUserData() const { return userData_; }
    void SetUserDataOwned(bool owned) { userDataOwned_ = owned; }

    // ---- Cloning helpers ----------------------------------------------------------------------

    // Copies the manager and parent links, the kind and every cloned field into target.
    void CopyBaseTo(UIWidget* target);

protected:
    static int32_t ClampSprite(int32_t index) { return index < 0 || index >= kSpriteCount ? 0 : index; }
    // Whether a sprite has an image or a sprite-set frame (an instance not loaded yet counts).
    static bool SpriteShows(const UISprite& sprite) { return sprite.HasImage() || sprite.GetInstance() != nullptr; }
    // Recomputes hasFontAnims_ from the ten names.
    void UpdateHasFontAnimations();
    // Gives the text field this widget as owner and its rectangle.
    void UpdateTextArea();
    // What every drawing runs around the widget's own picture: the front timed step's hook, the
    // shader with the widget colour and PreRender; then PostRender. The closing half follows the
    // text and the children: the shader ends and the front step's after-hook runs.
    void BeginRenderHooks();
    void EndRenderHooks();
    // Looks the skin element up by name (null when none of that name).
    static UISkinElement* MakeSkinElement(const std::string& name);
    static std::string GetSkinElementName(const UISkinElement* element);

    // Identity and tree
    UIWidget* parent_;
    UIManager* manager_;
    std::string name_;
    std::string sourceFile_;
    int32_t kind_ = KIND_WIDGET;
    num::NamedSet<WIDGET_TAG*> tags_;
    // Tag names in insertion order: the set itself has no order.
    std::vector<uint32_t> tagOrder_;
    std::string tip_;
    std::string next_;
    std::string backLink_;
    bool loadedPanel_ = false;
    bool panelRoot_ = false;

    // Geometry
    math::Vec2 screenPos_;
    math::Vec2 size_;
    bool flipX_ = false;
    bool flipY_ = false;
    math::Vec2 layoutPos_;
    math::Vec2 layoutSize_;
    float layoutFontScale_ = 1.0f;
    math::Vec2 uv1_{0.0f, 0.0f};
    math::Vec2 uv2_{1.0f, 1.0f};
    float rotation_ = 0.0f;
    int32_t snapHorz_ = SNAP_NONE;
    int32_t snapVert_ = SNAP_NONE;
    math::Vec2 renderOffset_;
    float renderZoom_ = 1.0f;

    // Appearance
    std::array<UISprite, kSpriteCount> sprites_;
    std::array<std::string, kSpriteCount> fontAnims_;
    bool hasFontAnims_ = false;
    num::ColorARGB colour_ = 0xFFFFFFFFu;
    bool tiled_ = false;
    bool useMask_ = false;
    UISkinElement* skinElement_ = nullptr;
    Shader* shader_ = nullptr;
    bool shaderOwned_ = false;
    math::Counter stateFade_{0.0f};
    float stateFadeTime_ = -1.0f;
    bool renderingIntoCache_ = false;
    bool drawFromCache_ = false;
    bool cacheRectValid_ = false;
    math::Vec4 cacheRect_{0.0f, 0.0f, 1.0f, 1.0f};
    ImageCache* cacheImage_ = nullptr;  // a render target of the graphics layer's pool

    // Text
    UITextField textField_;
    int32_t autofit_ = AUTOFIT_NONE;
    bool password_ = false;
    bool underline_ = false;

    // Interaction
    bool active_ = true;
    bool visible_ = true;
    bool floating_ = false;
    bool blockAll_ = false;
    bool clickThru_ = false;
    bool canDrag_ = false;
    int32_t mouseState_ = 0;
    int32_t prevMouseState_ = 0;
    bool mouseInside_ = false;
    bool enterPending_ = false;
    bool leavePending_ = false;
    bool held_ = false;
    bool loading_ = false;
    bool animated_ = false;

    // Sounds and cursor
    bool playSoundEvent_ = true;
    bool disableOverSound_ = false;
    bool disableClickSound_ = false;
    std::string clickSound_;
    std::string overSound_;
    std::string cursor_;

    // Events
    std::array<std::string, EVENT_COUNT> eventStrings_;
    std::array<EventDelegate, EVENT_COUNT> eventDelegates_;

    // Timed steps and user data
    std::vector<UIMover*> movers_;
    void* userData_ = nullptr;
    UserDataRelease userDataRelease_ = nullptr;
    bool userDataOwned_ = true;

private:
    UIWidgetAppView appView_{*this};

    // ---- Added with drawing, input and layout (ui-widget2) ------------------------------------
public:
    // True while the widget exists. Delegates and console commands may delete the widget that
    // fires them: a handler keeps this flag across such calls and stops once it turns false.
    std::shared_ptr<const bool> GetAliveFlag() const { return alive_.flag; }

private:
    struct AliveFlag {
        std::shared_ptr<bool> flag = std::make_shared<bool>(true);
        AliveFlag() = default;
        AliveFlag(const AliveFlag&) = delete;
        AliveFlag& operator=(const AliveFlag&) = delete;
        ~AliveFlag() { *flag = false; }
    };
    AliveFlag alive_;

    // ---- Added with the progress bar (ui-progress) ---------------------------------------------
public:
    // The application's SetProgress on this widget's view; only bars take it.
    virtual void OnAppSetProgress(float value) { (void)value; }
};

}  // namespace ui
