// Reading a widget from its .ui table, writing it back as Lua text, and duplicating widgets.
#include <cmath>
#include <memory>

#include "core/hashed_name.h"
#include "core/log.h"
#include "core/named_set.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "ui/ui_widget.h"
#include "ui/ui_widget_links.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;

// A layout size with a length below this counts as not given. Load then takes the size of the off
// image or, when that does not show, the default on the next line.
constexpr float kMinimumSize = 0.00001f;
constexpr float kDefaultLoadSize = 0.3f;

// The array length of a table (its "#").
int TableLength(const script::LuaObject& table)
{
    lua_State* L = table.GetState();
    if (!L || !table.IsTable()) return 0;
    // Restores the Lua stack on each way out, so it must be made before the push.
    script::LuaStackGuard guard(L);
    if (!table.Push()) return 0;
    return static_cast<int>(lua_objlen(L, -1));
}

// Save writes flags as numbers. That matters for "Active" and "Visible", which Load reads as ints.
int32_t Flag(bool on)
{
    return on ? 1 : 0;
}

// The children made by the outermost load under way (main thread only).
struct LoadBudget {
    // Set while a load is running. A LoadScope that finds it set knows it is nested.
    bool active = false;
    // Counts the claims for children. The widget that starts the load is not included.
    int32_t made = 0;
    // Keeps the message about the limit to one for each load.
    bool refused = false;
    std::string file;
};
// Shared by the whole recursion: each Load opens a scope, but just the outermost one sets and
// clears this record.
LoadBudget g_loadBudget;

}  // namespace

// outermost_ is taken from the flag before the body sets it. Nested scopes leave the record alone,
// so the count runs on over the whole tree instead of starting again at each widget.
UIWidget::LoadScope::LoadScope(const std::string& file) : outermost_(!g_loadBudget.active)
{
    if (!outermost_) return;
    g_loadBudget = LoadBudget{true, 0, false, file};
}

UIWidget::LoadScope::~LoadScope()
{
    // A nested scope must not clear the record, or the siblings still to come would go uncounted.
    if (outermost_) g_loadBudget = LoadBudget{};
}

// To be called before a child is made. A claim is not given back when the child then fails or is
// dropped as a duplicate. The claim that brings the count up to the limit still succeeds, and the
// next is refused.
bool UIWidget::ClaimLoadedWidget()
{
    // Outside a load (code building its own widgets) nothing is counted.
    if (!g_loadBudget.active) return true;
    // Every widget costs time and memory each frame: a broken or runaway file cannot make them
    // without bound (no real panel comes near the limit).
    if (g_loadBudget.made >= kMaxLoadedWidgets) {
        if (!g_loadBudget.refused) {
            LOG_MSG(MSG_BADDATA) << "UI file " << g_loadBudget.file << " makes more than " << kMaxLoadedWidgets
                                 << " widgets; the rest are refused";
            g_loadBudget.refused = true;
        }
        return false;
    }
    ++g_loadBudget.made;
    return true;
}

// ---- Load ---------------------------------------------------------------------------------------

