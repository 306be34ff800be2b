/*
 * Animates elements that stand for widgets of a UI panel, drawing them from pictures kept in the
 * shared atlas cache. The holder finds or opens the panel, watches whether it still lives and
 * hands out the pictures; the cutscene owns the elements and runs their timelines. Loading goes in
 * a fixed order: panel, native size, elements, then editor and length. Each tick rebuilds the
 * atlas first, then advances the timelines, then ticks the elements. Panels belong to the UI
 * manager and may vanish at any time, so they are reached through alive flags.
 */
#include "cutscene/ui_cutscene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "cutscene/cutscene_timeline.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "platform/mouse.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace cutscene {

using script::LuaObject;
using SH = script::ScriptHelper;

namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// unsigned char casts are needed since tolower is undefined for negative values, which a plain
// char above 127 can have.
bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// ---- The holder ---------------------------------------------------------------------------------

void UICutsceneHolder::ReleaseRenderTargets()
{
    AtlasCache::GetInstance().ReleaseRenderTargets();
}

void UICutsceneHolder::Invalidate()
{
    AtlasCache::GetInstance().SetDirty(true);
}

void UICutsceneHolder::Render(const math::Vec2& offset, float scale)
{
    ui::UIWidget* panel = GetPanel();
    if (!panel) return;
    // This copy of the flag outlives the panel, so it can still be read if showing or drawing the
    // panel destroys it. That is why it is tested after each call, before the panel is touched
    // again.
    const std::shared_ptr<const bool> alive = panel->GetAliveFlag();
    panel->SetVisible(true);
    if (!*alive) return;
    panel->RenderAt(offset, scale, false);
    if (!*alive) return;
    // The panel is shown only for the length of this draw and is left hidden, whatever its state
    // was before.
    panel->SetVisible(false);
}

void UICutsceneHolder::Tick(float)
{
    AtlasCache::GetInstance().Rebuild();
}

// The old panel is forgotten before anything can fail, so a refused name or a failed load leaves
// the holder empty instead of pointing at the previous panel.
void UICutsceneHolder::LoadPanel(const std::string& fileName)
{
    fileName_ = fileName;
    panel_ = nullptr;
    panelAlive_.reset();
    // The name comes from a data file: it reaches files only inside the data folder.
    if (!vfs::IsDataRelative(fileName)) {
        LOG_MSG(MSG_BADDATA) << "Refusing UI file outside the data folder: " << fileName;
        return;
    }
    ui::UIManager& manager = ui::UIManager::Instance();
    // A panel already open for this file is shared instead of being added a second time.
    ui::UIWidget* panel = manager.FindPanelByFile(fileName);
    if (!panel) panel = manager.AddPanel(fileName);
    if (!panel) return;
    panel_ = panel;
    panelAlive_ = panel->GetAliveFlag();
    if (HidePanels) panel->SetVisible(false);
    // Hiding may have destroyed the panel. Clearing panel_ also keeps FindPanelAgain from loading
    // the same file over and over.
    if (!*panelAlive_) panel_ = nullptr;
}

// panel_ is not owned and may dangle; the flag decides whether it may be handed out. When the
// panel dies panel_ keeps its old value, and FindPanelAgain relies on that.
ui::UIWidget* UICutsceneHolder::GetPanel() const
{
    return panelAlive_ && *panelAlive_ ? panel_ : nullptr;
}

ui::UIWidget* UICutsceneHolder::FindPanelAgain()
{
    if (ui::UIWidget* panel = GetPanel()) return panel;
    // A non-null panel_ with no live panel means one was loaded and has died since, so its file is
    // loaded again. After a failed or refused load panel_ is null and no retry is made.
    if (panel_ && !fileName_.empty()) LoadPanel(fileName_);
    return GetPanel();
}

AtlasCache::AtlasEntry* UICutsceneHolder::AcquireWidgetImageByName(const std::string& widgetName, bool withChildren)
{
    ui::UIWidget* panel = FindPanelAgain();
    if (!panel) return nullptr;
    ui::UIWidget* widget = panel->FindChild(widgetName);
    if (!widget) return nullptr;
    return AcquireWidgetImage(widget, withChildren);
}

