/*
 * Rolls a list of credit lines through a fixed ring of text widgets. OnEnter resets the counters,
 * binds the widgets on the first entry, loads the Lua data and starts the music, then
 * StartRotation staggers the slot timers. From then on Update ticks the timers, gives an expired
 * slot its next line through ShowLine, and derives each widget's height from its timer. ShowLine
 * and both entry and exit share nextLine_, the index of the line to hand out next. Tag functions
 * run while lines are parsed, not while they scroll.
 */
#include "gameflow/screens/credit_state.h"

#include <algorithm>

#include "app/console.h"
#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "gameflow/ui_popup_manager.h"
#include "platform/key_codes.h"
#include "ui/ui_manager.h"
#include "ui/ui_version_replacer.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

using CreditStateSH = script::ScriptHelper;

// The activate event of a button ("lmb_release").
constexpr int32_t kCreditStateActivateEvent = 14;

} // namespace

// ---- CreditTagManager ------------------------------------------------------------------------

CreditTagManager& CreditTagManager::Instance()
{
    static CreditTagManager instance;
    return instance;
}

CreditTagManager::CreditTagManager()
{
    tags_.SetOwnsEntries(true);
    tags_.SetCaseInsensitive(true);
    tags_.SetLogDuplicates(true);
}

bool CreditTagManager::AddTag(const std::string& name, TagFunction function, void* user)
{
    if (name.empty() || function == nullptr) return false;
    auto* info = new CreditTagInfo{name, function, user};
    // The set owns an entry only once Add accepts it, so a refused one is freed here.
    if (!tags_.Add(name, info)) {
        delete info;
        return false;
    }
    return true;
}

void CreditTagManager::Clear()
{
    tags_.Clear();
}

std::u16string CreditTagManager::Translate(const std::string& line) const
{
    std::u16string out;
    if (line.empty() || tags_.IsEmpty()) return out;
    // Only the first colon splits: "a:b:c" gives the name "a" and the parameter "b:c", and a bare
    // name gets an empty parameter.
    const size_t colon = line.find(':');
    const std::string name = colon == std::string::npos ? line : line.substr(0, colon);
    const std::string parameter = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    const CreditTagInfo* info = tags_.Find(name);
    if (info != nullptr && info->function != nullptr) info->function(out, parameter, info->user);
    return out;
}

// ---- CreditState -----------------------------------------------------------------------------

CreditState::CreditState(camera::FbCamera* camera, const std::string& dataFile)
    : UIState(camera, kPanelFile, {}, {}), dataFile_(dataFile)
{
}

CreditState::~CreditState() = default;

bool CreditState::ParseLine(const std::string& entry, CreditLine& out)
{
    std::string text;
    std::string tag;
    num::SplitNameAndArgs(entry, text, tag, '[', ']');
    // The bracketed tag is a version condition. On failure out is left untouched and the caller
    // drops the line.
    if (!tag.empty() && !UIVersionReplacer::GetInstance().HasVersion(tag)) return false;

    out.kind = LINE_NORMAL;
    if (!text.empty() && text[0] == '#') {
        out.kind = LINE_BIG_HEADER;
        // One mark is removed, so "##Art" becomes a big header reading "#Art".
        text.erase(0, 1);
    } else if (!text.empty() && text[0] == '*') {
        out.kind = LINE_SMALL_HEADER;
        text.erase(0, 1);
    }
    // Must run before the move below empties text. A tag registered after loading has no effect
    // until the data is loaded again.
    out.generated = CreditTagManager::Instance().Translate(text);
    out.text = std::move(text);
    return true;
}

const CreditState::TextStyle& CreditState::GetStyle(int32_t kind) const
{
    // Out-of-range kinds are clamped to the nearest style: -1 uses style 0 and 7 uses style 2.
    return styles_[static_cast<size_t>(std::clamp(kind, 0, kStyleCount - 1))];
}

bool CreditState::OnEnter()
{
    cycles_ = 0;
    nextLine_ = 0;
    lastLineSlot_ = nullptr;
    UIState::OnEnter();

    if (firstEntry_) {
        firstEntry_ = false;
        InitUI();
    }
    // Has to come before StartRotation, which fills the slots from lines_. An empty list is
    // retried on each entry, even when ReloadsData is overridden to return false.
    if (lines_.empty() || ReloadsData()) LoadData();

    audio::AudioManager& audio = audio::AudioManager::GetInstance();
    if (!sting_.empty()) audio.PlayMusicNowByName(sting_);
    if (!creditMusic_.empty()) audio.SetMusicByName(creditMusic_, sting_.empty());

    StartRotation();
    if (ui::UIWidget* panel = GetFirstPanel()) panel->SetVisible(true);
    return true;
}

