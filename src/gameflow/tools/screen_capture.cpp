/*
 * Lets the user draw and write on a frozen picture of the game and save the result. The
 * constructor hides the other panels, makes a cleared pen layer and builds the tool's buttons;
 * FromBackBuffer then takes the picture, and Render draws nothing before that. Update turns
 * pointer input into strokes on the pen layer or into a text label on the tool's panel. Render
 * stacks picture, pen layer, widgets and debug lines, and saving requests a screenshot from the
 * graphics system. Close, also run by the destructor, releases the layers and shows the hidden
 * panels again.
 */
#include "gameflow/tools/screen_capture.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app/app_services.h"
#include "app/game_application.h"
#include "core/log.h"
#include "core/timeanddate.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "platform/mouse.h"
#include "platform/window_handler.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

constexpr const char* kScreenCapSource = "screencap_tool";
constexpr float kScreenCapTextBoxPixels = 250.0f;

// The count that numbers the text boxes of every tool of the run.
int32_t gScreenCapTextBoxes = 0;

// A function-local static, so the replaceable clock exists before its first use whatever the order
// of static initialisation.
ScreenCapTool::Clock& ScreenCapToolClock()
{
    static ScreenCapTool::Clock clock;
    return clock;
}

int64_t ScreenCapToolNow()
{
    // A clock that was set wins; an empty one falls through to the system time in seconds.
    if (const ScreenCapTool::Clock& clock = ScreenCapToolClock()) return clock();
    return static_cast<int64_t>(std::time(nullptr));
}

// The smallest 2^i (i from 1 to 31) not below n; 0 when there is none.
uint32_t ScreenCapToolTextureSize(uint32_t n)
{
    // Starting at i = 1 makes 2 the smallest answer. A width of 1280 gives 2048 and a height of
    // 720 gives 1024; anything above 2^31 leaves the loop and gives 0, which the callers take as
    // "no texture".
    for (uint32_t i = 1; i < 32; ++i) {
        const uint32_t size = 1u << i;
        if (size >= n) return size;
    }
    return 0;
}

// Turns pixels into screen fractions: 250 pixels on a screen 1280 wide are about 0.195.
math::Vec2 ScreenCapToolPixels(float x, float y)
{
    return math::Vec2(x * gfx::GetInvScreenWidth(), y * gfx::GetInvScreenHeight());
}

// These four functions get the tool back from the object pointer registered with each event, so
// the tool has to outlive the widgets that hold it.
void ScreenCapToolExit(void* object, int32_t, ui::UIWidget*) { static_cast<ScreenCapTool*>(object)->OnExitClicked(); }
void ScreenCapToolText(void* object, int32_t, ui::UIWidget*) { static_cast<ScreenCapTool*>(object)->OnTextClicked(); }
void ScreenCapToolSave(void* object, int32_t, ui::UIWidget*) { static_cast<ScreenCapTool*>(object)->OnSaveClicked(); }
void ScreenCapToolTextDone(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ScreenCapTool*>(object)->OnTextDone();
}

} // namespace

// ---- ScreenshotPanel ----------------------------------------------------------------------------

math::Vec2 ScreenshotPanel::GetElementSize() { return ScreenCapToolPixels(180.0f, 15.0f); }
std::string ScreenshotPanel::GetFontName() { return "smallfont"; }

// ---- ScreenCapTool ------------------------------------------------------------------------------