bool UIWidget::Load(const script::LuaObject& table)
{
    // The old value is put back at the end, so a Load that runs inside another on the same widget
    // does not end the outer one's loading state.
    const bool wasLoading = loading_;
    loading_ = true;

    math::Vec2 pos = SH::GetTableVec2(table, "Pos", {0.0f, 0.0f});
    math::Vec2 size = SH::GetTableVec2(table, "Size", {0.0f, 0.0f});
    useMask_ = SH::GetTableBool(table, "UseMask", false);
    const std::string overImage = SH::GetTableString(table, "MouseOver", "");
    const std::string offImage = SH::GetTableString(table, "MouseOff", "");
    const std::string clickImage = SH::GetTableString(table, "MouseClick", "");
    fontAnims_[kStateOff] = SH::GetTableString(table, "FontAnimOff", "");
    fontAnims_[kStateOver] = SH::GetTableString(table, "FontAnimOver", "");
    fontAnims_[kStateClick] = SH::GetTableString(table, "FontAnimClick", "");
    UpdateHasFontAnimations();

    snapHorz_ = ParseSnapHorz(SH::GetTableString(table, "SnapToHorz", "none"));
    snapVert_ = ParseSnapVert(SH::GetTableString(table, "SnapToVert", "none"));

    // A flipped widget's "Pos" names its right (bottom) edge.
    if (size.x < 0.0f) {
        // "Pos" x 0.8 with "Size" x -0.3 becomes a flipped widget of width 0.3 whose left edge is
        // at 0.5. Save turns this back into 0.8 and -0.3.
        flipX_ = true;
        size.x = -size.x;
        pos.x -= size.x;
    }
    if (size.y < 0.0f) {
        flipY_ = true;
        size.y = -size.y;
        pos.y -= size.y;
    }
    // The layout values keep what the file asks for, after the flip. The real size is settled
    // further down, once the skin and the images are known.
    layoutPos_ = pos;
    layoutSize_ = size;
    SetPosition(pos);

    uv1_ = SH::GetTableVec2(table, "UV1", {0.0f, 0.0f});
    uv2_ = SH::GetTableVec2(table, "UV2", {1.0f, 1.0f});
    playSoundEvent_ = SH::GetTableBool(table, "PlaySoundEvent", true);
    disableOverSound_ = SH::GetTableBool(table, "DisableOverSound", false);
    disableClickSound_ = SH::GetTableBool(table, "DisableClickSound", false);
    clickSound_ = SH::GetTableString(table, "ClickSound", "");
    overSound_ = SH::GetTableString(table, "OverSound", "");
    cursor_ = SH::GetTableString(table, "Cursor", "");
    next_ = SH::GetTableString(table, "Next", "");
    password_ = SH::GetTableBool(table, "IsPassword", false);
    textField_.SetPassword(password_);
    blockAll_ = SH::GetTableBool(table, "BlockAll", false);
    clickThru_ = SH::GetTableBool(table, "ClickThru", false);
    // Click-through wins when a file sets both. The pointer handlers answer with blockAll_ in many
    // places, so leaving it on would stop the input from passing through.
    if (clickThru_) blockAll_ = false;
    const math::Vec4 colour = SH::GetTableVec4(table, "Color", {1.0f, 1.0f, 1.0f, 1.0f});
    const math::Vec4 textColour = SH::GetTableVec4(table, "TextColor", {1.0f, 1.0f, 1.0f, 1.0f});
    SetColor(colour.x, colour.y, colour.z, colour.w);

    SetRotation(SH::GetTableFloat(table, "Rotation", 0.0f));
    const std::string skinName = SH::GetTableString(table, "SkinElement", "");
    // The skin must be in place before the final size is worked out, because AdjustSkinSize reads
    // it.
    if (!skinName.empty()) SetSkinElement(MakeSkinElement(skinName));

    autofit_ = AUTOFIT_NONE;
    const uint32_t autofitHash = num::HashName(SH::GetTableString(table, "Autofit", ""), true);
    if (autofitHash == num::HashName("single", true)) autofit_ = AUTOFIT_SINGLE;
    else if (autofitHash == num::HashName("multi", true)) autofit_ = AUTOFIT_MULTI;
    // "FitText" is a second way to ask for the single mode. It counts just when "Autofit" named
    // neither mode.
    if (autofit_ == AUTOFIT_NONE && SH::GetTableBool(table, "FitText", false)) autofit_ = AUTOFIT_SINGLE;

    // The full rectangle would show the padding of a texture padded beyond its picture: the
    // default rectangle keeps each picture's own.
    const bool ownRectangle = uv1_.x == 0.0f && uv1_.y == 0.0f && uv2_.x == 1.0f && uv2_.y == 1.0f;
    // Two corners of -1 ask Setup for the picture's own rectangle. uv1_ and uv2_ keep 0 and 1, so
    // Save writes the full rectangle and a reload takes the same path.
    const math::Vec2 setupUV1 = ownRectangle ? math::Vec2{-1.0f, -1.0f} : uv1_;
    const math::Vec2 setupUV2 = ownRectangle ? math::Vec2{-1.0f, -1.0f} : uv2_;
    // In the order of the state numbers, off, over, click, because the loop uses the state as the
    // index.
    const std::string* stateImages[3] = {&offImage, &overImage, &clickImage};
    for (int32_t state = kStateOff; state <= kStateClick; ++state) {
        const std::string& imageName = *stateImages[state];
        // A state without an image leaves its sprite untouched.
        if (imageName.empty()) continue;
        UISprite& sprite = sprites_[static_cast<size_t>(ClampSprite(GetStateIndex(state)))];
        sprite.Setup(imageName, setupUV1, setupUV2, false);
        // The mask is built from the image, so it has to follow Setup. Without one HitTest falls
        // back on the off image's mask or the rectangle.
        if (useMask_) sprite.BuildHitMask();
        // The picture's size is kept in the sprite, where the fallback below can find it when the
        // file gives no size.
        sprite.GetSize(sprite.size, 1.0f);
    }
    const std::string disabledImage = SH::GetTableString(table, "DisabledImg", "");
    if (!disabledImage.empty()) {
        // The disabled image gets no hit mask, even with "UseMask" set.
        UISprite& sprite = sprites_[kStateDisabled];
        sprite.Setup(disabledImage, setupUV1, setupUV2, false);
        sprite.GetSize(sprite.size, 1.0f);
    }

    math::Vec2 finalSize = links::AdjustSkinSize(skinElement_, layoutSize_);
    // A widget with no usable size takes that of its off image, say 0.2 by 0.1. With no off image
    // to show it becomes 0.3 by 0.3, so it does not end up without an area.
    if (finalSize.Length() < kMinimumSize) {
        const UISprite& first = sprites_[0];
        finalSize = SpriteShows(first) ? first.size : math::Vec2{kDefaultLoadSize, kDefaultLoadSize};
    }
    SetSize(finalSize);

    name_ = SH::GetTableString(table, "Name", "");
    // The parent takes its generated name before its children are loaded.
    if (name_.empty()) name_ = MakeNonameName();

    textField_.SetFont(SH::GetTableString(table, "Font", links::DefaultFontName()));
    const float fontScale = SH::GetTableFloat(table, "FontScale", 1.0f);
    layoutFontScale_ = fontScale;
    textField_.SetFontScale(fontScale);
    textField_.SetBorder(SH::GetTableVec2(table, "BorderSize", {UITextField::kDefaultBorder, UITextField::kDefaultBorder}));
    textField_.SetLocalize(SH::GetTableBool(table, "Localize", true));
    const std::string hJust = SH::GetTableString(table, "HJust", "");
    const std::string vJust = SH::GetTableString(table, "VJust", "");
    const int32_t maxInput = SH::GetTableInt(table, "MaxInput", 0);
    const bool canEdit = SH::GetTableBool(table, "CanEdit", false);
    const bool canEditMultiline = SH::GetTableBool(table, "CanEditMultiline", false);
    SetTextColor(textColour.x, textColour.y, textColour.z, textColour.w);
    // An empty or missing word leaves the text field's own justification as it is.
    if (!hJust.empty()) textField_.SetHJust(hJust);
    if (!vJust.empty()) textField_.SetVJust(vJust);
    // Zero, which stands for a missing key, and negative numbers leave the field's own limit in
    // force.
    if (maxInput > 0) textField_.SetMaxInput(maxInput);
    textField_.SetEditable(canEdit);
    if (canEditMultiline) textField_.SetMultiLineEditable(true);

    // The text comes after the font, scale, border, localisation and input settings, so the field
    // already has them when the text arrives.
    SetText(SH::GetTableString(table, "Text", ""));
    underline_ = SH::GetTableBool(table, "Underline", false);
    textField_.SetUnderline(underline_);
    const bool additive = SH::GetTableBool(table, "Additive", false);
    // One flag for all the sprites. It must follow the Setup calls above, which pass false for it.
    for (auto& sprite : sprites_) sprite.additive = additive;

    for (int32_t event = 0; event < EVENT_COUNT; ++event) {
        const script::LuaObject value = table.GetByName(GetEventName(event));
        // Just strings are taken. A value of another type under an event name is ignored, and the
        // event string stays as it was.
        if (value.IsString()) eventStrings_[static_cast<size_t>(event)] = value.GetString();
    }

    canDrag_ = SH::GetTableInt(table, "CanDrag", 0) != 0;
    // An int key: a boolean counts as missing, so "Visible = false" leaves the widget shown.
    active_ = SH::GetTableInt(table, "Active", 1) == 1;
    // Exactly 1 shows the widget: 0 hides it, and so does 2. "Active" works the same way, while
    // "CanDrag" takes any number but 0 as on.
    visible_ = SH::GetTableInt(table, "Visible", 1) == 1;
    floating_ = SH::GetTableBool(table, "Floating", false);
    tiled_ = SH::GetTableBool(table, "Tiled", false);
    tip_ = SH::GetTableString(table, "Tip", "");

    AddTagList(SH::GetTableString(table, "Tags", ""));
    stateFadeTime_ = SH::GetTableFloat(table, "StateFadeTime", -1.0f);

    // A widget loaded alone counts its own tree.
    const LoadScope scope(sourceFile_.empty() ? name_ : sourceFile_);
    const script::LuaObject children = table.GetByName("Children");
    if (children.IsTable()) {
        const int count = TableLength(children);
        // Lua arrays start at 1. Children are added in file order, which is also the order in
        // which the pointer walk takes the last as the topmost.
        for (int i = 1; i <= count; ++i) {
            // Leaves the loop instead of skipping one child, because once the limit is reached the
            // later claims would be refused too.
            if (!ClaimLoadedWidget()) break;
            UIWidget* child = links::CreateChild(children.GetByIndex(i), this);
            if (!child) {
                LOG_MSG(MSG_WARNING) << "Unable to create child!";
                continue;
            }
            // Holds the child until the tree has accepted it, so the duplicate case below deletes
            // it by leaving the loop body.
            std::unique_ptr<UIWidget> owned(child);
            if (!AddChild(child)) {
                // Listed twice the second child would be neither drawn nor deleted.
                LOG_MSG(MSG_BADDATA) << "Duplicate child name '" << child->GetName() << "' in Widget: " << name_
                                     << "; the child is dropped";
                continue;
            }
            // From here the tree owns the child.
            owned.release();
        }
    }

    // Fired once the children are in place, so a handler can find them. loading_ is still true
    // while it runs.
    FireEvent(EVENT_ON_LOAD);
    loading_ = wasLoading;
    return true;
}