bool CreditState::OnExit()
{
    // Slots, lines and cycles_ survive the exit; cycles_ is reset on the next entry.
    UIState::OnExit();
    nextLine_ = 0;
    lastLineSlot_ = nullptr;
    return true;
}

void CreditState::InitUI()
{
    ui::UIWidget* panel = GetFirstPanel();
    if (!LOG_CHECK(panel != nullptr)) return;

    returnWidget_ = panel->FindChild(GetReturnWidgetName());
    if (returnWidget_) returnWidget_->SetEvent(kCreditStateActivateEvent, this, &CreditState::OnReturnEvent);

    timePlayedWidget_ = panel->FindChild(GetTimePlayedWidgetName());
    if (timePlayedWidget_) timePlayedWidget_->SetText(std::string());

    const float entryTime = GetEntryTime();
    float tallest = 0.0f;
    slots_.clear();
    // This pointer refers to an element of slots_, so it must not outlive a rebuild of the vector.
    lastLineSlot_ = nullptr;
    for (int32_t n = 0;; ++n) {
        ui::UIWidget* widget = panel->FindChildFormat("Credits%i", n);
        // The numbering must have no gaps: with Credits0, Credits1 and Credits3, only two slots
        // are made.
        if (widget == nullptr) break;
        tallest = std::max(tallest, widget->GetSize().y);
        ScrollSlot slot;
        slot.widget = widget;
        // The duration is fixed here, while StartRotation asks GetEntryTime again for its spacing,
        // so an override has to return a steady value.
        slot.timer = math::Counter(entryTime);
        slots_.push_back(slot);
    }
    // Every slot travels this far, so even the tallest widget has fully left the top before it is
    // reused.
    endY_ = -tallest;
    panel->SetVisible(false);
}

bool CreditState::LoadData()
{
    // Cleared first, so a failed load leaves no lines and ShowLine then does nothing. Styles and
    // music names keep their earlier values.
    lines_.clear();
    script::ScopedState state;
    lua_State* L = state.Get();
    if (L == nullptr || !CreditStateSH::DoFile(L, dataFile_)) {
        LOG_MSG(MSG_ERROR) << "Unable to load Credits !";
        return false;
    }

    const script::LuaObject credits = CreditStateSH::GetGlobal(L, "CREDITS");
    for (const script::LuaObject& entry : script::ListEntries(credits, script::kMaxListEntries, "CREDITS")) {
        CreditLine line;
        if (ParseLine(CreditStateSH::ToStringOr(entry, ""), line)) lines_.push_back(std::move(line));
    }

    const script::LuaObject fonts = CreditStateSH::GetGlobal(L, "FONTS");
    if (fonts.IsTable()) {
        static const struct {
            const char* key;
            int32_t kind;
        } kStyleKeys[] = {{"BigHeader", LINE_BIG_HEADER}, {"SmallHeader", LINE_SMALL_HEADER}, {"Default", LINE_NORMAL}};
        for (const auto& key : kStyleKeys) {
            const script::LuaObject table = fonts.GetByName(key.key);
            // A style without a table keeps what it had; initially that is an empty font, which
            // FormatEntry treats as unstyled.
            if (!table.IsTable()) continue;
            TextStyle& style = styles_[static_cast<size_t>(key.kind)];
            style.font = CreditStateSH::GetTableString(table, "Font", "");
            style.scale = CreditStateSH::GetTableFloat(table, "Scale", 1.0f);
            style.colour = CreditStateSH::GetTableVec4(table, "Color", math::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
        }
    }

    const script::LuaObject audio = CreditStateSH::GetGlobal(L, "AUDIO");
    if (audio.IsTable()) {
        sting_ = CreditStateSH::GetTableString(audio, "Sting", "");
        creditMusic_ = CreditStateSH::GetTableString(audio, "Music", "");
    }
    return true;
}

void CreditState::StartRotation()
{
    const size_t count = slots_.size();
    const float entryTime = GetEntryTime();
    for (size_t i = 0; i < count; ++i) {
        // Spreads the expiry times evenly: with 7 seconds and 14 slots they are 0, 0.5, 1.0 and so
        // on up to 6.5. Without slots the loop is skipped, so there is no division by zero.
        slots_[i].timer.remaining = entryTime * static_cast<float>(i) / static_cast<float>(count);
        ShowLine(static_cast<int32_t>(i));
    }
    if (timePlayedWidget_) timePlayedWidget_->SetText(GetTimePlayedText());
}

void CreditState::ShowLine(int32_t slotIndex)
{
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= slots_.size()) return;
    ScrollSlot& slot = slots_[static_cast<size_t>(slotIndex)];
    if (slot.widget == nullptr) return;
    // With no lines loaded, the slot keeps its present text and nextLine_ stays put.
    if (nextLine_ < 0 || static_cast<size_t>(nextLine_) >= lines_.size()) return;

    const CreditLine& line = lines_[static_cast<size_t>(nextLine_)];
    // An empty generated text means no tag matched or its function wrote nothing, so the plain
    // text is shown.
    if (!line.generated.empty()) {
        slot.widget->SetTextW(line.generated);
    } else {
        slot.widget->SetText(line.text);
    }
    FormatEntry(&slot, line.kind);
    ++nextLine_;
    if (static_cast<size_t>(nextLine_) == lines_.size()) {
        ++cycles_;
        lastLineSlot_ = &slot;
        // The hook runs before the wrap, so an override still sees nextLine_ equal to the line
        // count.
        OnLastLineShown();
        nextLine_ = 0;
    }
}