ScreenCapTool::ScreenCapTool()
{
    const uint32_t width = gfx::GetScreenWidth();
    const uint32_t height = gfx::GetScreenHeight();
    textureWidth_ = ScreenCapToolTextureSize(width);
    textureHeight_ = ScreenCapToolTextureSize(height);
    // The screen fills only the top-left part of the larger texture: 1280 / 2048 = 0.625 across
    // and 720 / 1024 = 0.703 down. Render samples up to these extents.
    if (textureWidth_ > 0) extentU_ = static_cast<float>(width) / static_cast<float>(textureWidth_);
    if (textureHeight_ > 0) extentV_ = static_cast<float>(height) / static_cast<float>(textureHeight_);

    if (textureWidth_ > 0 && textureHeight_ > 0) {
        penLayer_ = gfx::GetImageCache(static_cast<int32_t>(textureWidth_), static_cast<int32_t>(textureHeight_), 32,
                                       kScreenCapSource, "gameflow::ScreenCapTool::ScreenCapTool", 39);
    }
    if (penLayer_ && penLayer_->BeginRender()) {
        // Zero is transparent black, so the layer starts with no strokes on it.
        penLayer_->Clear(0);
        penLayer_->EndRender();
    }

    ui::UIManager& manager = ui::UIManager::Instance();
    std::vector<ui::UIWidget*> visible;
    // Collected before the tool's own panel is created, so that panel is not in the list and does
    // not get hidden.
    manager.CollectPanels(visible);
    for (ui::UIWidget* panel : visible) {
        hiddenPanels_.push_back(panel);
        // Both vectors grow together: the flag at an index tells whether the panel at the same
        // index still exists when Close wants to show it.
        hiddenAlive_.push_back(panel->GetAliveFlag());
        panel->SetVisible(false);
    }

    // If this fails the tool has no buttons, but the hidden panels are still recorded and come
    // back in Close.
    if (!panel_.CreatePanel(kPanelName, math::Vec2(0.0f, 0.0f), nullptr)) {
        LOG_MSG(MSG_ERROR) << "Unable to create the screen capture panel";
        return;
    }
    panel_.SetRemoveOnClear(true);
    const math::Vec2 size(-1.0f, -1.0f);
    panel_.AddButton("EXIT", "EXIT", panel_.GetCellPosition(0, 0), size, {this, &ScreenCapToolExit});
    panel_.AddButton("TEXT", "TEXT", panel_.GetCellPosition(0, 1), size, {this, &ScreenCapToolText});
    panel_.AddButton("SAVE", "SAVE", panel_.GetCellPosition(0, 2), size, {this, &ScreenCapToolSave});
    if (ui::UIWidget* panel = panel_.GetLivePanel()) panel->SetPosition(math::Vec2(0.001f, 0.0f));
    panel_.FitToContent(false);
}

ScreenCapTool::~ScreenCapTool() { Close(); }

bool ScreenCapTool::FromBackBuffer()
{
    // The texture is fetched once and reused; each further call copies the current back buffer
    // over the earlier picture.
    if (!captured_ && textureWidth_ > 0 && textureHeight_ > 0) {
        captured_ = gfx::GetImageCache(static_cast<int32_t>(textureWidth_), static_cast<int32_t>(textureHeight_), 32,
                                       kScreenCapSource, "gameflow::ScreenCapTool::FromBackBuffer", 107);
    }
    if (!captured_) return false;
    captured_->FromBackBuffer();
    return true;
}

void ScreenCapTool::Update(float)
{
    if (closed_) return;
    ui::UIManager& manager = ui::UIManager::Instance();
    // Panels that open while the tool runs stay hidden, and stay hidden after it closes.
    std::vector<ui::UIWidget*> visible;
    manager.CollectPanels(visible);
    for (ui::UIWidget* panel : visible) {
        if (panel->GetName() != kPanelName) panel->SetVisible(false);
    }

    input::Mouse& mouse = input::Mouse::GetInstance();
    int32_t drawing = 0;
    for (int32_t i = 0; i < kPointerCount; ++i) {
        const input::MouseState* state = mouse.GetState(i);
        if (!state) continue;
        CapturePointer& pointer = pointers_[i];
        pointer.held = state->buttons[0].down;
        // Must run before the new position is stored: the pair forms the stroke segment between
        // the last frame and this one.
        pointer.previousPosition = pointer.position;
        // The mouse gives positions as fractions of the client area, which the game view fills
        // also when it is drawn at another size and stretched: no further scaling.
        pointer.position = state->position;
        const ui::UIWidget* under = manager.FindWidgetAt(pointer.position, false, nullptr);
        // Over a widget the pointer does not draw, so pressing a button leaves no dot under it.
        // Editable text fields are the exception. The positions were updated already, so a stroke
        // that starts after leaving a widget does not jump from an old place.
        if (under && !under->GetTextField().IsEditable()) {
            pointer.held = false;
            continue;
        }
        if (pointer.held) ++drawing;
        // While a text box waits to be placed, the first pointer that gets here positions it, and
        // the return keeps the same press from drawing a stroke in this frame.
        if (textRequested_) {
            PlaceTextBox(i, pointer.position);
            return;
        }
    }
    if (drawing > 0) DrawStrokes();
}