// Returns the cached picture of the widget, made on first request, or null without a live panel or
// when the cache does not take the new entry. A picture found again is moved to the widget's
// present rectangle and redrawn only if something changed.
AtlasCache::AtlasEntry* UICutsceneHolder::AcquireWidgetImage(ui::UIWidget* widget, bool withChildren)
{
    ui::UIWidget* panel = GetPanel();
    if (!widget || !panel) return nullptr;
    // The panel's name is part of the key so that widgets of the same name in two panels get
    // separate pictures: "Title" in "Main" becomes "TitleMain".
    const std::string key = widget->GetName() + panel->GetName();
    AtlasCache& atlas = AtlasCache::GetInstance();
    AtlasCache::AtlasEntry* found = atlas.FindEntry(key, withChildren);
    // Records who is drawn and where. The rectangle starts as the widget's own box, so position
    // (0.2, 0.3) and size (0.1, 0.05) end at (0.3, 0.35); with children, GetBounds then works on
    // those two corners.
    auto placeOver = [widget, withChildren](AtlasCache::AtlasEntry& entry) {
        entry.owner = widget;
        entry.ownerAlive = widget->GetAliveFlag();
        entry.topLeft = widget->GetScreenPosition();
        entry.bottomRight = entry.topLeft + widget->GetSize();
        if (withChildren) widget->GetBounds(entry.topLeft, entry.bottomRight);
    };
    if (found) {
        // A reloaded panel has new widgets under the old names, and a changed with-children
        // flag changes the rectangle drawn: either way the picture is made again.
        const bool stale = found->owner != widget || !found->ownerAlive || !*found->ownerAlive;
        // Both the stale test and these copies have to come before placeOver, which overwrites the
        // owner, its flag and the rectangle.
        const math::Vec2 oldTopLeft = found->topLeft;
        const math::Vec2 oldBottomRight = found->bottomRight;
        placeOver(*found);
        // The comparison is exact, so even the smallest move or resize has the atlas redrawn.
        if (stale || oldTopLeft.x != found->topLeft.x || oldTopLeft.y != found->topLeft.y ||
            oldBottomRight.x != found->bottomRight.x || oldBottomRight.y != found->bottomRight.y) {
            atlas.SetDirty(true);
        }
        return found;
    }
    auto* entry = new AtlasCache::AtlasEntry;
    entry->name = key;
    placeOver(*entry);
    entry->draw = &RenderWidgetImage;
    entry->user = nullptr;
    entry->renderFlag = withChildren;
    AtlasCache::AtlasEntry* added = atlas.AddEntry(entry);
    // If the cache returned another entry or holds no reference to this one, it has not taken
    // ownership, so the entry is freed here.
    if (added != entry || entry->refCount == 0) {
        delete entry;
        return nullptr;
    }
    return added;
}

// ---- The cutscene -------------------------------------------------------------------------------

UICutscene::~UICutscene()
{
    Clear();
}

// The holder and its panel stay; a later load replaces them only if its file names a UI file.
bool UICutscene::Clear()
{
    // The editor lets go of the elements (its rows, selection and brush) before they go.
    if (editor_) editor_->ResetEditor();
    elements_.clear();
    time_ = 0.0f;
    looping_ = true;
    paused_ = true;
    return true;
}

void UICutscene::Tick(float dt, bool force)
{
    if (holder_) holder_->Tick(dt);
    // A forced tick moves the timelines even while paused or being edited. The elements' own Tick
    // below runs in either case.
    if (force || (!editor_ && !paused_)) {
        time_ += dt;
        for (auto& element : elements_) element->AdvanceTime(dt);
    }
    for (auto& element : elements_) element->Tick(dt);
    if (editor_) editor_->TickEditor(dt);
}

