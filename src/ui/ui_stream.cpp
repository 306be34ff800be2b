/*
 * Plays a list of video clips inside a widget, one stream at a time, in list order, at random, or
 * by a requested index. Update drives it: it ticks the live stream, drops it when it ends or
 * another is requested, then picks an index and loads that entry within the same call. PostRender
 * only draws the frame Update left ready. Event handlers may change the list or delete the widget,
 * so the alive flag is tested again after calls that can run them.
 */
#include "ui/ui_stream.h"

#include <cstdlib>
#include <memory>

#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/theora_stream.h"
#include "ui/ui_movie.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;
using Alive = std::shared_ptr<const bool>;

}  // namespace

UIStreamWidget::UIStreamWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_STREAM;
}

UIStreamWidget::~UIStreamWidget() { DestroyStream(); }

bool UIStreamWidget::Load(const script::LuaObject& table)
{
    // This local copy of the flag outlives the widget. Once it reads false, no member may be
    // touched.
    const Alive alive = GetAliveFlag();
    if (!UIWidget::Load(table)) return false;
    if (!*alive) return false;
    random_ = SH::GetTableBool(table, "RandomStream", false);
    const script::LuaObject list = table.GetByName("Streams");
    if (list.IsTable()) {
        const int count = list.GetCount();
        for (int i = 1; i <= count; ++i) {
            const script::LuaObject item = list.GetByIndex(i);
            if (item.IsString()) AddStream(item.GetString(), nullptr);
        }
    }
    bag_.clear();
    fittedSize_ = size_;
    // No entry has played yet; in list order the first Update turns -1 into entry 0.
    current_ = -1;
    requested_ = -1;
    return true;
}

bool UIStreamWidget::SaveProperties(script::WriteLua& writer)
{
    UIWidget::SaveProperties(writer);
    if (random_) writer.WriteInt("RandomStream", 1);
    writer.BeginTable("Streams");
    for (const StreamEntry& entry : streams_) {
        writer.PrintfIndented("%s,", script::WriteLua::QuoteString(entry.name).c_str());
    }
    writer.EndTable();
    return true;
}

void UIStreamWidget::DestroyStream()
{
    // The widget owns the stream. Nulling the pointer makes repeated calls harmless and tells
    // Update that it may load again.
    delete stream_;
    stream_ = nullptr;
}

void UIStreamWidget::UpdateLoopFlag()
{
    // Only a lone entry loops. With two or more the clip must reach its end so that Update can
    // move on, hence the call after each list change.
    if (stream_) stream_->SetLoop(streams_.size() < 2, -1.0f, -1.0f);
}

void UIStreamWidget::AddStream(const std::string& name, void* userValue)
{
    if (name.empty()) return;
    streams_.push_back({name, userValue});
    UpdateLoopFlag();
}

void UIStreamWidget::RemoveStream(const std::string& name)
{
    if (name.empty()) return;
    // Runs backwards so that an erase does not shift entries still to be checked. Each entry with
    // this name goes, whatever its case.
    for (size_t i = streams_.size(); i-- > 0;) {
        if (!num::EqualsNoCase(streams_[i].name, name)) continue;
        const int32_t index = static_cast<int32_t>(i);
        if (index == current_ && stream_) DestroyStream();
        streams_.erase(streams_.begin() + static_cast<std::ptrdiff_t>(i));
        // The current index keeps naming the same entry when one before it goes.
        if (index < current_) --current_;
    }
    UpdateLoopFlag();
    const int32_t size = static_cast<int32_t>(streams_.size());
    // After the current entry is removed, its index names the entry that followed it; if it was
    // the last, it steps back. With 3 entries and current_ 2, removal leaves 1.
    if (size == 0) current_ = -1;
    else if (current_ >= size) current_ = size - 1;
}

void UIStreamWidget::SetNextStream(int32_t index)
{
    if (index == current_ || index < 0 || index >= static_cast<int32_t>(streams_.size())) return;
    // Only records the wish; the next Update makes the switch and checks the index again, since
    // the list may shrink before then.
    requested_ = index;
}

void UIStreamWidget::Stop()
{
    DestroyStream();
    streams_.clear();
    current_ = -1;
    requested_ = -1;
    bag_.clear();
}

bool UIStreamWidget::LoadStream(const StreamEntry& entry)
{
    // A copy: the entry may belong to the list that the event handler below changes.
    const std::string name = entry.name;
    DestroyStream();
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || name.empty()) return false;
    TheoraStream* stream = graphics->CreateTheoraImage(name);
    if (!stream) return false;
    // A device stream for a name that has no file holds no clip and never will.
    if (!stream->HasClip() && stream->GetPendingName().empty()) {
        delete stream;
        return false;
    }
    stream_ = stream;
    stream_->WaitForFrames(kFrameWaitMs, kFrameWaitTries);
    stream_->SetPaused(true);
    stream_->SetLoop(streams_.size() < 2, -1.0f, -1.0f);
    stream_->Tick();
    FitStream();
    // Set before the event, so that each started clip can report its end once.
    endedPending_ = true;
    FireEvent(EVENT_CLIP_STARTED);
    return true;
}

