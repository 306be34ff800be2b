/*
 * Connects the video cutscene player to the general editor: the video calls the Editor... hooks,
 * and these pass input, ticks and drawing to the base class. A left click on an object opens a
 * keyframe brush, a right click marks the object as deleted, and F8 imports the layers of a room
 * file as sprites. Brushes follow one another through a pending kind and object, which a brush
 * sets before it finishes and OnBrushDone consumes. The editor must outlive its brushes, since
 * they reach the video through it.
 */
#include "editor/video_editor.h"

#include <algorithm>

#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "cutscene/video_vis.h"
#include "cutscene/vidobj_base.h"
#include "editor/editor_brush.h"
#include "editor/file_dialogs.h"
#include "editor/ui_selection.h"
#include "editor/video_brushes.h"
#include "editor/video_timeline.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "ui/ui_manager.h"

namespace cutscene {

using SH = script::ScriptHelper;

namespace {

constexpr int32_t kF8 = input::vk::F1 + 7;
constexpr int32_t kKey1 = 49;

// Carries the Shift choice from the keyframe brush to the clone brush that replaces it. It is
// shared by all editors and keeps its value until the next T.
bool g_clonePositions = true;

// Keys whose holding the host turns into nudges; the video hands over presses only.
constexpr int32_t kHeldKeys[] = {input::vk::Left, input::vk::Right, input::vk::Up, input::vk::Down, input::vk::Insert,
                                 input::vk::Delete};

// Runs a room file in a sandboxed state; null (logged) when it does not run.
lua_State* RunRoomFile(const std::string& path)
{
    std::string diskPath;
    lua_State* state = nullptr;
    if (vfs::VFS::GetInstance().ResolveDataPath(path, diskPath)) {
        state = SH::NewState(false);
        // This return hands the state to the caller, who must destroy it; the failure path below
        // destroys it here.
        if (state != nullptr && SH::DoFile(state, path)) return state;
    }
    LOG_MSG(MSG_ERROR) << "\t Error importing video from room file " << path;
    SH::DestroyState(state);
    return nullptr;
}

} // namespace

VideoEditor::VideoEditor(editor::EditorMain* owner, Video* video) : EditorPlugin(owner, video), video_(video)
{
    SetAutosaveEnabled(true);
    SetAutosaveBaseName(kAutosaveBaseName);
    helpText_.clear();
    // The keyframe, colour and clone brushes are not registered here, as they need an object: a
    // click or OnBrushDone opens them.
    AddBrushType("VidCreateObjectBrush", kKey1, &VideoEditor::CreateObjectBrush);
}

VideoEditor::~VideoEditor()
{
    // The brushes write keys when they go: they must go while the editor still stands.
    selection_.reset();
    brush_.reset();
}

bool VideoEditor::GetClonePositions()
{
    return g_clonePositions;
}

void VideoEditor::SetClonePositions(bool on)
{
    g_clonePositions = on;
}

std::unique_ptr<editor::EditorBrush> VideoEditor::CreateObjectBrush(editor::EditorMain& editor)
{
    // The maker receives the base type, and a video brush is of no use to another kind of editor,
    // so the wrong kind yields no brush.
    auto* videoEditor = dynamic_cast<VideoEditor*>(&editor);
    if (videoEditor == nullptr) return nullptr;
    auto brush = std::make_unique<VidCreateObjectBrush>(videoEditor);
    // The panel gets the brush's address before ownership is returned. Moving the unique_ptr
    // leaves the brush where it is on the heap, so the address stays good.
    editor::TextSelect* panel = editor.OpenTextSelect(brush.get(), "Objects");
    if (panel != nullptr) panel->SetItems(VidObjBase::GetTypeNames(), false);
    return brush;
}

void VideoEditor::OpenKeyframeBrush(VidObjBase* object)
{
    SetBrush(std::make_unique<VidSetKeyframeBrush>(this, object));
}

void VideoEditor::RefreshReadout() const
{
    if (video_ != nullptr && video_->GetTimeline() != nullptr) video_->GetTimeline()->RefreshReadout();
}

bool VideoEditor::OnEditorKey(const input::KeyState& key)
{
    if (key.code != kF8) return false;
    ImportFromRoom();
    return true;
}

bool VideoEditor::OnMouseUp(int32_t button, const math::Vec2& position)
{
    // The base class goes first, so brush_ is tested as it stands after the release was handled. A
    // new object is selected only when no brush is active.
    const bool handled = EditorMain::OnMouseUp(button, position);
    if (brush_ || button != 0 || video_ == nullptr) return handled;
    // A release over a panel belongs to the panel, not to the scene behind it.
    if (ui::UIManager::Instance().IsMouseOverUI(position)) return handled;
    VidObjBase* object = video_->ObjectAtPoint(video_->EditorToVideo(position), 1);
    if (object != nullptr) OpenKeyframeBrush(object);
    return handled;
}

bool VideoEditor::OnRightUp(const math::Vec2& position)
{
    if (video_ == nullptr) return false;
    const math::Vec2 point = video_->EditorToVideo(position);
    for (VidObjBase* object : video_->GetObjects()) {
        if (!object->enabled || !object->HitTest(point)) continue;
        // The brush goes before the object is marked, because it may point at this object and its
        // destructor can still write a key to it.
        SetBrush(nullptr);
        // The object is only flagged here, not freed or taken out of the list. The return that
        // follows limits a click to one object.
        object->deleted = true;
        video_->SetCurrentObject(nullptr);
        return true;
    }
    return false;
}

void VideoEditor::OnBrushDone()
{
    // The request is copied and cleared before a new brush is made, so it cannot be served twice
    // and a request made while the new brush opens is not wiped out.
    const int32_t kind = pendingBrush_;
    VidObjBase* object = pendingObject_;
    pendingBrush_ = kPendingNone;
    pendingObject_ = nullptr;
    switch (kind) {
    case kPendingColour:
        SetBrush(std::make_unique<VidSetColorBrush>(this, object));
        break;
    case kPendingKeyframe:
        SetBrush(std::make_unique<VidSetKeyframeBrush>(this, object));
        break;
    case kPendingClone:
        SetBrush(std::make_unique<VidCloneTimelineBrush>(this, object));
        break;
    default:
        break;
    }
}

void VideoEditor::ImportFromRoom()
{
    const std::string chosen = editor::FileDialogs::Instance().OpenFileDialog(".lua", "Load room file", "rooms", "");
    // Anything shorter than the four characters of ".lua" cannot name a room file; an empty result
    // ends here too.
    if (chosen.size() < 4) return;
    ImportRoomFile(chosen);
}

// Adds a sprite object for each suitable layer of the room. False means that there was no video or
// the file did not run; a room without usable layers still returns true.
bool VideoEditor::ImportRoomFile(const std::string& path)
{
    if (video_ == nullptr) return false;
    lua_State* state = RunRoomFile(path);
    if (state == nullptr) return false;

    // The screen size stands in for a room size that is missing. Width and height are replaced
    // separately, so a room may give just one of them.
    float roomWidth = static_cast<float>(gfx::GetScreenWidth());
    float roomHeight = static_cast<float>(gfx::GetScreenHeight());
    const script::LuaObject info = SH::GetGlobal(state, "Info");
    if (info.IsTable()) {
        const int32_t width = SH::GetTableInt(info, "Width", 0);
        const int32_t height = SH::GetTableInt(info, "Height", 0);
        if (width >= 1) roomWidth = static_cast<float>(width);
        if (height >= 1) roomHeight = static_cast<float>(height);
    }
    // A room as big as nothing (no screen yet) places every layer at the origin.
    const float invWidth = roomWidth > 0.0f ? 1.0f / roomWidth : 0.0f;
    const float invHeight = roomHeight > 0.0f ? 1.0f / roomHeight : 0.0f;

    const script::LuaObject layers = SH::GetGlobal(state, "Layers");
    int32_t imported = 0;
    // Lua arrays count from 1, and the first nil ends the list. If Layers is not a table the loop
    // does not run at all.
    for (int i = 1; layers.IsTable(); ++i) {
        const script::LuaObject layer = layers.GetByIndex(i);
        if (layer.IsNil()) break;
        // Scene and UI objects count together towards the limit, which is tested anew for each
        // layer, so those imported so far stay in the video.
        if (video_->GetObjects().size() + video_->GetUIObjects().size() >= kMaxVideoObjects) {
            LOG_MSG(MSG_BADDATA) << "Room " << path << ": the video holds " << kMaxVideoObjects
                                 << " objects, the remaining layers are not imported";
            break;
        }
        const std::string fullName = SH::GetTableString(layer, "Name", "");
        if (fullName.empty()) continue;
        std::string baseName;
        std::string inner;
        num::SplitNameAndArgs(fullName, baseName, inner, '[', ']');
        std::string layerType = inner;
        std::string defaultImage;
        // The brackets in a layer name hold a type and, after a colon, an image:
        // "Door[sprite:door_open]" gives the name "Door", the type "sprite" and the image
        // "door_open". Without a colon the whole text is the type.
        const size_t colon = inner.find(':');
        if (colon != std::string::npos) {
            layerType = inner.substr(0, colon);
            defaultImage = inner.substr(colon + 1);
        }
        // Layers with no type, "sprite" or "video" pass, and all of them become sprite objects;
        // other types are skipped.
        if (!layerType.empty() && !num::EqualsNoCase(layerType, "sprite") && !num::EqualsNoCase(layerType, "video")) continue;

        // An Image field in the layer wins over the image given in its name.
        std::string image = SH::GetTableString(layer, "Image", defaultImage);
        VidObjBase* object = VidObjBase::CreateFromName("sprite", video_);
        if (object == nullptr) break;
        if (object->GetVisual() == nullptr) object->SetVisual("sprite");
        // The name is cut at its first dot, so "door.png" is set as "door".
        const size_t dot = image.find('.');
        if (dot != std::string::npos) image.resize(dot);
        if (!image.empty()) object->SetImage(image);
        object->name = baseName;
        object->AssignFreeID();
        const float x = static_cast<float>(SH::GetTableInt(layer, "X", 0));
        const float y = static_cast<float>(SH::GetTableInt(layer, "Y", 0));
        const float width = static_cast<float>(SH::GetTableInt(layer, "Width", 0));
        const float height = static_cast<float>(SH::GetTableInt(layer, "Height", 0));
        // Turns pixels into fractions of the room and adds half the size, because the object is
        // placed by its centre. In a room 800 wide, X 200 and Width 400 give 0.25 + 0.25 = 0.5.
        object->position = math::Vec2(x * invWidth + 0.5f * width * invWidth, y * invHeight + 0.5f * height * invHeight);
        object->index = static_cast<int32_t>(video_->GetObjects().size());
        object->visible = true;
        video_->AddObject(object);
        ++imported;
    }
    SH::DestroyState(state);
    LOG_MSG(MSG_COMMENT) << "Imported " << imported << " objects from room file " << path;
    return true;
}

// ---- What the video hands over -------------------------------------------------------------

void VideoEditor::TickEditor(float dt)
{
    input::Keyboard& keyboard = input::Keyboard::GetInstance();
    // Held keys are polled on each tick and sent as made-up key events before Tick, so a brush has
    // received its nudges when the tick reaches it.
    for (int32_t code : kHeldKeys) {
        if (!keyboard.IsKeyDown(static_cast<uint32_t>(code))) continue;
        input::KeyState key;
        key.code = code;
        key.down = true;
        OnKeyHeld(key);
    }
    Tick(dt);
}

void VideoEditor::RenderEditor(const math::Vec2&, float)
{
    // The pointer maps into the video the way the video drew itself (also in its half-size view).
    if (video_ != nullptr) Render(video_->GetRenderOffset(), video_->GetRenderScale());
}

void VideoEditor::EditorKeyDown(int32_t code)
{
    // The video passes a bare key code, so the key state the base class expects is filled in here.
    input::KeyState key;
    key.code = code;
    key.down = true;
    OnKeyDown(key);
}

void VideoEditor::EditorMouseButton(int32_t button, const math::Vec2& position)
{
    OnMouseButton(button, position);
}

void VideoEditor::EditorMouseDown(int32_t button, const math::Vec2& position)
{
    OnMouseDown(button, position);
}

void VideoEditor::EditorMouseUp(int32_t button, const math::Vec2& position)
{
    OnMouseUp(button, position);
}

void VideoEditor::EditorMouseMove(const math::Vec2& previous, const math::Vec2& position)
{
    OnMouseMove(previous, position);
}

void VideoEditor::EditorMouseWheel(int32_t delta, int32_t value)
{
    OnMouseWheel(delta, value);
}

// ---- Creator ---------------------------------------------------------------------------------

std::unique_ptr<VideoEditorHooks> VideoEditorMaker::CreateEditor(Video& video)
{
    // There is no owning editor: the video is the host and drives this one through the hooks.
    return std::make_unique<VideoEditor>(nullptr, &video);
}

std::unique_ptr<VideoTimelineHooks> VideoEditorMaker::CreateTimeline(Video& video)
{
    return std::make_unique<VideoTimeline>(&video);
}

VideoEditor* GetVideoEditor(const Video* video)
{
    // Null for a missing video, for a video without an editor and for one whose editor is of
    // another kind, so one test is enough for the caller.
    return video != nullptr ? dynamic_cast<VideoEditor*>(video->GetEditor()) : nullptr;
}

} // namespace cutscene