// ---- Save ---------------------------------------------------------------------------------------

bool UIWidget::Save(script::WriteLua& writer)
{
    writer.WriteString("Name", name_);
    writer.WriteString("Font", textField_.GetFontName());
    writer.WriteFloat("FontScale", textField_.GetFontScale());
    writer.WriteString("Text", num::ToString(textField_.GetSourceText()));
    writer.WriteInt("Underline", Flag(underline_));
    writer.WriteInt("BlockAll", Flag(blockAll_));
    writer.WriteInt("ClickThru", Flag(clickThru_));

    // Many keys from here on are written just when they differ from what Load assumes for a
    // missing key, which keeps the file short and reads back the same.
    if (skinElement_) writer.WriteString("SkinElement", GetSkinElementName(skinElement_));
    if (useMask_) writer.WriteInt("UseMask", 1);
    writer.WriteVec2("BorderSize", textField_.GetBorder());

    // A flipped axis writes the negative size and the far edge, as Load reads them.
    math::Vec2 pos = GetRelativeScreenPos();
    math::Vec2 size = size_;
    // The reverse of the step in Load: a left edge at 0.5 with width 0.3 is written as "Pos" 0.8
    // and "Size" -0.3. Position and size must change together, or the widget would come back
    // shifted by its width.
    if (flipX_) {
        pos.x += size.x;
        size.x = -size.x;
    }
    if (flipY_) {
        pos.y += size.y;
        size.y = -size.y;
    }
    writer.WriteVec2("Pos", pos);
    writer.WriteVec2("Size", size);

    writer.WriteVec2("UV1", uv1_);
    writer.WriteVec2("UV2", uv2_);
    // The colour is kept packed as ARGB and written as four numbers, the form that Load reads.
    writer.WriteVec4("Color", num::ColorFromARGB(colour_));

    // The file has one flag for all the images, so the first sprite that shows speaks for the
    // rest. With none showing, 0 is written.
    bool additive = false;
    for (const auto& sprite : sprites_) {
        if (!SpriteShows(sprite)) continue;
        additive = sprite.additive;
        break;
    }
    writer.WriteInt("Additive", Flag(additive));

    writer.WriteFloat("Rotation", rotation_);
    if (!next_.empty()) writer.WriteString("Next", next_);

    // The numbers turn back into the words that Load passes to SetHJust. Any other value writes no
    // key, and Load then leaves the field's default.
    switch (textField_.GetHJust()) {
    case 0: writer.WriteString("HJust", "center"); break;
    case 1: writer.WriteString("HJust", "left"); break;
    case 2: writer.WriteString("HJust", "right"); break;
    default: break;
    }
    switch (textField_.GetVJust()) {
    case 0: writer.WriteString("VJust", "center"); break;
    case 1: writer.WriteString("VJust", "top"); break;
    case 2: writer.WriteString("VJust", "bottom"); break;
    default: break;
    }

    if (textField_.GetMaxInput() != UITextField::kDefaultMaxInput) writer.WriteInt("MaxInput", textField_.GetMaxInput());
    if (textField_.IsEditable()) writer.WriteInt("CanEdit", 1);
    if (textField_.IsMultiLineEditable()) writer.WriteInt("CanEditMultiline", 1);
    if (canDrag_) writer.WriteInt("CanDrag", 1);
    // Both default to 1 in Load, so just the off state needs a key.
    if (!active_) writer.WriteInt("Active", 0);
    if (!visible_) writer.WriteInt("Visible", 0);
    if (floating_) writer.WriteInt("Floating", 1);
    if (password_) writer.WriteInt("IsPassword", 1);
    if (tiled_) writer.WriteInt("Tiled", 1);
    if (!playSoundEvent_) writer.WriteInt("PlaySoundEvent", 0);
    if (disableOverSound_) writer.WriteInt("DisableOverSound", 1);
    if (disableClickSound_) writer.WriteInt("DisableClickSound", 1);
    if (!clickSound_.empty()) writer.WriteString("ClickSound", clickSound_);
    if (!overSound_.empty()) writer.WriteString("OverSound", overSound_);
    if (!cursor_.empty()) writer.WriteString("Cursor", cursor_);

    writer.WriteVec4("TextColor", num::ColorFromARGB(textField_.GetColor()));
    if (!textField_.IsLocalized()) writer.WriteInt("Localize", 0);
    // Load does not read this key: by the time it runs, the widget has already been made.
    writer.WriteString("Type", GetKindName(kind_));
    // A widget that was loaded with "FitText" comes out with "Autofit" set to single, which loads
    // to the same mode.
    if (autofit_ == AUTOFIT_SINGLE) writer.WriteString("Autofit", "single");
    else if (autofit_ == AUTOFIT_MULTI) writer.WriteString("Autofit", "multi");

    const std::pair<const char*, int32_t> imageKeys[] = {
        {"MouseOff", kStateOff}, {"MouseOver", kStateOver}, {"MouseClick", kStateClick}, {"DisabledImg", kStateDisabled}};
    for (const auto& [key, index] : imageKeys) {
        const UISprite& sprite = sprites_[static_cast<size_t>(index)];
        // An image that does not show is left out, so its name is not in the saved text.
        if (SpriteShows(sprite)) writer.WriteString(key, sprite.name);
    }

    const std::pair<const char*, int32_t> animKeys[] = {
        {"FontAnimOff", kStateOff}, {"FontAnimOver", kStateOver}, {"FontAnimClick", kStateClick}};
    for (const auto& [key, index] : animKeys) {
        const std::string& anim = fontAnims_[static_cast<size_t>(index)];
        if (!anim.empty()) writer.WriteString(key, anim);
    }

    if (snapHorz_ != SNAP_NONE) writer.WriteString("SnapToHorz", GetSnapHorzName(snapHorz_));
    if (snapVert_ != SNAP_NONE) writer.WriteString("SnapToVert", GetSnapVertName(snapVert_));

    SaveProperties(writer);

    // Just the event strings are written. Delegates are bound by code and have to be bound again
    // after a load.
    for (int32_t event = 0; event < EVENT_COUNT; ++event) {
        const std::string& text = eventStrings_[static_cast<size_t>(event)];
        if (!text.empty()) writer.WriteString(GetEventName(event), text);
    }

    if (!tags_.IsEmpty()) writer.WriteString("Tags", GetTagList());
    // Load's own default is -1, so zero and below need no key.
    if (stateFadeTime_ > 0.0f) writer.WriteFloat("StateFadeTime", stateFadeTime_);

    // A widget without children gets no "Children" table, which Load treats as having none.
    if (!IsEmpty()) {
        writer.BeginTable("Children");
        for (auto& entry : *this) {
            if (!entry.item) continue;
            writer.PrintfIndented("-- Child entry");
            // No key name, so each child becomes an array entry. Load counts and reads "Children"
            // by index and would not find named entries.
            writer.BeginTable(nullptr);
            entry.item->Save(writer);
            writer.EndTable();
        }
        writer.EndTable();
    }
    return true;
}

