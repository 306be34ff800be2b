/*
 * Lines up the children of a widget in a column or a row and closes or spreads the gaps when some
 * are hidden. A registry keeps arrangements by name, each owning one proxy per child, and the
 * proxy holds the position captured when it was made. The order of calls is Create, Add, Measure,
 * Arrange: Measure derives span and gaps from the captured positions, and Arrange moves the
 * visible children. The widget class rebuilds this when children come or go and merely arranges
 * again when visibility changes.
 */
#include "ui/ui_auto_arrange.h"

#include <algorithm>
#include <memory>

#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/write_lua.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;

// The index in each table is the numeric value of the alignment, so the order must match the
// ALIGN_ constants. These words are also what is saved and parsed.
constexpr const char* kArrangeMethodNames[] = {"expand", "begin", "middle", "end"};
constexpr const char* kArrangeTypeNames[] = {"vert", "horz"};
constexpr const char* kArrangeUnknownName = "unknown";

template <size_t N>
int32_t ArrangeParseWord(const std::string& word, const char* const (&names)[N])
{
    for (size_t i = 0; i < N; ++i) {
        if (num::EqualsNoCase(word, names[i])) return static_cast<int32_t>(i);
    }
    // An unknown word falls back to entry 0, which is "expand" for the method and "vert" for the
    // type.
    return 0;
}

// Limits the rounds of one outermost Layout call; a request still pending after the eighth is
// dropped.
constexpr int32_t kAutoArrangeMaxRounds = 8;

// Gives every auto-arrange widget an arrangement name of its own.
int32_t gAutoArrangeNameCounter = 0;

} // namespace

// ---- Proxies --------------------------------------------------------------------------------------

UIAutoArrangeObj::UIAutoArrangeObj(UIWidget* w) : widget(w), capturedPos(w ? w->GetLayoutPosition() : math::Vec2()) {}

UIAutoArrangeObj::~UIAutoArrangeObj() = default;

void UIAutoArrangeObj::RestorePos()
{
    widget->SetPosition(capturedPos);
}

// ---- Registry -------------------------------------------------------------------------------------

UIAutoArrange::ArrangeInfo::~ArrangeInfo()
{
    // The proxies belong to the arrangement, the widgets they point at do not.
    for (UIAutoArrangeObj* object : objects) delete object;
}

UIAutoArrange& UIAutoArrange::Instance()
{
    static UIAutoArrange registry;
    return registry;
}

UIAutoArrange::UIAutoArrange()
{
    arrangements_.SetOwnsEntries(true);
    arrangements_.SetCaseInsensitive(true);
    arrangements_.SetLogDuplicates(false);
}

const char* UIAutoArrange::AlignMethodName(int32_t method)
{
    if (method < 0 || method > ALIGN_END) return kArrangeUnknownName;
    return kArrangeMethodNames[method];
}

const char* UIAutoArrange::AlignTypeName(int32_t type)
{
    if (type < 0 || type > ALIGN_HORZ) return kArrangeUnknownName;
    return kArrangeTypeNames[type];
}

int32_t UIAutoArrange::ParseAlignMethod(const std::string& word)
{
    return ArrangeParseWord(word, kArrangeMethodNames);
}

int32_t UIAutoArrange::ParseAlignType(const std::string& word)
{
    return ArrangeParseWord(word, kArrangeTypeNames);
}

bool UIAutoArrange::Create(const std::string& name, int32_t method, int32_t type)
{
    // An older arrangement of this name goes together with its proxies, so captured positions and
    // gaps start afresh.
    arrangements_.Remove(name);
    auto* info = new ArrangeInfo;
    info->alignMethod = method;
    info->alignType = type;
    arrangements_.Add(name, info);
    return true;
}

void UIAutoArrange::Add(const std::string& name, UIWidget* widget, bool measure)
{
    if (!widget) return;
    ArrangeInfo* info = Find(name);
    if (!info) return;
    // A widget entered twice would take up room twice in the row.
    for (const UIAutoArrangeObj* object : info->objects) {
        if (object->widget == widget) return;
    }
    // Making the proxy captures the layout position at this moment, so a widget has to stand where
    // it was designed to be when it is added.
    if (info->alignType == ALIGN_VERT) info->objects.push_back(new UIAutoArrangeObjVert(widget));
    else if (info->alignType == ALIGN_HORZ) info->objects.push_back(new UIAutoArrangeObjHorz(widget));
    else return;
    // Callers adding several widgets pass false and measure once at the end, as the gaps depend on
    // the neighbours.
    if (measure) Measure(name);
}