void UICutscene::Render(const math::Vec2& offset, float scale)
{
    // The preview draws the whole screen at half size, and the box from 0.25 to 0.75 marks its
    // edges: 0.5 wide, as a screen of width 1 is at scale 0.5.
    if (editor_ && halfSizePreview_) {
        renderOffset_ = math::Vec2(-0.5f, -0.5f);
        renderScale_ = 0.5f;
        dd::Manager::GetInstance().AddBox2D(math::Vec2(0.25f, 0.25f), math::Vec2(0.75f, 0.75f), 0xFFFFFFFFu);
    } else {
        renderOffset_ = offset;
        renderScale_ = scale;
    }
    // The panel itself is drawn only as a backdrop in the editor; in normal play just the elements
    // appear.
    if (holder_ && showUIFile_ && editor_) holder_->Render(renderOffset_, renderScale_);
    for (auto& element : elements_) element->Render(renderOffset_, renderScale_);
    // The editor gets the caller's offset and scale, not the preview's, so its own drawing is not
    // shrunk.
    if (editor_) editor_->RenderEditor(offset, scale);
}

void UICutscene::DebugRender(const math::Vec2& offset, float scale)
{
    for (auto& element : elements_) element->DebugRender(offset, scale);
    AtlasCache::GetInstance().DebugDraw();
}

bool UICutscene::Save(script::WriteLua& writer)
{
    writer.BeginTable("UICutscene");
    writer.BeginTable("Settings");
    // The file name is taken from the live panel, so without one no "UIFile" is written.
    if (ui::UIWidget* panel = holder_ ? holder_->GetPanel() : nullptr) {
        writer.WriteString("UIFile", panel->GetSourceFile());
    }
    // Keys in memory are already at the current screen's size.
    writer.WriteInt("NativeWidth", static_cast<int32_t>(gfx::GetScreenWidth()));
    writer.WriteInt("NativeHeight", static_cast<int32_t>(gfx::GetScreenHeight()));
    writer.EndTable();
    writer.BeginTable("Elements");
    // List order is also the drawing order, so it has to survive saving and loading.
    for (auto& element : elements_) element->Save(writer);
    writer.EndTable();
    writer.EndTable(false);
    return true;
}

bool UICutscene::LoadState(lua_State* state)
{
    Graphics* graphics = Graphics::GetInstance();
    // The widget pictures need render targets, so without them loading stops before any state is
    // changed.
    if (!graphics || !graphics->AreRenderTargetsEnabled()) {
        LOG_MSG(MSG_ERROR) << "This device doesn't support render-targets. UIAnim disabled";
        return false;
    }
    const LuaObject table = SH::GetGlobal(state, "UICutscene");
    if (!table.IsTable()) {
        LOG_MSG(MSG_BADDATA) << "No UICutscene table found";
        return false;
    }
    const LuaObject settings = table.GetByName("Settings");
    if (settings.IsTable()) {
        const std::string file = SH::GetTableString(settings, "UIFile", "");
        // Done before the elements are made, so the holder is in place while they load. An empty
        // name keeps the current holder.
        if (!file.empty()) SetUIFile(file);
        nativeWidth_ = SH::GetTableInt(settings, "NativeWidth", static_cast<int32_t>(gfx::GetScreenWidth()));
        nativeHeight_ = SH::GetTableInt(settings, "NativeHeight", static_cast<int32_t>(gfx::GetScreenHeight()));
        // A size of nothing would squash every key of this and every later file to a point.
        if (nativeWidth_ <= 0 || nativeHeight_ <= 0) {
            LOG_MSG(MSG_BADDATA) << "UI cutscene " << name_ << ": native size " << nativeWidth_ << " x "
                                 << nativeHeight_ << " is not a size, the screen's used";
            // Both sides are replaced even if only one is bad, so the pair always describes a real
            // screen: 0 x 720 on a 1920 x 1080 screen becomes 1920 x 1080.
            nativeWidth_ = static_cast<int32_t>(gfx::GetScreenWidth());
            nativeHeight_ = static_cast<int32_t>(gfx::GetScreenHeight());
        }
        // Before the elements: their keys are converted with this file's size.
        GetUINativeSize() = {static_cast<float>(nativeWidth_), static_cast<float>(nativeHeight_)};
    }
    const LuaObject list = table.GetByName("Elements");
    if (list.IsTable()) {
        // The first missing index ends the list, so entries after a gap are not read. An entry
        // that is not a table or fails to load is skipped and reading goes on.
        for (int i = 1;; ++i) {
            const LuaObject entry = list.GetByIndex(i);
            if (entry.IsNil()) break;
            auto element = std::make_unique<UICutsceneElement>(this);
            if (entry.IsTable() && element->Load(entry)) elements_.push_back(std::move(element));
        }
    }
    if (editor_) editor_->AttachCutscene(this);
    // Has to follow the elements, whose keys give the length; it also sets the time back to 0.
    RecomputeLength();
    return true;
}