// Called by Save between the snap settings and the event strings, inside the widget's open table.
bool UIWidget::SaveProperties(script::WriteLua& writer)
{
    if (!tip_.empty()) writer.WriteString("Tip", tip_);
    return true;
}

// ---- Clone ----------------------------------------------------------------------------------------

UIWidget* UIWidget::Clone()
{
    // Copies this one widget without its children, which CloneTree adds. The copy gets a generated
    // name. The caller receives it as a plain pointer and has to place or delete it.
    auto* clone = new UIWidget(parent_, MakeCloneName());
    CopyBaseTo(clone);
    return clone;
}

// Leaves the target's name and children as they are, which is why Clone has to supply a name and
// CloneTree the children. A null target or the widget itself is ignored.
void UIWidget::CopyBaseTo(UIWidget* target)
{
    if (!target || target == this) return;
    target->manager_ = manager_;
    target->parent_ = parent_;
    target->kind_ = kind_;

    target->mouseState_ = mouseState_;
    target->prevMouseState_ = prevMouseState_;
    target->textField_ = textField_;
    // Follows the assignment of the field, so that the copy's text field belongs to the copy
    // whatever the assignment brought over.
    target->textField_.SetOwner(target);
    target->autofit_ = autofit_;
    target->tip_ = tip_;
    target->sourceFile_ = sourceFile_;
    target->mouseInside_ = mouseInside_;
    target->active_ = active_;
    target->visible_ = visible_;
    target->floating_ = floating_;
    target->canDrag_ = canDrag_;
    target->playSoundEvent_ = playSoundEvent_;
    target->disableOverSound_ = disableOverSound_;
    target->disableClickSound_ = disableClickSound_;
    target->clickSound_ = clickSound_;
    target->overSound_ = overSound_;
    target->cursor_ = cursor_;
    // Positions and sizes are copied as plain values without going through the setters, so the
    // copy starts exactly on top of the original.
    target->screenPos_ = screenPos_;
    target->layoutPos_ = layoutPos_;
    target->size_ = size_;
    target->layoutSize_ = layoutSize_;
    target->layoutFontScale_ = layoutFontScale_;
    target->uv1_ = uv1_;
    target->uv2_ = uv2_;
    target->rotation_ = rotation_;
    target->colour_ = colour_;
    target->flipX_ = flipX_;
    target->flipY_ = flipY_;
    target->tiled_ = tiled_;
    bool additive = false;
    for (const auto& sprite : sprites_) {
        if (!SpriteShows(sprite)) continue;
        additive = sprite.additive;
        break;
    }
    // Gives every sprite the flag of the first one that shows. Those with an image get their
    // source's own flag again in the loop below.
    for (auto& sprite : target->sprites_) sprite.additive = additive;
    target->enterPending_ = enterPending_;
    target->leavePending_ = leavePending_;
    target->blockAll_ = blockAll_;
    target->clickThru_ = clickThru_;
    target->underline_ = underline_;
    target->snapHorz_ = snapHorz_;
    target->snapVert_ = snapVert_;
    target->next_ = next_;
    target->password_ = password_;
    target->useMask_ = useMask_;
    target->fontAnims_ = fontAnims_;
    for (int32_t i = 0; i < kSpriteCount; ++i) {
        const UISprite& from = sprites_[static_cast<size_t>(i)];
        UISprite& to = target->sprites_[static_cast<size_t>(i)];
        if (from.name.empty()) {
            // The target may already have an image here. An empty source has to remove it.
            to.Release();
            continue;
        }
        // Uses each sprite's own rectangle, not the widget's uv1_ and uv2_, because Load may have
        // set the sprite up with the picture's own.
        to.Setup(from.name, from.uv1, from.uv2, from.additive);
        // The mask is built anew from the image just set up. It is skipped when the image did not
        // load.
        if (useMask_ && to.HasImage()) to.BuildHitMask();
    }
    target->eventStrings_ = eventStrings_;
    // The copy calls the same function on the same object as the original and passes itself as the
    // widget. That object must therefore outlive both.
    target->eventDelegates_ = eventDelegates_;
    // The copy gets a skin element made anew from the name instead of sharing the original's
    // pointer.
    target->SetSkinElement(skinElement_ ? MakeSkinElement(GetSkinElementName(skinElement_)) : nullptr);
    // Has to come after fontAnims_ is copied. ApplyEventFontAnimation does nothing while the flag
    // is off.
    target->UpdateHasFontAnimations();
}

