// The editor of a video cutscene: a plugin whose edited object is the video. Its brushes work
// on one object each and hand over to one another through the pending brush; F8 imports the
// sprite layers of a room file as objects.
#pragma once

#include <memory>
#include <string>

#include "cutscene/video.h"
#include "editor/editor_main.h"

namespace cutscene {

class VidObjBase;

class VideoEditor : public editor::EditorPlugin, public VideoEditorHooks {
public:
    // Follow-up brushes a finished brush asks for.
    enum PendingBrush : int32_t { kPendingNone = 0, kPendingColour = 1, kPendingKeyframe = 2, kPendingClone = 4 };
    static constexpr const char* kAutosaveBaseName = "cutscene_auto";

    VideoEditor(editor::EditorMain* owner, Video* video);
    ~VideoEditor() override;

    bool OnMouseUp(int32_t button, const math::Vec2& position) override;
    void OnBrushDone() override;
    bool OnRightUp(const math::Vec2& position) override;
    bool OnEditorKey(const input::KeyState& key) override;

    // The creator of the brush type of key 1.
    static std::unique_ptr<editor::EditorBrush> CreateObjectBrush(editor::EditorMain& editor);
    void OpenKeyframeBrush(VidObjBase* object);
    // F8: asks for a room file and imports it.
    void ImportFromRoom();
    // Adds the room's sprite layers as objects; false when the file does not run.
    bool ImportRoomFile(const std::string& path);

    void SetPending(int32_t kind, VidObjBase* object)
    {
        pendingBrush_ = kind;
        pendingObject_ = object;
    }
    int32_t GetPendingBrush() const { return pendingBrush_; }
    VidObjBase* GetPendingObject() const { return pendingObject_; }
    Video* GetVideo() const { return video_; }
    // Asks the video's timeline, when there is one, to show the current object again.
    void RefreshReadout() const;

    // Whether T copies the chosen object's key positions (Shift not held), for every editor.
    static bool GetClonePositions();
    static void SetClonePositions(bool on);

    // What the video hands its editor.
    void TickEditor(float dt) override;
    void RenderEditor(const math::Vec2& offset, float scale) override;
    void EditorKeyDown(int32_t key) override;
    void EditorMouseButton(int32_t button, const math::Vec2& position) override;
    void EditorMouseDown(int32_t button, const math::Vec2& position) override;
    void EditorMouseUp(int32_t button, const math::Vec2& position) override;
    void EditorMouseMove(const math::Vec2& previous, const math::Vec2& position) override;
    void EditorMouseWheel(int32_t delta, int32_t value) override;

private:
    Video* video_ = nullptr;
    int32_t pendingBrush_ = kPendingNone;
    VidObjBase* pendingObject_ = nullptr;
};

// Installed at start-up: video entries make their editor and timeline through it.
class VideoEditorMaker : public VideoEditorCreator {
public:
    std::unique_ptr<VideoEditorHooks> CreateEditor(Video& video) override;
    std::unique_ptr<VideoTimelineHooks> CreateTimeline(Video& video) override;
};

// The editor open on a video, or null.
VideoEditor* GetVideoEditor(const Video* video);

} // namespace cutscene
