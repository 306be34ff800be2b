/*
 * Lets one background scene be edited in place. The factory returns a handle that owns a document
 * and an editor, both bound to the same scene, and the handle forwards ticks, drawing and input to
 * the editor. The editor registers its brushes under keys; the brushes defined here take the scene
 * reference from the editor and change the scene directly, while the document saves, loads and
 * clears it. Pointer positions in the brushes are in world units and become screen positions by
 * subtracting the camera offset and multiplying by the zoom.
 */
#include "editor/bg_editor.h"

#include <algorithm>
#include <new>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "editor/bg_brushes.h"
#include "editor/file_dialogs.h"
#include "editor/spline_brush.h"
#include "editor/vfx_drop_brush.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "scene/background/bg_element.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"

namespace background {

namespace {

// Non-owning. The editor's constructor sets it, its destructor clears it, and GetCurrent hands it
// out.
BGEditor* g_currentEditor = nullptr;

constexpr num::ColorARGB kBGEdWhite = 0xFFFFFFFFu;
constexpr num::ColorARGB kBGEdRed = 0xFFFF0000u;
constexpr num::ColorARGB kBGEdMagenta = 0xFFFF00FFu;

constexpr int32_t BGEdLetter(char c)
{
    // Relies on the letter codes being consecutive: 'W' gives LetterA + 22. The argument has to be
    // an upper-case letter.
    return input::vk::LetterA + (c - 'A');
}

constexpr int32_t BGEdDigit(int n)
{
    return input::vk::Digit0 + n;
}

constexpr int32_t BGEdFunction(int n)
{
    // Function keys count from 1, so 7 gives F1 + 6.
    return input::vk::F1 + (n - 1);
}

// These texts are not derived from the AddBrushType calls, so a key changed in the constructor has
// to be changed here by hand.
const char* const kBGEdHelpLines[] = {
    "Editor Help [H]:",
    "(1) : Edit Decals",
    "(2) : Edit Background Tiles",
    "(3) : Edit Particles",
    "(4) : Edit BG animations",
    "(5) : Edit spline",
    "(6) : Edit Softbody Objects",
    "(7) : Edit Drops Objects",
    "(8) : Edit VAnim Objects",
    "(W) : Edit Waypoint",
    "(L) : Edit Layers",
    "(U) : Toggle UI off",
    "(H) : Toggle Help text off",
    "(G) : Toggle Snap To Grid on/off",
    "(D) : Toggle Debug Draw on/off",
    "(F7) : Store prefab",
    "(F8) : Load Background",
    "(F9) : Save",
    "(F10) : Load",
};

// Maker for brushes that need Start called once before the editor receives them. Brushes
// registered with a lambda of their own are handed over without that call.
template <class Brush>
std::unique_ptr<editor::EditorBrush> BGEdMakeStarted(editor::EditorMain& owner)
{
    // The cast is unchecked, so this maker may be registered only with a host that really is a
    // BGEditor.
    auto brush = std::make_unique<Brush>(static_cast<BGEditor*>(&owner));
    brush->Start();
    return brush;
}

// A box of half-size (pixels x, pixels y) around a screen point.
void BGEdMarkerBox(const math::Vec2& centre, float pixels, num::ColorARGB colour)
{
    // Dividing by the screen size turns pixels into normalised units: 3 pixels on a screen 1920
    // wide give about 0.0016. The zoom plays no part here, so the box keeps its pixel size at any
    // zoom.
    const math::Vec2 half{pixels * gfx::GetInvScreenWidth(), pixels * gfx::GetInvScreenHeight()};
    dd::Manager::GetInstance().AddBox2D(centre - half, centre + half, colour);
}

} // namespace

// ---- The scene as the edited object ------------------------------------------------------------

bool BGSceneDocument::SaveFile(const std::string& path)
{
    return scene_.SaveFile(path);
}

bool BGSceneDocument::LoadFile(const std::string& path)
{
    // The host names a file on disk (a snapshot in the save folder or a dialog's pick in the
    // data folder): it is read as it stands, not looked up through the data mounts.
    vfs::FileData data;
    // The scene is first touched after the file has been read and its script has run, so a failure
    // in either step leaves the current scene as it was.
    if (!vfs::VFS::GetInstance().LoadDiskFile(path, data)) {
        LOG_MSG(MSG_ERROR) << "Unable to load Background " << path << "!";
        return false;
    }
    // The script state lives until the function returns, which keeps the BGScene table available
    // for the whole of LoadFromLua.
    script::ScopedState state;
    lua_State* L = state.Get();
    if (!L || !script::ScriptHelper::DoBlock(L, data)) {
        LOG_MSG(MSG_ERROR) << "Unable to load Background " << path << "!";
        return false;
    }
    // Running out of memory can interrupt the load halfway. The scene is then emptied, so that no
    // half-built content stays behind, and the load counts as failed. Other exceptions pass
    // through to the caller.
    try {
        scene_.LoadFromLua(script::ScriptHelper::GetGlobal(L, "BGScene"), true);
    } catch (const std::bad_alloc&) {
        LOG_MSG(MSG_ERROR) << "Out of memory loading Background " << path << "; the scene is left empty";
        scene_.ClearContent();
        return false;
    }
    return true;
}

bool BGSceneDocument::Clear()
{
    scene_.ClearContent();
    return true;
}

// ---- Editor -------------------------------------------------------------------------------------

BGEditor::BGEditor(BGScene& scene, BGSceneDocument& document) : EditorMain(&document), scene_(scene)
{
    // Text already held in helpText_ is dropped, then one line is added for each entry of the
    // table.
    helpText_.clear();
    for (const char* line : kBGEdHelpLines) helpText_ += std::string(line) + "\t\t\t\n";

    // Each registration pairs a name and a key with a function that builds a new brush for the
    // host passed to it.
    AddBrushType("Spline", BGEdDigit(5), [](editor::EditorMain& owner) {
        return std::make_unique<editor::SplineBrush>(&owner);
    });
    AddBrushType("Waypoint", BGEdLetter('W'), [](editor::EditorMain& owner) {
        return std::make_unique<WayPointBrush>(static_cast<BGEditor*>(&owner));
    });
    AddBrushType("Prefab", BGEdFunction(7), [](editor::EditorMain& owner) {
        return std::make_unique<PrefabSaveBrush>(static_cast<BGEditor*>(&owner));
    });
    AddBrushType("Decal", BGEdDigit(1), &BGEdMakeStarted<DecalBrush>);
    AddBrushType("Background", BGEdDigit(2), &BGEdMakeStarted<BackgroundBrush>);
    AddBrushType("Part2D", BGEdDigit(3), &BGEdMakeStarted<PartBrush>);
    AddBrushType("Biped", BGEdDigit(4), &BGEdMakeStarted<BipedBrush>);
    AddBrushType("Softbody", BGEdDigit(6), &BGEdMakeStarted<SoftbodyBrush>);
    AddBrushType("Drops", BGEdDigit(7), &editor::VFXDropBrush::Make);
    AddBrushType("VAnim", BGEdDigit(8), &BGEdMakeStarted<VAnimBrush>);
    AddBrushType("Layers", BGEdLetter('L'), [](editor::EditorMain& owner) {
        return std::make_unique<LayerBrush>(static_cast<BGEditor*>(&owner));
    });

    SetAutosaveBaseName("background");
    // The editor built last becomes the current one, replacing an earlier one that is still open.
    g_currentEditor = this;
    gridOrigin_ = scene_.GetGridOrigin();
    gridSize_ = scene_.GetGridSize();
}

BGEditor::~BGEditor()
{
    // The panel and the brush first: a panel gives back the UI switch it found, and a closed
    // editor always leaves the UI shown.
    DeletePanelAndBrush();
    ui::UIManager::Instance().SetEnabled(true);
    // The test matters when editors overlap: if B was opened before A is destroyed, the pointer
    // already names B and has to survive A's destructor.
    if (g_currentEditor == this) g_currentEditor = nullptr;
}

BGEditor* BGEditor::GetCurrent()
{
    return g_currentEditor;
}

void BGEditor::OnKeyDown(const input::KeyState& key)
{
    // The host handles the key first, and brush_ is read afterwards, so the rotation goes to the
    // brush that is in place once the host is done.
    EditorMain::OnKeyDown(key);
    if (!brush_) return;
    if (key.code == input::vk::Left) brush_->Rotate(-90.0f);
    else if (key.code == input::vk::Right) brush_->Rotate(90.0f);
}

void BGEditor::OnSplineDone(const math::SplineCache2D& spline)
{
    scene_.AddPath(spline, -1);
}

// Deletes at most one thing per click, trying elements first, then waypoints, then paths. With a
// brush active it returns false and deletes nothing.
bool BGEditor::OnRightUp(const math::Vec2& position)
{
    if (brush_) return false;
    const float zoom = zoom_ != 0.0f ? zoom_ : 1.0f;
    // The inverse of the brushes' world-to-screen step: camera (10, 5), zoom 2 and position (0.5,
    // 0.5) give world (10.25, 5.25). A zoom of zero is taken as 1 to avoid the division.
    const math::Vec2 world = cameraOffset_ + position / zoom;
    if (scene_.DeleteElementAt(world)) return true;
    // Takes ownership of a waypoint the scene hands over, which is then destroyed when the
    // function returns.
    std::unique_ptr<BGWaypoint> removed;
    if (scene_.FindWaypointAt(world, true, &removed)) return true;
    return scene_.DeletePathAt(world);
}

std::string BGEditor::AskPrefabPath()
{
    const std::string chosen = editor::FileDialogs::Instance().SaveFileDialog("lua", "Save Prefab File", "", "");
    // A result of three characters or fewer counts as no choice. The empty string returned for it
    // is what PrefabSaveBrush::OnRelease tests.
    if (chosen.size() <= 3) return std::string();
    return ResolveDialogPath(chosen);
}

bool BGEditor::SavePrefab(BGScene& prefab, const std::string& path)
{
    // The return value tells the brush whether it may finish; the status text is for the user.
    if (prefab.SaveFile(path)) return true;
    ShowStatus("Save FAILED: " + path);
    return false;
}

// ---- Waypoints ----------------------------------------------------------------------------------

WayPointBrush::WayPointBrush(BGEditor* owner) : EditorBrush(owner), scene_(owner->GetScene()) {}

void WayPointBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    BGEdMarkerBox((GetPointerWorldPos() - cameraOffset) * zoom, 3.0f, kBGEdRed);
}