UIWidget* UIWidget::CloneTree()
{
    UIWidget* clone = Clone();
    if (!clone) return nullptr;
    for (auto& entry : *this) {
        if (!entry.item) continue;
        // Each child's clone arrives with its own branch complete. It is renamed before it is
        // added, so the names within the copied tree match the original's.
        UIWidget* childClone = entry.item->CloneTree();
        if (!childClone) continue;
        // Only the root carries a generated name.
        childClone->Rename(entry.item->GetName());
        // A clone that the parent refuses has no owner and is deleted here.
        if (!clone->AddChild(childClone)) delete childClone;
    }
    return clone;
}

// Gives an existing widget the look of another: images, font animations, place, size, rotation and
// font. Its name, text, events and flags stay. With recursive set, its children are matched by
// name, and none are added or removed.
void UIWidget::CopyFrom(UIWidget* source, bool recursive)
{
    if (!source || source == this) return;
    for (int32_t i = 0; i < kSpriteCount; ++i) {
        fontAnims_[static_cast<size_t>(i)] = source->fontAnims_[static_cast<size_t>(i)];
        const UISprite& from = source->sprites_[static_cast<size_t>(i)];
        sprites_[static_cast<size_t>(i)].Setup(from.name, from.uv1, from.uv2, from.additive);
    }
    screenPos_ = source->screenPos_;
    size_ = source->size_;
    uv1_ = source->uv1_;
    uv2_ = source->uv2_;
    rotation_ = source->rotation_;
    textField_.SetFont(source->textField_.GetFontName());
    // Needed because the animations above were replaced without it.
    UpdateHasFontAnimations();
    if (!recursive) return;
    // Goes through this widget's own children and looks for a partner in the source. A child
    // without one keeps its look.
    for (auto& entry : *this) {
        UIWidget* child = entry.item;
        if (!child) continue;
        UIWidget* match = nullptr;
        // A child that bears the source's own name takes its look from the source itself, compared
        // without regard to case.
        if (num::EqualsNoCase(child->name_, source->name_)) {
            match = source;
        } else {
            for (auto& sourceEntry : *source) {
                if (!sourceEntry.item) continue;
                match = sourceEntry.item->FindChild(child->name_);
                // The first branch of the source that knows the name wins.
                if (match) break;
            }
        }
        if (match) child->CopyFrom(match, true);
    }
}

}  // namespace ui