// Works out the span and the gaps between neighbours. With sizes of 20 at positions 0, 30 and 70,
// begin is 0, end is 90 and the gaps are 10 and 20. Hidden widgets count too, and overlapping ones
// give a negative gap.
void UIAutoArrange::Measure(const std::string& name)
{
    ArrangeInfo* info = Find(name);
    if (!info || info->objects.empty()) return;
    auto& objects = info->objects;
    // Equal positions keep their child-list order.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const UIAutoArrangeObj* a, const UIAutoArrangeObj* b) { return a->GetPos() < b->GetPos(); });
    const size_t n = objects.size();
    for (size_t i = 0; i < n; ++i) {
        UIAutoArrangeObj* object = objects[i];
        const UIAutoArrangeObj* previous = i > 0 ? objects[i - 1] : nullptr;
        const UIAutoArrangeObj* next = i + 1 < n ? objects[i + 1] : nullptr;
        if (i == 0) info->begin = object->GetPos();
        if (i == n - 1) info->end = object->GetPos() + object->GetSize();
        object->gapBefore = previous ? object->GetPos() - previous->GetPos() - previous->GetSize() : 0.0f;
        object->gapAfter = next ? next->GetPos() - object->GetPos() - object->GetSize() : 0.0f;
    }
}

// Places the visible widgets along the span that Measure stored. The examples below use its three
// widgets: size 20 at 0, 30 and 70, span 0 to 90.
void UIAutoArrange::Arrange(const std::string& name)
{
    ArrangeInfo* info = Find(name);
    if (!info || info->objects.empty()) return;
    struct Shown {
        UIAutoArrangeObj* object;
        std::shared_ptr<const bool> alive;
    };
    // A separate list, because handlers may delete the arrangement and its object list during the
    // loop. The shared alive flag can still be read after its widget is gone.
    std::vector<Shown> shown;
    for (UIAutoArrangeObj* object : info->objects) {
        if (object->widget->IsVisible()) shown.push_back({object, object->widget->GetAliveFlag()});
    }
    // Moving a widget fires its mouse events, whose handlers may delete widgets of the row or
    // the owner of the arrangement: dead widgets are passed over, and the placing stops once the
    // arrangement is gone (its owner lays out again when the handler's change asks for it).
    auto place = [&](const Shown& entry, float position) {
        if (*entry.alive) entry.object->SetPos(position);
        // Tells whether the arrangement is still the same one. On false the proxies may be freed,
        // so callers must return without touching entry.object or info.
        return Find(name) == info;
    };
    // A widget deleted meanwhile takes no room.
    auto sizeOf = [](const Shown& entry) { return *entry.alive ? entry.object->GetSize() : 0.0f; };
    const float begin = info->begin;
    const float end = info->end;
    switch (info->alignMethod) {
    case ALIGN_EXPAND:
    case ALIGN_MIDDLE: {
        if (shown.empty()) return;
        // One widget is centred by either method: (0 + 90 - 20) / 2 = 35. This also keeps the
        // spacing below from dividing by zero.
        if (shown.size() == 1) {
            place(shown[0], (begin + end - sizeOf(shown[0])) * 0.5f);
            return;
        }
        if (info->alignMethod == ALIGN_EXPAND) {
            float sizes = 0.0f;
            for (const Shown& entry : shown) sizes += sizeOf(entry);
            // The room left over is shared equally: (90 - 60) / 2 = 15 puts the three at 0, 35 and
            // 70. With the middle one hidden, the spacing is 50 and the others stay at 0 and 70.
            const float spacing = (end - begin - sizes) / static_cast<float>(shown.size() - 1);
            float position = begin;
            for (const Shown& entry : shown) {
                if (!place(entry, position)) return;
                position = position + sizeOf(entry) + spacing;
            }
        } else {
            // Keeps the measured gaps and centres the group. With the third widget hidden, 90 - 20
            // - (20 + 10) leaves 40, so the row starts at 20 and the second widget follows at 50.
            float free = end - begin;
            for (const Shown& entry : shown) free = free - (sizeOf(entry) + entry.object->gapBefore);
            float position = begin + free * 0.5f;
            for (const Shown& entry : shown) {
                if (!place(entry, position)) return;
                position = position + sizeOf(entry) + entry.object->gapAfter;
            }
        }
        return;
    }
    // Packs from the start, with each widget bringing the gap that followed it. If the middle one
    // is hidden, the third moves from 70 to 0 + 20 + 10 = 30.
    case ALIGN_BEGIN: {
        float position = begin;
        for (const Shown& entry : shown) {
            if (!place(entry, position)) return;
            position = position + sizeOf(entry) + entry.object->gapAfter;
        }
        return;
    }
    // Packs backwards from the end, using the gap before each widget. If the middle one is hidden,
    // the third stays at 70 and the first moves to 90 - (20 + 20) - 20 = 30.
    case ALIGN_END: {
        float position = end;
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            // Size and gap are read before the move, whose handlers may delete the widget or the
            // whole arrangement.
            const float size = sizeOf(*it);
            const float gapBefore = it->object->gapBefore;
            if (!place(*it, position - size)) return;
            position = position - (size + gapBefore);
        }
        return;
    }
    default:
        return;
    }
}