void ScreenCapTool::PlaceTextBox(int32_t pointer, const math::Vec2& p)
{
    const math::Vec2 size = ScreenCapToolPixels(kScreenCapTextBoxPixels, kScreenCapTextBoxPixels);
    // Keeps the box inside the right and bottom edges. On a 1280 by 720 screen it measures 0.195
    // by 0.347, so a pointer at x = 0.95 puts the corner at 0.805.
    const math::Vec2 corner(std::min(p.x, 1.0f - size.x), std::min(p.y, 1.0f - size.y));
    // The outline is added on every call, so it follows the pointer until the press that places
    // the box.
    dd::Manager::GetInstance().AddBox2D(corner, corner + size, kPenColour);

    const input::MouseState* state = input::Mouse::GetInstance().GetState(pointer);
    // Changed and down together mean the press itself; holding or releasing the button does not
    // place a box.
    if (!state || !state->buttons[0].changed || !state->buttons[0].down) return;
    char name[48];
    std::snprintf(name, sizeof name, "TEXT_NAME_%" PRId32, gScreenCapTextBoxes);
    ui::UIWidget* label = panel_.AddLabel(name, "enter text...", corner, size);
    if (!label) return;
    // Counted only after the label exists, so names stay distinct and a failed attempt uses up no
    // number.
    ++gScreenCapTextBoxes;
    label->SetCanEdit(true, false);
    label->SetEvent(ui::UIWidget::EVENT_TEXT_ENTER, {this, &ScreenCapToolTextDone});
    ui::UIManager::Instance().SetTextFocus(label);
    // Cleared only on success: if the label could not be made, the request stands and the next
    // press tries again.
    textRequested_ = false;
}

// Draws the segments of all held pointers into the pen layer in one batch. Earlier strokes remain,
// because the layer is not cleared here.
void ScreenCapTool::DrawStrokes()
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || !penLayer_ || !penLayer_->BeginRender()) return;
    Vertex2D* vertices = gfx::GetScratchVertices();
    uint32_t count = 0;
    const math::Vec2 uv0(0.0f, 0.0f), uv1(1.0f, 1.0f);
    for (const CapturePointer& pointer : pointers_) {
        if (!pointer.held) continue;
        // The line's thickness is its half-width: dots of that radius round its ends.
        const float radius = kBrushSize;
        // Each builder returns how many vertices it wrote, and the next one writes behind them.
        // For a pointer that has not moved, the discs still leave a dot.
        count += gfx::BuildDisc(pointer.previousPosition, radius, kPenColour, kPenColour, uv0, uv1, vertices + count);
        count += gfx::BuildDisc(pointer.position, radius, kPenColour, kPenColour, uv0, uv1, vertices + count);
        count += gfx::BuildLineQuadDefault(pointer.previousPosition, pointer.position, kBrushSize, kPenColour,
                                           vertices + count);
    }
    // No texture is bound, so the strokes take their plain vertex colour.
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(vertices, count, gfx::PRIM_TRIANGLELIST);
    penLayer_->EndRender();
    penLayer_->SetHasContent(true);
}

