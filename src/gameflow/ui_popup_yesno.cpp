// The yes/no and notice boxes of the popup manager. Each yes/no panel keeps its own widgets
// and callbacks, so answering one box never reaches the callbacks or the panel of another.
#include <algorithm>

#include "core/log.h"
#include "core/string_utils.h"
#include "gameflow/ui_popup_manager.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

// Both box kinds pass this as the minimum to FitTextScale: the yes/no text, and the heading and
// text of the notice.
constexpr float kYesNoFitMinimum = 0.25f;

void UIPopupYesNoFitText(ui::UIWidget* widget, const std::u16string& text)
{
    // The text goes in before the fit, because the fit has to work on the new text and not on what
    // the box showed last time.
    widget->SetTextW(text);
    widget->FitTextScale(false, kYesNoFitMinimum, -1.0f);
}

// An empty heading leaves no blank title line: the heading hides with what it holds (its rule)
// and the text takes its room, so a box without a title shows its text in the middle. A heading
// brings the text back to its own place.
void UIPopupBoxSetHeading(ui::UIWidget* heading, ui::UIWidget* text, const std::u16string& title)
{
    // Without a heading widget the title is dropped and the text keeps the place it has.
    if (!heading) return;
    heading->SetTextW(title);
    heading->SetVisible(!title.empty());
    // The lines below mix the y values of both widgets, which can be compared only when they share
    // a parent.
    if (!text || text->GetParent() != heading->GetParent()) return;
    const math::Vec2 place = text->GetLayoutPosition();
    const math::Vec2 size = text->GetLayoutSize();
    // Example: heading at y 0.1, text at y 0.3 with height 0.4. An empty title gives top 0.1, a
    // filled one 0.3. The min keeps the text where it is when the heading lies below it.
    const float top = title.empty() ? std::min(heading->GetLayoutPosition().y, place.y) : place.y;
    text->SetPosition({place.x, top});
    // The bottom edge stays put: in the example the height becomes 0.3 + 0.4 - 0.1 = 0.6, so the
    // text still ends at 0.7. Working from the layout values, not the current ones, keeps repeated
    // starts from adding up.
    text->SetSize({size.x, place.y + size.y - top});
}

// The label child takes the text and the button an empty one; else the button takes it.
ui::UIWidget* UIPopupYesNoSetLabel(ui::UIWidget* button, const char* labelName, const std::u16string& label)
{
    ui::UIWidget* child = button->FindChild(labelName);
    // A result that is the button itself does not count as a label child; otherwise the empty text
    // set below would wipe the label just written.
    if (child && child != button) {
        child->SetTextW(label);
        button->SetText(std::string());
        return child;
    }
    button->SetTextW(label);
    return nullptr;
}

} // namespace