void UICutscene::OnKeyDown(int32_t key)
{
    if (editor_) {
        editor_->EditorKeyDown(key);
        return;
    }
    // The codes are those of the letters L, P and R.
    if (key == 76) looping_ = !looping_;
    else if (key == 80) paused_ = !paused_;
    else if (key == 82) SetTime(0.0f);
}

void UICutscene::OnKeyHeld(int32_t key)
{
    if (editor_) editor_->EditorKeyHeld(key);
}

// The second argument is ignored: the position comes from mouse 0, as it does in the other pointer
// handlers here.
void UICutscene::OnMouseButton(int32_t button, int32_t)
{
    if (editor_) editor_->EditorMouseButton(button, input::Mouse::GetInstance().GetCursorPos(0));
}

void UICutscene::OnMouseDown(int32_t button, int32_t)
{
    if (editor_) editor_->EditorMouseDown(button, input::Mouse::GetInstance().GetCursorPos(0));
}

void UICutscene::OnMouseUp(int32_t button, int32_t)
{
    if (editor_) editor_->EditorMouseUp(button, input::Mouse::GetInstance().GetCursorPos(0));
}

void UICutscene::OnMouseMove(int32_t, int32_t)
{
    const math::Vec2 pointer = input::Mouse::GetInstance().GetCursorPos(0);
    if (editor_) editor_->EditorMouseMove(lastPointer_, pointer);
    // Kept up to date without an editor too, so the first move after opening one starts from the
    // real previous position and does not jump.
    lastPointer_ = pointer;
}

void UICutscene::OnMouseWheel(int32_t delta, int32_t value)
{
    if (editor_) editor_->EditorMouseWheel(delta, value);
}

void UICutscene::SetTime(float seconds)
{
    time_ = seconds;
    const float frames = seconds / kCutsceneFrameLength;
    // A time beyond the frame range (or not a number) lands on the last or first frame.
    int32_t frame = 0;
    // 2147483520 is the largest float below 2^31, so anything under it casts to int32_t without
    // overflow. With 1/30 s frames, 0.05 s is 1.5 and gives frame 1. NaN and negative infinity
    // fail all three tests and stay at 0.
    if (frames >= 2147483520.0f) frame = std::numeric_limits<int32_t>::max();
    else if (frames > -2147483520.0f) frame = static_cast<int32_t>(frames);
    else if (std::isfinite(frames)) frame = std::numeric_limits<int32_t>::min();
    for (auto& element : elements_) element->JumpToFrame(frame);
}

void UICutscene::ToggleEditor()
{
    if (editor_) {
        editor_.reset();
        // Takes in keys changed while editing, and rewinds the time to 0.
        RecomputeLength();
        return;
    }
    editor_ = UICutsceneEditorCreator::Instance().CreateEditor(*this);
    if (editor_) editor_->SetEditorFrame(GetCurrentFrame());
}

void UICutscene::Refresh()
{
    if (holder_) holder_->Invalidate();
}

// Only the pictures are given back; the elements and their timelines stay, and ResetState binds
// the widgets again.
void UICutscene::Stop()
{
    for (auto& element : elements_) element->ReleaseWidgetImage();
}

void UICutscene::ResetState()
{
    VFXEntry::ResetState();
    for (auto& element : elements_) element->BindWidget();
    // Comes after the binding, so the redraw covers the pictures of the newly bound widgets.
    if (holder_) holder_->Invalidate();
}

// The elements give up their pictures while the holder still exists. Afterwards holder_ is null,
// which Tick, Render, Save and Refresh all check for.
void UICutscene::ReleaseResources()
{
    for (auto& element : elements_) element->ReleaseWidgetImage();
    holder_.reset();
}

