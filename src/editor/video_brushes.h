// The brushes of the video cutscene editor, each working on one object of the video: create
// one, key it (move, scale, turn, flags, image, sound), tint it, copy another's keys.
#pragma once

#include <string>
#include <vector>

#include "core/math_vector.h"
#include "editor/color_picker_brush.h"
#include "editor/editor_brush.h"

namespace cutscene {

class Video;
class VideoEditor;
class VidObjBase;

class VidObjectBrush : public editor::EditorBrush {
public:
    VidObjectBrush(VideoEditor* editor, VidObjBase* target);

    VidObjBase* GetTarget() const { return target_; }

protected:
    Video* GetVideo() const;
    VideoEditor* GetEditor() const { return editor_; }
    void RefreshReadout() const;
    // Draws the target and makes it the video's current object.
    void ShowTarget();

    VideoEditor* editor_ = nullptr;
    VidObjBase* target_ = nullptr;
};

class VidCreateObjectBrush : public VidObjectBrush {
public:
    explicit VidCreateObjectBrush(VideoEditor* editor);

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnRelease() override;
    // A type name of the object list.
    void OnPicked(const std::string& typeName) override;

    // The image a new object of a visual type starts with; kept once found.
    static std::string DefaultImage(const std::string& visualType);
    static void ForgetDefaultImagesForTests();
};

class VidSetKeyframeBrush : public VidObjectBrush {
public:
    VidSetKeyframeBrush(VideoEditor* editor, VidObjBase* target);
    // An object that was once edited always keeps a key.
    ~VidSetKeyframeBrush() override;

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void NudgeY(float step) override;
    bool OnKey(const input::KeyState& key) override;
    void OnShiftDrag(const math::Vec2& delta) override;
    void OnPicked(const std::string& imageName) override;

    bool IsMovingAllKeys() const { return movingAllKeys_; }

private:
    void OpenImagePicker();
    void AssignSound();

    bool movingAllKeys_ = false;
    std::vector<math::Vec2> savedKeyPositions_;
    math::Vec2 moveStart_{0.0f, 0.0f};
};

class VidCloneTimelineBrush : public VidObjectBrush {
public:
    VidCloneTimelineBrush(VideoEditor* editor, VidObjBase* target);

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnRelease() override;
    // The name of the object whose keys the target takes.
    void OnPicked(const std::string& name) override;
};

class VidSetColorBrush : public editor::ColorPickerBrush {
public:
    VidSetColorBrush(VideoEditor* editor, VidObjBase* target);

    bool OnKey(const input::KeyState& key) override;
    void OnColorChanged(float red, float green, float blue, float alpha) override;
    void OnColorPicked(float red, float green, float blue, float alpha) override;

    VidObjBase* GetTarget() const { return target_; }

private:
    VideoEditor* editor_ = nullptr;
    VidObjBase* target_ = nullptr;
};

} // namespace cutscene