// Prepares the panel's widgets, callbacks and keyboard order first and requests the show last, so
// even an immediate show finds a complete box. Returns null, with no callback called, when the
// panel is unusable or a transition holds the popup back.
UIPopup* UIPopupManager::StartYesNo(const std::u16string& text, const std::u16string& heading,
                                    const std::string& image, const AnswerCallback& yesCallback,
                                    const AnswerCallback& noCallback, bool immediate, const std::u16string& yesLabel,
                                    const std::u16string& noLabel, bool keepOnTop, bool holdsWarnings,
                                    const std::string& panelName)
{
    UIPopup* popup = GetPopup(panelName, false, true);
    if (!popup || !popup->GetPanel()) {
        LOG_MSG(MSG_ERROR) << "No valid yes/no box created!";
        return nullptr;
    }
    if (HoldsForTransition(popup)) return nullptr;

    // Starting a box again on the same panel reuses its entry, so the new callbacks replace the
    // old ones. Other panels' entries are not touched.
    YesNoState& state = yesNo_[popup];
    state.noWidget = popup->GetWidget(popup_widgets::kNoWidget);
    state.yesWidget = popup->GetWidget(popup_widgets::kYesWidget);
    ui::UIWidget* textWidget = popup->GetWidget(popup_widgets::kYesNoText);
    ui::UIWidget* headingWidget = popup->GetWidget(popup_widgets::kYesNoHeading);
    ui::UIWidget* imageWidget = popup->GetWidget(popup_widgets::kYesNoImage);
    // Heading, image and close button are optional; these three are not. Leaving here keeps the
    // callbacks and panel name of an earlier start, since they are replaced further down.
    if (!state.noWidget || !state.yesWidget || !textWidget) {
        LOG_MSG(MSG_ERROR) << "The Yes/No box is missing required widgets!";
        return nullptr;
    }

    state.noTextWidget = UIPopupYesNoSetLabel(state.noWidget, popup_widgets::kNoLabel, noLabel);
    state.yesTextWidget = UIPopupYesNoSetLabel(state.yesWidget, popup_widgets::kYesLabel, yesLabel);

    state.noWidget->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIPopupManager::OnYesNoClickEvent);
    state.yesWidget->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIPopupManager::OnYesNoClickEvent);
    // The close button shares the handler of the two answers. It is not the yes widget, so closing
    // the box counts as a no.
    if (ui::UIWidget* close = popup->GetWidget(popup_widgets::kCloseButton)) {
        close->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIPopupManager::OnYesNoClickEvent);
    }

    state.noCallback = noCallback;
    state.yesCallback = yesCallback;
    state.panelName = panelName;
    yesNoPanelName_ = panelName;

    // The heading goes first because it can change the text widget's size, and the text is then
    // fitted to the size it ended up with.
    UIPopupBoxSetHeading(headingWidget, textWidget, heading);
    UIPopupYesNoFitText(textWidget, text);
    if (imageWidget) imageWidget->SetImage(ui::UIWidget::kStateOff, image);

    // The panel is reused between boxes, so the old navigation entries must go before these two
    // are added. No is the default widget, which keeps an unconsidered key press from meaning yes.
    popup->ClearNavWidgets();
    popup->AddNavWidget(popup_widgets::kYesWidget);
    popup->AddNavWidget(popup_widgets::kNoWidget);
    popup->HoldsWarnings = holdsWarnings;
    popup->SetDefaultWidget(state.noWidget, ui::UIWidget::EVENT_LMB_RELEASE);

    ShowPopup(panelName, 0, 0, immediate, keepOnTop);
    return popup;
}

// A box with neither heading nor image: the empty title makes the text take over the heading's
// room.
UIPopup* UIPopupManager::StartYesNoWide(const std::u16string& text, const AnswerCallback& yesCallback,
                                        const AnswerCallback& noCallback, bool immediate,
                                        const std::u16string& yesLabel, const std::u16string& noLabel, bool keepOnTop,
                                        bool holdsWarnings, const std::string& panelName)
{
    return StartYesNo(text, std::u16string(), std::string(), yesCallback, noCallback, immediate, yesLabel, noLabel,
                      keepOnTop, holdsWarnings, panelName);
}

UIPopup* UIPopupManager::StartYesNoText(const std::string& text, const AnswerCallback& yesCallback,
                                        const AnswerCallback& noCallback, bool immediate, const std::string& yesLabel,
                                        const std::string& noLabel, bool keepOnTop, bool holdsWarnings)
{
    return StartYesNoWide(num::ToWString(text), yesCallback, noCallback, immediate, num::ToWString(yesLabel),
                          num::ToWString(noLabel), keepOnTop, holdsWarnings, popup_widgets::kYesNoPanel);
}