int32_t UIStreamWidget::ShuffleNext(bool keep)
{
    const size_t size = streams_.size();
    if (size == 0) return -1;
    bool refilled = false;
    // The list may have shrunk since the bag was filled.
    if (bag_.empty() || bag_.back() >= size) {
        bag_.clear();
        for (uint32_t i = 0; i < size; ++i) bag_.push_back(i);
        refilled = true;
    }
    size_t pick = static_cast<size_t>(std::rand()) % bag_.size();
    int32_t result = static_cast<int32_t>(bag_[pick]);
    // A new round does not start with the stream just played.
    if (refilled && result == current_) {
        // With 3 entries, current_ 2 and pick 2, this wraps to pick 0 and plays entry 0. A bag of
        // one has no alternative, so its clip repeats.
        pick = (pick + 1) % bag_.size();
        if (bag_.size() >= 2) result = static_cast<int32_t>(bag_[pick]);
    }
    if (!keep) bag_.erase(bag_.begin() + static_cast<std::ptrdiff_t>(pick));
    return result;
}

void UIStreamWidget::FitStream()
{
    // Remembers the size this fit was made for; PostRender fits again only when the widget's size
    // differs from it.
    fittedSize_ = size_;
    VideoFit fit;
    if (stream_) {
        fit = FitVideoFrame(stream_->GetWidth(), stream_->GetHeight(),
                            math::Vec2(stream_->GetUMax(), stream_->GetVMax()), size_, kAspectTolerance);
    } else {
        fit.size = size_;
    }
    uv0_ = fit.uv0;
    uv1_ = fit.uv1;
    drawOffset_ = fit.offset;
    drawSize_ = fit.size;
}

void UIStreamWidget::PostRender()
{
    if (!stream_ || !stream_->IsFrameReady()) return;
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    const math::Vec2 change = size_ - fittedSize_;
    if (change.Dot(change) > 0.0f) FitStream();
    Vertex2D* vertices = gfx::GetScratchVertices();
    // The offset from fitting is in unzoomed units, so it is added before scaling: screen 100,
    // offset 10, render offset 20 and zoom 2 give 180.
    const int count = gfx::BuildQuad((screenPos_ + drawOffset_ - renderOffset_) * renderZoom_, drawSize_ * renderZoom_,
                                     uv0_, uv1_, colour_, vertices);
    graphics->SetTexture(0, stream_);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

void UIStreamWidget::OnVisibilityChanged(UIWidget* widget)
{
    UIWidget::OnVisibilityChanged(widget);
    // current_ is kept, so in list order the same entry starts from its beginning when the widget
    // is shown again.
    if (!IsVisibleInTree()) DestroyStream();
}

bool UIStreamWidget::Update(float dt)
{
    const Alive alive = GetAliveFlag();
    if (!UIWidget::Update(dt)) return false;
    if (!*alive) return false;

    if (stream_) {
        stream_->SetPaused(!(dt > 0.0f));
        stream_->Tick();
        const bool finished = stream_->IsFinished();
        if (finished || requested_ >= 0) {
            if (endedPending_) {
                // Cleared first, because a lone entry keeps its stream and could come through here
                // on later ticks.
                endedPending_ = false;
                FireEvent(EVENT_CLIP_ENDED);
                if (!*alive) return false;
            }
            // A single entry loops: its stream is kept.
            if (stream_ && streams_.size() >= 2) {
                if (!random_ && requested_ < 0) {
                    // Steps to the next entry and wraps: with 3 entries, 2 goes to 0. Random mode
                    // leaves current_ alone, as ShuffleNext compares against it.
                    current_ = current_ + 1 >= static_cast<int32_t>(streams_.size()) ? 0 : current_ + 1;
                }
                if (!finished) stream_->WaitForFrames(kFrameWaitMs, kFrameWaitTries);
                DestroyStream();
            }
        }
    }
    if (stream_) return true;
    if (streams_.empty() || !IsVisibleInTree()) return true;

    if (requested_ >= 0) {
        current_ = requested_ < static_cast<int32_t>(streams_.size()) ? requested_ : 0;
    } else if (random_) {
        current_ = ShuffleNext(false);
    }
    if (current_ < 0) current_ = 0;
    requested_ = -1;

    // A handler of clip_started may change the list or hide the widget.
    while (!stream_ && !streams_.empty() && IsVisibleInTree()) {
        if (current_ < 0 || current_ >= static_cast<int32_t>(streams_.size())) current_ = 0;
        // Copied because RemoveStream erases the list entry while still comparing against this
        // name.
        const StreamEntry entry = streams_[static_cast<size_t>(current_)];
        const bool loaded = LoadStream(entry);
        if (!*alive) return false;
        // Dropping an entry that fails to load keeps the loop from retrying it; RemoveStream
        // leaves current_ on a neighbour to try next.
        if (!loaded) RemoveStream(entry.name);
    }
    return true;
}

UIWidget* UIStreamWidget::Clone()
{
    auto* clone = new UIStreamWidget(parent_, name_);
    CopyBaseTo(clone);
    clone->streams_ = streams_;
    clone->random_ = random_;
    // The stream itself is not shared, since both destructors would delete it; the clone loads its
    // own in Update.
    clone->current_ = current_;
    return clone;
}

}  // namespace ui