void WayPointBrush::OnRelease()
{
    scene_.AddWaypoint(GetPointerWorldPos(), -1);
}

bool WayPointBrush::OnRightUp(const math::Vec2&)
{
    std::unique_ptr<BGWaypoint> removed;
    scene_.FindWaypointAt(GetPointerWorldPos(), true, &removed);
    // The result of the search is not used: the click is reported as handled even when no waypoint
    // lies under the pointer.
    return true;
}

// ---- Prefabs ------------------------------------------------------------------------------------

PrefabSaveBrush::PrefabSaveBrush(BGEditor* owner) : EditorBrush(owner), scene_(owner->GetScene()) {}

void PrefabSaveBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    dd::Manager& draw = dd::Manager::GetInstance();
    // Until the first release, corner A follows the pointer and is shown as a small box of fixed
    // screen size. Afterwards A stays put and corner B follows.
    if (!firstFixed_) {
        cornerA_ = GetPointerWorldPos();
        const math::Vec2 a = (cornerA_ - cameraOffset) * zoom;
        draw.AddBox2D(a, a + math::Vec2(0.015f, 0.02f), kBGEdMagenta);
        return;
    }
    cornerB_ = GetPointerWorldPos();
    draw.AddBox2D((cornerA_ - cameraOffset) * zoom, (cornerB_ - cameraOffset) * zoom, kBGEdMagenta);
}