// The order is the stacking order: picture, strokes, then the tool's widgets with the text labels,
// and the debug lines with the placement outline on top.
void ScreenCapTool::Render()
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || !captured_ || !penLayer_) return;
    Vertex2D* vertices = gfx::GetScratchVertices();
    math::Vec2 uv0, uv1;
    captured_->ScaleUV(uv0, math::Vec2(0.0f, 0.0f));
    captured_->ScaleUV(uv1, math::Vec2(extentU_, extentV_));
    int count = gfx::BuildQuad(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), uv0, uv1, 0xFFFFFFFFu, vertices);
    captured_->Bind(0);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    penLayer_->ScaleUV(uv0, math::Vec2(0.0f, 0.0f));
    penLayer_->ScaleUV(uv1, math::Vec2(extentU_, extentV_));
    // Reuses the same scratch vertices, which is possible because the picture's quad has been
    // submitted by now.
    count = gfx::BuildQuad(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), uv0, uv1, 0xFFFFFFFFu, vertices);
    penLayer_->Bind(0);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    ui::UIManager::Instance().Render(math::Vec2(0.0f, 0.0f), 1.0f);
    app::GetGraphics().RenderDebugDraw();
}

void ScreenCapTool::OnSaveClicked()
{
    GameApp* application = GameApp::GetInstance();
    WindowHandler* window = application ? application->GetWindow() : nullptr;
    Graphics* graphics = Graphics::GetInstance();
    if (!window || !graphics) return;
    // The time stamp in the name tells apart saves made in different seconds.
    const std::string path = window->GetSaveFolder() + MakeFileName(ScreenCapToolNow());
    graphics->RequestScreenshot(path, ScreenshotRequest::kJpeg, nullptr, 0);
}

// Ends the typing only; the label stays on the panel as part of the picture.
void ScreenCapTool::OnTextDone() { ui::UIManager::Instance().SetTextFocus(nullptr); }

std::string ScreenCapTool::MakeFileName(int64_t t)
{
    std::string date;
    util::TimeAndDate::FormatDate(util::TimeAndDate::LocalDayFromTimeStamp(t), date, true, "_");
    char stamp[16];
    // The stamp is cut to 32 bits; its longest form, "-2147483648", has 11 characters and fits the
    // buffer with its terminator.
    std::snprintf(stamp, sizeof stamp, "%" PRId32, static_cast<int32_t>(static_cast<uint32_t>(t)));
    return "Screencap_" + date + "_" + stamp;
}

void ScreenCapTool::SetClockForTests(Clock clock) { ScreenCapToolClock() = std::move(clock); }
int32_t ScreenCapTool::GetTextBoxCounter() { return gScreenCapTextBoxes; }
void ScreenCapTool::ResetTextBoxCounterForTests() { gScreenCapTextBoxes = 0; }

void ScreenCapTool::Close()
{
    if (closed_) return;
    // Set before the clean-up, so that Update stops working and the destructor's call after an
    // explicit Close does nothing.
    closed_ = true;
    gfx::ReleaseImageCache(penLayer_);
    gfx::ReleaseImageCache(captured_);
    // Null pointers make Render and DrawStrokes return early from now on.
    penLayer_ = nullptr;
    captured_ = nullptr;
    // Only panels that still exist: a popup may have closed and gone meanwhile.
    for (size_t i = 0; i < hiddenPanels_.size(); ++i) {
        if (hiddenAlive_[i] && *hiddenAlive_[i]) hiddenPanels_[i]->SetVisible(true);
    }
    hiddenPanels_.clear();
    hiddenAlive_.clear();
    if (ui::UIWidget* panel = panel_.GetLivePanel()) panel->SetVisible(false);
    // Drops the tool's widgets, whose events still carry a pointer to this object.
    panel_.Clear();
}

} // namespace gameflow