void UIAutoArrange::Remove(const std::string& name)
{
    arrangements_.Remove(name);
}

UIAutoArrange::ArrangeInfo* UIAutoArrange::Find(const std::string& name) const
{
    return arrangements_.Find(name);
}

// ---- Widget ---------------------------------------------------------------------------------------

UIAutoarrangeWidget::UIAutoarrangeWidget(UIWidget* parent, const std::string& name)
    : UIWidget(parent, name), arrangementName_(std::to_string(gAutoArrangeNameCounter++))
{
    kind_ = KIND_AUTOARRANGE;
}

UIAutoarrangeWidget::~UIAutoarrangeWidget()
{
    // The arrangement points at this widget's children, which go with it.
    UIAutoArrange::Instance().Remove(arrangementName_);
}

bool UIAutoarrangeWidget::Load(const script::LuaObject& table)
{
    // Taken before the base load, as the flag can no longer be fetched from a deleted widget.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    if (!UIWidget::Load(table)) return false;
    // The on_load handler may have deleted the widget.
    if (!*alive) return false;
    alignMethod_ = UIAutoArrange::ParseAlignMethod(SH::GetTableString(table, "AlignMethod", "expand"));
    alignType_ = UIAutoArrange::ParseAlignType(SH::GetTableString(table, "AlignType", "vert"));
    // The alignment is stored in the arrangement when it is created, so the words just read take
    // effect only through a rebuild.
    Rebuild();
    return true;
}

bool UIAutoarrangeWidget::SaveProperties(script::WriteLua& writer)
{
    // The widget's own properties (its tip) would otherwise be lost on every save.
    UIWidget::SaveProperties(writer);
    writer.WriteString("AlignMethod", UIAutoArrange::AlignMethodName(alignMethod_));
    writer.WriteString("AlignType", UIAutoArrange::AlignTypeName(alignType_));
    return true;
}

void UIAutoarrangeWidget::OnChildAdded(UIWidget* child)
{
    UIWidget::OnChildAdded(child);
    Rebuild();
}

void UIAutoarrangeWidget::OnChildRemoved()
{
    UIWidget::OnChildRemoved();
    // The old arrangement still has a proxy for the removed child; rebuilding replaces it before
    // anything is placed again.
    Rebuild();
}

void UIAutoarrangeWidget::StoreLayout()
{
    UIWidget::StoreLayout();
    // Only marks the arrangement as outdated. The next relayout then builds it anew from the
    // children's layout positions.
    rebuild_ = true;
}

void UIAutoarrangeWidget::OnChildVisibilityChanged(UIWidget* child)
{
    UIWidget::OnChildVisibilityChanged(child);
    // No rebuild here: the captured positions and gaps of hidden children are kept, so a child
    // that is shown again gets its old place in the row.
    Relayout();
}

