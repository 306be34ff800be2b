// The stream widget: plays a list of Theora streams one after another, in list order or
// shuffled, fitted into the widget without distorting the picture. The picture lies between
// the widget's own image and its text and children. A stream lives only while the widget is
// visible in its tree: hiding destroys it, the next visible update starts one again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "ui/ui_widget.h"

class TheoraStream;

namespace ui {

class UIStreamWidget : public UIWidget {
public:
    struct StreamEntry {
        std::string name;
        void* userValue = nullptr;  // the caller's, never touched here
    };

    static constexpr uint32_t kFrameWaitMs = 10;
    static constexpr int32_t kFrameWaitTries = 25;
    static constexpr float kAspectTolerance = 0.05f;

    UIStreamWidget(UIWidget* parent, const std::string& name);
    ~UIStreamWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    void PostRender() override;
    void OnVisibilityChanged(UIWidget* widget) override;
    UIWidget* Clone() override;

    // Appends an entry (an empty name is ignored).
    void AddStream(const std::string& name, void* userValue);
    // Removes every entry of that name, ignoring case.
    void RemoveStream(const std::string& name);
    // Asks for another entry at the next update, even when the current stream has not ended.
    void SetNextStream(int32_t index);
    // Destroys the stream and empties the list.
    void Stop();
    // Makes, primes and fits the stream of an entry; fires clip_started. False when the device
    // makes no stream.
    bool LoadStream(const StreamEntry& entry);
    // The next index of the shuffled order; with keep the pick stays in the bag.
    int32_t ShuffleNext(bool keep);
    // Fits the current stream into the widget's size.
    void FitStream();

    TheoraStream* GetStream() const { return stream_; }
    const std::vector<StreamEntry>& GetStreams() const { return streams_; }
    int32_t GetCurrentIndex() const { return current_; }
    int32_t GetRequestedIndex() const { return requested_; }
    bool IsRandom() const { return random_; }
    void SetRandom(bool on) { random_ = on; }
    const math::Vec2& GetUV0() const { return uv0_; }
    const math::Vec2& GetUV1() const { return uv1_; }
    const math::Vec2& GetDrawOffset() const { return drawOffset_; }
    const math::Vec2& GetDrawSize() const { return drawSize_; }
    const math::Vec2& GetFittedSize() const { return fittedSize_; }

private:
    void DestroyStream();
    // The loop flag a playing stream gets: it loops when the list holds fewer than 2 entries.
    void UpdateLoopFlag();

    TheoraStream* stream_ = nullptr;  // owned
    math::Vec2 uv0_{0.0f, 0.0f};
    math::Vec2 uv1_{1.0f, 1.0f};
    math::Vec2 drawOffset_{0.0f, 0.0f};
    math::Vec2 drawSize_{0.0f, 0.0f};
    math::Vec2 fittedSize_{0.0f, 0.0f};
    std::vector<StreamEntry> streams_;
    std::vector<uint32_t> bag_;
    int32_t current_ = -1;
    int32_t requested_ = -1;
    bool random_ = false;
    bool endedPending_ = true;
};

}  // namespace ui