void CreditState::FormatEntry(ScrollSlot* slot, int32_t kind)
{
    if (!LOG_CHECK(slot != nullptr)) return;
    if (slot->widget == nullptr) return;
    const TextStyle& style = GetStyle(kind);
    // Without a font only the colour is set, pale yellow for headers and white otherwise; the
    // widget's font and scale are left alone.
    if (style.font.empty()) {
        if (kind == LINE_SMALL_HEADER || kind == LINE_BIG_HEADER) {
            slot->widget->SetTextColor(1.0f, 1.0f, 0.5f, 1.0f);
        } else {
            slot->widget->SetTextColor(1.0f, 1.0f, 1.0f, 1.0f);
        }
        return;
    }
    slot->widget->SetFont(style.font);
    // The two scales multiply: 1.5 overall and 0.8 for the style give 1.2. A new text scale
    // reaches a slot when it next takes a line.
    slot->widget->SetFontScale(textScale_ * style.scale);
    slot->widget->SetTextColor(style.colour.x, style.colour.y, style.colour.z, style.colour.w);
}

bool CreditState::Update(float dt)
{
    UIState::Update(dt);
    // While capturing, no timer is ticked, so the roll stands still and resumes from the same
    // place.
    if (IsCapturing()) return false;

    for (size_t i = 0; i < slots_.size(); ++i) {
        ScrollSlot& slot = slots_[i];
        slot.timer.Tick(dt);
        if (slot.timer.remaining < 0.0f) {
            // Checked before ShowLine, which may mark this same slot again, as it does when the
            // list has a single line. Clearing afterwards would lose that new mark.
            if (&slot == lastLineSlot_) {
                OnCycleFinished();
                lastLineSlot_ = nullptr;
            }
            slot.timer.remaining = slot.timer.duration;
            ShowLine(static_cast<int32_t>(i));
        }
    }
    for (ScrollSlot& slot : slots_) {
        if (slot.widget == nullptr) continue;
        // Interpolates from startY_ to endY_: at progress 0.5 with startY_ 1 and endY_ -0.1, y is
        // 0.45. The widget's own x is kept.
        const float y = startY_ + slot.timer.GetProgress() * (endY_ - startY_);
        slot.widget->SetScreenPosition(math::Vec2(slot.widget->GetScreenPosition().x, y));
    }
    return true;
}

void CreditState::OnKeyDown(const input::KeyState& key)
{
    const bool free = !console::Console::GetInstance().IsOpen() && !ui::UIManager::Instance().HasTextFocus() &&
                      UIPopupManager::Instance().CountOpenPopups(true, nullptr) == 0;
    // Escape is consumed only when the console, text input and popups leave it free; otherwise it
    // goes to the base state like other keys.
    if (key.code == input::vk::Escape && free) {
        OnReturn();
        return;
    }
    UIState::OnKeyDown(key);
}

void CreditState::OnReturnEvent(void* object, int32_t /*event*/, ui::UIWidget* /*widget*/)
{
    // object is the state that InitUI registered with the event, so the call reaches the derived
    // class's OnReturn.
    if (object) static_cast<CreditState*>(object)->OnReturn();
}

} // namespace gameflow