// Works in two steps told apart by firstFixed_: the first release fixes corner A, and each later
// one sets corner B and tries to save.
void PrefabSaveBrush::OnRelease()
{
    if (!firstFixed_) {
        cornerA_ = GetPointerWorldPos();
        firstFixed_ = true;
        return;
    }
    cornerB_ = GetPointerWorldPos();
    const std::string path = static_cast<BGEditor*>(owner_)->AskPrefabPath();
    // A cancelled dialog leaves the brush waiting for another release.
    if (path.empty()) return;
    // Sorting each axis lets the corners be given in any order: (5, 2) and (1, 8) become low (1,
    // 2) and high (5, 8).
    const math::Vec2 low{std::min(cornerA_.x, cornerB_.x), std::min(cornerA_.y, cornerB_.y)};
    const math::Vec2 high{std::max(cornerA_.x, cornerB_.x), std::max(cornerA_.y, cornerB_.y)};
    std::unique_ptr<BGScene> prefab = scene_.CopyRegion(low, high);
    // A prefab that could not be written leaves the brush waiting, its corners kept.
    if (!static_cast<BGEditor*>(owner_)->SavePrefab(*prefab, path)) return;
    // Reached only after a successful write; both earlier exits leave done_ unset.
    done_ = true;
}

// ---- Layers -------------------------------------------------------------------------------------

LayerBrush::LayerBrush(BGEditor* owner) : EditorBrush(owner), scene_(owner->GetScene())
{
    helpText_ = "[UP/DOWN]: increase/decrease layer by 1 (+ALT by 10)\nMouse scroll + mouse click: select an element\n";
}

BGElement* LayerBrush::GetCandidate() const
{
    // An empty list keeps index_ at 0, so the upper bound check is what returns null in that case.
    if (index_ < 0 || index_ >= static_cast<int32_t>(candidates_.size())) return nullptr;
    return candidates_[static_cast<size_t>(index_)];
}