UIWidget* UIAutoarrangeWidget::Clone()
{
    // The constructor gives the copy an arrangement name of its own; under a shared name, one
    // widget's rebuild would replace the other's arrangement.
    auto* clone = new UIAutoarrangeWidget(parent_, name_);
    CopyBaseTo(clone);
    clone->alignMethod_ = alignMethod_;
    clone->alignType_ = alignType_;
    return clone;
}

void UIAutoarrangeWidget::Rebuild()
{
    Layout(true);
}

void UIAutoarrangeWidget::Relayout()
{
    Layout(false);
}

// Moving children can run handlers that add, remove or hide children and so lead back here. A
// nested call just records its request, and the outer call serves it in another round.
void UIAutoarrangeWidget::Layout(bool rebuild)
{
    if (layingOut_) {
        layoutPending_ = true;
        // Once a rebuild has been asked for, a later plain relayout must not weaken it.
        rebuildPending_ = rebuildPending_ || rebuild;
        return;
    }
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    layingOut_ = true;
    bool again = true;
    // Handlers that keep changing the children cannot hold the layout in a loop for good.
    for (int32_t round = 0; again && round < kAutoArrangeMaxRounds; ++round) {
        layoutPending_ = false;
        rebuildPending_ = false;
        if (rebuild) RebuildNow();
        else RelayoutNow();
        // The widget is gone, so no member may be touched any more, not even layingOut_.
        if (!*alive) return;
        again = layoutPending_;
        rebuild = rebuildPending_;
    }
    layingOut_ = false;
}

void UIAutoarrangeWidget::RebuildNow()
{
    UIAutoArrange& registry = UIAutoArrange::Instance();
    if (rebuild_) {
        rebuild_ = false;
        registry.Remove(arrangementName_);
    }
    registry.Create(arrangementName_, alignMethod_, alignType_);
    for (auto& entry : *this) {
        if (entry.item) registry.Add(arrangementName_, entry.item, false);
    }
    // Measured after the last child is in, since the gaps need the neighbours on both sides.
    registry.Measure(arrangementName_);
    registry.Arrange(arrangementName_);
}

void UIAutoarrangeWidget::RelayoutNow()
{
    // Determined before the children are moved; the container itself is hidden when no child is
    // visible and shown again with the first one.
    bool anyVisible = false;
    for (auto& entry : *this) {
        if (entry.item && entry.item->IsVisible()) anyVisible = true;
    }
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    if (rebuild_) {
        RebuildNow();
    } else {
        UIAutoArrange::Instance().Arrange(arrangementName_);
    }
    // Placing the children may have deleted this widget, so its flag is checked before the last
    // call.
    if (*alive) SetVisible(anyVisible);
}

} // namespace ui

// ---- Proxy kinds ------------------------------------------------------------------------------------

void UIAutoArrangeObjVert::SetPos(float coordinate)
{
    // Only y changes; x goes back to its captured value, so a column keeps the horizontal offsets
    // of its widgets.
    widget->SetPosition({capturedPos.x, coordinate});
}

float UIAutoArrangeObjVert::GetScreenPos() const
{
    return widget->GetScreenPosition().y;
}

float UIAutoArrangeObjVert::GetSize() const
{
    // Read live, unlike the position, so a widget that was resized since the last measuring is
    // placed with its present height.
    return widget->GetSize().y;
}

float UIAutoArrangeObjVert::GetPos() const
{
    // Gives the captured position, not the current one, so sorting and measuring are not disturbed
    // by earlier moves.
    return capturedPos.y;
}

void UIAutoArrangeObjHorz::SetPos(float coordinate)
{
    // The mirror case: x follows the layout and y stays as captured.
    widget->SetPosition({coordinate, capturedPos.y});
}

float UIAutoArrangeObjHorz::GetScreenPos() const
{
    return widget->GetScreenPosition().x;
}

float UIAutoArrangeObjHorz::GetSize() const
{
    return widget->GetSize().x;
}

float UIAutoArrangeObjHorz::GetPos() const
{
    return capturedPos.x;
}