void UICutscene::ResetObjects()
{
    time_ = 0.0f;
    for (auto& element : elements_) element->SetFrame(0);
}

void UICutscene::ApplyFrame(int32_t frame)
{
    for (auto& element : elements_) element->SetFrame(frame);
}

// Rewinds the time as well, so calling it during play restarts the clock. Each frame range is
// updated before it is read, so recent key edits count; last frames 40 and 75 give a length of 75.
void UICutscene::RecomputeLength()
{
    time_ = 0.0f;
    length_ = 0;
    for (auto& element : elements_) {
        element->GetTimelines().UpdateFrameRange();
        length_ = std::max(length_, element->GetTimelines().GetLastFrame());
    }
}

void UICutscene::RefreshPositions()
{
    for (auto& element : elements_) element->RefreshPosition();
}

bool UICutscene::HasEnded() const
{
    // A zero frame length would never end: treat it as over.
    if (frameLength_ <= 0.0f) return true;
    // Rounding up ends the cutscene once the last frame has begun: with 60 frames of 1/30 s, 1.95
    // s is 58.5, rounds to 59 and goes on, while 1.97 s is 59.1, rounds to 60 and is over. A
    // length of 0 has ended at time 0.
    return std::ceil(time_ / frameLength_) >= static_cast<float>(length_);
}

// The new holder is in place before the elements rebind, and each drops its old picture first so
// that none keeps showing a widget of the previous panel.
void UICutscene::SetUIFile(const std::string& fileName)
{
    holder_ = std::make_unique<UICutsceneHolder>();
    holder_->LoadPanel(fileName);
    for (auto& element : elements_) {
        element->ReleaseWidgetImage();
        element->BindWidget();
    }
}

// Case is ignored and the first match in list order wins, so a later element with the same name is
// not reachable this way.
UICutsceneElement* UICutscene::FindElement(const std::string& name) const
{
    for (const auto& element : elements_) {
        if (EqualsNoCase(element->GetName(), name)) return element.get();
    }
    return nullptr;
}

UICutsceneElement* UICutscene::ElementAtPoint(const math::Vec2& point) const
{
    for (const auto& element : elements_) {
        if (element->HitTest(point)) return element.get();
    }
    return nullptr;
}

// Matches by address, not content: the pointer must come from an element's own GetTimelines, as an
// equal copy finds nothing.
UICutsceneElement* UICutscene::FindElementByTimeline(const CutsceneTimeline* timelines) const
{
    for (const auto& element : elements_) {
        if (&element->GetTimelines() == timelines) return element.get();
    }
    return nullptr;
}

// Erasing deletes the element, so the caller's pointer is dead afterwards; an unknown pointer is
// ignored. length_ stays until RecomputeLength runs.
void UICutscene::RemoveElement(UICutsceneElement* element)
{
    auto found = std::find_if(elements_.begin(), elements_.end(),
                              [element](const std::unique_ptr<UICutsceneElement>& e) { return e.get() == element; });
    if (found != elements_.end()) elements_.erase(found);
}

// Takes ownership, so the element must come from new and belong to nobody else.
void UICutscene::AddElement(UICutsceneElement* element)
{
    if (element) elements_.emplace_back(element);
}

// Puts the elements in the order of the editor's rows. Each row takes the first element of its
// name not yet taken; a moved one leaves null behind, which later rows skip, so rows with equal
// names get different elements. Elements A, B, C with rows C, A end up as C, A, B.
void UICutscene::RebuildElements()
{
    if (!editor_) return;
    std::vector<std::unique_ptr<UICutsceneElement>> rebuilt;
    for (const std::string& row : editor_->GetRowNames()) {
        for (auto& element : elements_) {
            if (element && EqualsNoCase(element->GetName(), row)) {
                rebuilt.push_back(std::move(element));
                break;
            }
        }
    }
    // An element no row names stays, after the others: reordering never deletes one.
    for (auto& element : elements_) {
        if (element) rebuilt.push_back(std::move(element));
    }
    elements_ = std::move(rebuilt);
}

} // namespace cutscene