// Rebuilds the list under the pointer on every tick but keeps the index, so a choice made with the
// wheel carries over between ticks.
void LayerBrush::Tick(float)
{
    candidates_.clear();
    scene_.PickElements(GetPointerWorldPos(), candidates_, false);
    const int32_t count = static_cast<int32_t>(candidates_.size());
    // If index_ is 4 and the list shrinks to two entries, it becomes 1. The empty list is handled
    // apart because std::clamp requires its upper bound not to be below the lower one.
    index_ = count == 0 ? 0 : std::clamp(index_, 0, count - 1);
}

void LayerBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    FontManager& fonts = FontManager::GetInstance();
    const auto frame = [&](BGElement* element, num::ColorARGB colour) {
        const math::Vec2 a = (element->GetPosition() - cameraOffset) * zoom;
        const math::Vec2 b = (element->GetPosition() + element->GetSize() - cameraOffset) * zoom;
        dd::Manager::GetInstance().AddBox2D(a, b, colour);
        fonts.PrintfColor(a, colour, "%s\nLayer: %.3f", element->GetResourceName().c_str(),
                          static_cast<double>(element->GetSort()));
    };
    if (BGElement* candidate = GetCandidate()) frame(candidate, kBGEdWhite);
    // An element that is both candidate and selection gets both frames.
    if (selected_) frame(selected_, kBGEdRed);
}

void LayerBrush::NudgeX(float step)
{
    const int32_t count = static_cast<int32_t>(candidates_.size());
    if (count == 0) return;
    // Only the sign of the step counts, and zero steps forward. Adding count before the second
    // remainder wraps negative values, since % keeps the sign in C++: with three candidates, going
    // back from 0 gives -1, then 2.
    index_ = ((index_ + (step < 0.0f ? -1 : 1)) % count + count) % count;
}

void LayerBrush::OnRelease()
{
    // A release over empty space yields null and so clears the selection.
    selected_ = GetCandidate();
}

// Up and Down are reported as handled even without a selection; other keys are refused.
bool LayerBrush::OnKey(const input::KeyState& key)
{
    if (key.code != input::vk::Up && key.code != input::vk::Down) return false;
    if (selected_) {
        // The element is out of the scene while its sort value changes, so AddElement receives it
        // with the new value: 2.5 goes back in as 3.5 on Up.
        std::unique_ptr<BGElement> element = scene_.RemoveElement(selected_);
        if (element) {
            element->SetSort(element->GetSort() + (key.code == input::vk::Up ? 1.0f : -1.0f));
            scene_.AddElement(std::move(element));
        } else {
            // The scene gave nothing back for this pointer, so the selection is dropped.
            selected_ = nullptr;
        }
    }
    return true;
}

// ---- Creator ------------------------------------------------------------------------------------

namespace {

// What the scene holds: the edited-object view of the scene and the editor on it.
class BGEditorHandle : public BGSceneEditor {
public:
    explicit BGEditorHandle(BGScene& scene) : document_(scene), editor_(scene, document_) {}

    void Tick(float dt) override { editor_.Tick(dt); }
    void Render(const math::Vec2& scroll, float zoom) override { editor_.Render(scroll, zoom); }
    void OnKeyDown(const input::KeyState& key) override { editor_.OnKeyDown(key); }
    void OnKeyHeld(const input::KeyState& key) override { editor_.OnKeyHeld(key); }
    void OnMouseMove(const math::Vec2& previous, const math::Vec2& position) override
    {
        editor_.OnMouseMove(previous, position);
    }
    void OnMouseButton(int32_t button, const math::Vec2& position) override { editor_.OnMouseButton(button, position); }
    void OnMouseDown(int32_t button, const math::Vec2& position) override { editor_.OnMouseDown(button, position); }
    bool OnMouseUp(int32_t button, const math::Vec2& position) override { return editor_.OnMouseUp(button, position); }
    void OnMouseWheel(int32_t delta) override { editor_.OnMouseWheel(delta, 0); }
    bool CanEdit() override { return editor_.CanEdit(); }

private:
    // Must stay declared before editor_. The editor is built with the document's address, and
    // members are destroyed in reverse order, so the document outlives the editor.
    BGSceneDocument document_;
    BGEditor editor_;
};

} // namespace

std::unique_ptr<BGSceneEditor> BGEditorFactory::Create(BGScene& scene)
{
    // The caller owns the handle. It keeps references to the scene, which therefore has to outlive
    // it.
    return std::make_unique<BGEditorHandle>(scene);
}

} // namespace background