// Works like StartYesNo but with a single callback for the whole manager instead of one per panel.
// Its widgets are looked up one by one, and a missing heading or text does not stop the notice.
UIPopup* UIPopupManager::StartPrompt(const std::u16string& heading, const std::u16string& text,
                                     const std::u16string& buttonLabel, const AnswerCallback& callback,
                                     bool immediate, bool keepOnTop, bool holdsWarnings)
{
    UIPopup* popup = GetPopup(popup_widgets::kPromptPanel, false, true);
    if (!popup || !popup->GetPanel()) {
        LOG_MSG(MSG_ERROR) << "No valid prompt box created!";
        return nullptr;
    }
    if (HoldsForTransition(popup)) return nullptr;

    ui::UIWidget* headingWidget = popup->GetWidget(popup_widgets::kPromptHeading);
    ui::UIWidget* textWidget = popup->GetWidget(popup_widgets::kPromptText);
    UIPopupBoxSetHeading(headingWidget, textWidget, heading);
    if (headingWidget) headingWidget->FitTextScale(false, kYesNoFitMinimum, -1.0f);
    if (textWidget) UIPopupYesNoFitText(textWidget, text);
    popup->SetWidgetText(popup_widgets::kPromptButton, buttonLabel, popup_widgets::kLabelSuffix);

    // The OK button and the close button get the same delegate, so both end in OnPromptClose and
    // run the same callback.
    const ui::UIWidget::EventDelegate close{this, &UIPopupManager::OnPromptCloseEvent};
    popup->SetEvent(popup_widgets::kPromptButton, close, ui::UIWidget::EVENT_LMB_RELEASE);
    popup->SetEvent(popup_widgets::kCloseButton, close, ui::UIWidget::EVENT_LMB_RELEASE);

    popup->ClearNavWidgets();
    popup->AddNavWidget(popup_widgets::kPromptButton);
    popup->HoldsWarnings = holdsWarnings;
    popup->SetDefaultWidget(popup->GetWidget(popup_widgets::kPromptButton), ui::UIWidget::EVENT_LMB_RELEASE);

    ShowPopup(popup_widgets::kPromptPanel, 0, 0, immediate, keepOnTop);
    // Stored after the request: an earlier notice's callback is replaced only now.
    promptCallback_ = callback;
    return popup;
}

UIPopup* UIPopupManager::StartPromptNarrow(const std::string& heading, const std::string& text,
                                           const std::string& buttonLabel, const AnswerCallback& callback,
                                           bool immediate, bool keepOnTop, bool holdsWarnings)
{
    return StartPrompt(num::ToWString(heading), num::ToWString(text), num::ToWString(buttonLabel), callback, immediate,
                       keepOnTop, holdsWarnings);
}

// The pointer leads into the map itself: it shows later changes of the entry and is valid only
// until that entry is removed.
const UIPopupManager::YesNoState* UIPopupManager::FindYesNoState(const UIPopup* popup) const
{
    auto it = yesNo_.find(popup);
    return it == yesNo_.end() ? nullptr : &it->second;
}

UIPopup* UIPopupManager::FindYesNoOwner(ui::UIWidget* widget) const
{
    // A state whose setup stopped early can hold null buttons, and a null widget would match
    // those.
    if (!widget) return nullptr;
    for (const auto& [popup, state] : yesNo_) {
        if (widget == state.yesWidget || widget == state.noWidget) return const_cast<UIPopup*>(popup);
    }
    // The close button: the box whose panel holds it.
    UIPopup* owner = FindByPanel(widget->GetRoot());
    // A popup can own the widget's panel without ever having been started as a yes/no box; it has
    // no state and is not an owner here.
    return owner && yesNo_.count(owner) ? owner : nullptr;
}

// Finds the box by the clicked widget, runs the matching callback and then asks for the hide. A
// widget that belongs to no box is ignored.
void UIPopupManager::OnYesNoClick(int32_t event, ui::UIWidget* widget)
{
    UIPopup* owner = FindYesNoOwner(widget);
    if (!owner) return;
    // Copies: the callback may start another box or clear the popups.
    const YesNoState state = yesNo_[owner];
    if (widget == state.yesWidget) {
        if (state.yesCallback) state.yesCallback(event, widget);
    } else if (state.noCallback) {
        state.noCallback(event, widget);
    }
    // Uses the name from the copy, not the owner pointer, which may be gone if the callback
    // cleared the popups. The hide is requested with immediate off.
    HidePopup(state.panelName, 0, 0, false);
}

void UIPopupManager::OnPromptClose(int32_t event, ui::UIWidget* widget)
{
    // A copy, because the callback may start another notice, and that assigns promptCallback_
    // while the old callback is still running.
    const AnswerCallback callback = promptCallback_;
    if (callback) callback(event, widget);
    HidePopup(popup_widgets::kPromptPanel, 0, 0, false);
}

void UIPopupManager::OnYesNoClickEvent(void* object, int32_t event, ui::UIWidget* widget)
{
    // The object is the manager that StartYesNo passed to SetEvent as this.
    static_cast<UIPopupManager*>(object)->OnYesNoClick(event, widget);
}

void UIPopupManager::OnPromptCloseEvent(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<UIPopupManager*>(object)->OnPromptClose(event, widget);
}

} // namespace gameflow
