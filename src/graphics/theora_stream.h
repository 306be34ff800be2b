// TheoraStream: the video stream image. The renderer's side of it: the decoded frame's size and
// stride, the frame buffer handed over on the main thread, the texture-coordinate extent the
// drawing code uses, and the texture operations an implementation (GLTheora) provides. The
// playback kit (clips, decoding threads, sound) plugs in through the clip pointer and
// SubmitFrame; until it exists a stream simply has no clip.
#pragma once

#include <cstdint>
#include <string>

#include "core/math_vector.h"
#include "graphics/image.h"

// A clip of the video kit; opaque to the renderer.
class VideoClip;

class TheoraStream : public Image {
public:
    // Registers the stream with the Graphics object, when there is one.
    TheoraStream();
    // Releases the clip and unregisters the stream.
    ~TheoraStream() override;

    // Opens the clip through the video kit; without a kit there is nothing to open.
    bool Load(const std::string& name) override;
    bool Tick() override { return true; }
    bool Bind(int32_t stage) override { return true; }

    // Frees the clip and forgets the frame.
    virtual void ReleaseClip();
    // Makes the clip again from its file (after the device was recreated).
    virtual void Recreate() {}
    // A frame buffer is present.
    virtual bool IsFrameReady() const { return frameBuffer_ != nullptr; }
    // The frame size in normalised screen units.
    virtual void GetScreenSize(math::Vec2& size) const;
    // Texture for the stored frame size and stride; false when it cannot be made.
    virtual bool CreateTexture() = 0;
    // Copies the current frame buffer into the texture; true when the frame is ready to draw.
    virtual bool SynchTexture() = 0;
    virtual void ReleaseTexture() = 0;

    // The upload path of one decoded frame (32-bit 0xAARRGGBB pixels, stride in pixels): a
    // change of size or stride, or a texture dropped since the last frame, remakes the texture;
    // the frame becomes the frame buffer and is copied into the texture. The pixels must stay valid until the next frame or ReleaseClip.
    void SubmitFrame(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t stride);

    // Deletes the video kit's manager when it exists (application shut-down).
    static void DestroyVideoManager() {}

    bool HasClip() const { return clip_ != nullptr; }
    VideoClip* GetClip() const { return clip_; }
    void SetClip(VideoClip* clip) { clip_ = clip; }
    const uint32_t* GetFrameBuffer() const { return frameBuffer_; }
    uint32_t GetStride() const { return stride_; }
    float GetUMax() const { return uMax_; }
    float GetVMax() const { return vMax_; }
    bool HasAlphaBeside() const { return alphaBeside_; }
    void SetAlphaBeside(bool on) { alphaBeside_ = on; }

protected:
    VideoClip* clip_ = nullptr;
    const uint32_t* frameBuffer_ = nullptr;
    float uMax_ = 1.0f;
    float vMax_ = 1.0f;
    uint32_t stride_ = 0;  // pixels per row of the frame buffer
    bool alphaBeside_ = false;
    // The texture was dropped (clip released or recreated): the next frame makes it again even
    // when its size has not changed.
    bool remakeTexture_ = false;
};
