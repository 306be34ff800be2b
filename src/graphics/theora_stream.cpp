/*
 * Plays video files by moving decoded frames from a clip into a texture that the device class
 * provides. Open resolves a name through a table of known files, Recreate asks the shared manager
 * for a clip, and each Tick then passes a ready frame through SubmitFrame to SynchTexture. If the
 * device is not usable, Open only stores the name and a later Tick opens it. Clips belong to the
 * manager, so a stream gives its clip back through ReleaseClip, and the manager may go only after
 * the streams have done so.
 */
#include "graphics/theora_stream.h"

#include <algorithm>
#include <cmath>

#include "core/file_list.h"
#include "core/log.h"
#include "core/named_set.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "core/tvl_thread.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"

namespace {

// The three slots are function-local statics, built on first use, so they work even when called
// during the start-up of another source file.
std::unique_ptr<VideoManager>& ManagerSlot()
{
    static std::unique_ptr<VideoManager> manager;
    return manager;
}

std::unique_ptr<num::NamedSet<TheoraStream::StreamInfo*>>& TableSlot()
{
    static std::unique_ptr<num::NamedSet<TheoraStream::StreamInfo*>> table;
    return table;
}

video::ManagerMaker& MakerSlot()
{
    static video::ManagerMaker maker = nullptr;
    return maker;
}

// The file name of a path without its folder and extension ("\" counts as a folder mark).
std::string BaseName(const std::string& path)
{
    // "video/intro.ogv" gives "intro" and "a.b.ogv" gives "a.b". A name such as ".ogv" gives an
    // empty string, which FindStream turns away.
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

bool HasExtension(const std::string& path, const char* extension)
{
    // A dot inside a folder name does not count: "clips.oga/intro" has no extension. The extension
    // to compare with must be lower case and without its dot.
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return false;
    return num::ToLowerCopy(path.substr(dot + 1)) == extension;
}

bool DeviceUsable()
{
    Graphics* graphics = Graphics::GetInstance();
    return graphics && graphics->IsDeviceUsable();
}

} // namespace

// ---- Frames -------------------------------------------------------------------------------------

bool VideoFrame::IsConsistent() const
{
    // SubmitFrame relies on this check before a frame may reach the texture. Each plane needs data
    // and a stride no shorter than its width, and both chroma planes must have equal sizes.
    const VideoPlane& luma = planes[0];
    for (const VideoPlane& plane : planes) {
        if (!plane.data || plane.width == 0 || plane.height == 0 || plane.stride < plane.width) return false;
    }
    for (int i = 1; i < 3; ++i) {
        const VideoPlane& chroma = planes[i];
        // Chroma may be full size or half size rounded up, so a luma width of 5 allows 5 or 3. The
        // two directions are checked separately.
        if (chroma.width != luma.width && chroma.width != (luma.width + 1) / 2) return false;
        if (chroma.height != luma.height && chroma.height != (luma.height + 1) / 2) return false;
    }
    if (planes[1].width != planes[2].width || planes[1].height != planes[2].height) return false;
    if (pictureWidth == 0 || pictureHeight == 0) return false;
    // Added in 64 bits, since a large offset could wrap around in 32 and seem to fit inside the
    // picture.
    return static_cast<uint64_t>(pictureX) + pictureWidth <= luma.width &&
           static_cast<uint64_t>(pictureY) + pictureHeight <= luma.height;
}

namespace video {

// Takes effect when Recreate next has to create a manager; one that already exists is kept. A null
// maker leaves playback unavailable.
void SetManagerMaker(ManagerMaker maker) { MakerSlot() = maker; }

ManagerMaker GetManagerMaker() { return MakerSlot(); }

} // namespace video

// ---- The stream ---------------------------------------------------------------------------------

TheoraStream::TheoraStream()
{
    // Registration lets DestroyVideoManager reach this stream through the Graphics object and take
    // back its clip.
    if (Graphics* graphics = Graphics::GetInstance()) graphics->RegisterStream(this);
}

TheoraStream::~TheoraStream()
{
    if (Graphics* graphics = Graphics::GetInstance()) graphics->UnregisterStream(this);
    // Base-class release only: the implementation's texture went with its own destructor.
    TheoraStream::ReleaseClip();
}

void TheoraStream::BuildStreamTable()
{
    // Filled on the side and moved into the slot at the end, so the slot never holds a half-built
    // table.
    auto table = std::make_unique<num::NamedSet<StreamInfo*>>();
    vfs::VFS& files = vfs::VFS::GetInstance();
    std::string root = files.GetDataRoot();
    if (!root.empty() && root.back() != '/') root += '/';
    static const char* const kFolders[][2] = {{"video", "ogv"},    {"video", "oga"},  {"ce_video", "ogv"},
                                               {"ce_video", "oga"}, {"distro", "ogv"}, {"distro", "oga"}};
    for (const auto& folder : kFolders) {
        num::FileList list;
        list.Scan(root + folder[0] + "/*." + folder[1]);
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            if (list.HasAttribute(i, num::FileList::ATTR_DIRECTORY)) continue;
            const std::string path = list.GetPath(i);
            // A file linked in from outside the data folder is not the game's.
            if (!files.IsInsideDataFolder(path, true)) continue;
            const std::string name = list.GetFileName(i);
            // When two files give the same name, the later one replaces the path, so later rows of
            // kFolders win over earlier ones.
            if (StreamInfo* entry = table->Find(name)) {
                entry->path = path;
                entry->exists = true;
                continue;
            }
            auto* entry = new StreamInfo{name, path, true, 0};
            // A refused entry is still owned here and has to be deleted.
            if (!table->Add(name, entry)) delete entry;
        }
    }
    TableSlot() = std::move(table);
}

void TheoraStream::ResetStreamTable() { TableSlot().reset(); }

TheoraStream::StreamInfo* TheoraStream::FindStream(const std::string& name)
{
    if (name.empty()) return nullptr;
    if (!TableSlot()) BuildStreamTable();
    num::NamedSet<StreamInfo*>& table = *TableSlot();
    if (StreamInfo* entry = table.Find(name)) return entry->exists ? entry : nullptr;
    // A bare name can only come from the scanned folders. Only a name with a slash, backslash or
    // dot goes on to the search below.
    if (name.find_first_of("/\\.") == std::string::npos) return nullptr;

    const std::string base = BaseName(name);
    if (base.empty()) return nullptr;
    // A known base name wins over the path given: if "intro" is in the table, "other/intro.ogv"
    // plays the table's file.
    if (StreamInfo* entry = table.Find(base)) return entry->exists ? entry : nullptr;
    // A path: it is read from the data folder and may not lead out of it.
    const std::string diskPath = vfs::VFS::GetInstance().FindDataFile(name);
    // A file that is not found is entered too, with exists false, so asking again answers from the
    // table without another search.
    auto* entry = new StreamInfo{base, diskPath.empty() ? name : diskPath, !diskPath.empty(), 0};
    if (!table.Add(base, entry)) {
        delete entry;
        return nullptr;
    }
    return entry->exists ? entry : nullptr;
}

bool TheoraStream::Open(const std::string& name)
{
    if (!DeviceUsable()) {
        pendingName_ = name;
        // True here means the name was stored, not that a clip is open. An empty name also cancels
        // a stored one.
        return !name.empty();
    }
    streamInfo_ = FindStream(name);
    name_ = streamInfo_ ? streamInfo_->path : name;
    if (!streamInfo_) LOG_MSG(MSG_WARNING) << "No video file found for " << name;

    // While opened_ is false, Recreate does not seek to lastTime_, so a newly opened clip starts
    // at its beginning. Once it is true again, a later Recreate resumes where playback was.
    opened_ = false;
    ReleaseClip();
    Recreate();
    opened_ = true;
    return clip_ != nullptr;
}

void TheoraStream::Recreate()
{
    if (clip_) ReleaseClip();
    if (!streamInfo_) return;

    std::unique_ptr<VideoManager>& manager = ManagerSlot();
    // The manager is made when the first clip needs it. If that fails, the stream stays without a
    // clip, and the next Recreate tries again.
    if (!manager) {
        const video::ManagerMaker maker = video::GetManagerMaker();
        if (maker) manager = maker();
        if (!manager) {
            LOG_MSG(MSG_WARNING) << "No video playback available for " << name_;
            return;
        }
        manager->SetWorkerCount(1);
        manager->SetLogCallback(&TheoraStream::LogTheoraMsg);
        LOG_MSG(MSG_INIT) << "Theora video manager [" << manager->GetVersionText() << "] initialized!!";
    }

    const Graphics* graphics = Graphics::GetInstance();
    const int32_t active = graphics ? graphics->CountActiveStreams() : 0;
    // Leaves one worker for the new clip besides those already active: with 2 active streams and 2
    // workers the count rises to 3. ReleaseClip brings it back to 1 when no stream is active.
    if (active >= manager->GetWorkerCount()) {
        manager->SetWorkerCount(active + 1);
        LOG_MSG(MSG_COMMENT) << "Increased video worker threads to " << (active + 1) << " to handle multiple streams";
    }

    clip_ = manager->CreateClip(streamInfo_->path);
    if (!clip_) return;

    ++streamInfo_->openCount;
    // The extension alone decides this. It keeps Tick from aborting a clip that has no pictures to
    // show.
    soundOnly_ = HasExtension(streamInfo_->path, "oga");
    width_ = clip_->GetWidth();
    height_ = clip_->GetHeight();
    stride_ = clip_->GetStride();
    duration_ = clip_->GetDuration();
    // The wait for the first frame is measured from here, and the flags below make the new clip
    // report its own end even if the last one had finished.
    startTime_ = util::Timer::GetSeconds();
    waitingForFirstFrame_ = true;
    endNotified_ = false;
    endLogged_ = false;
    aborted_ = false;

    // A clip without pictures needs no texture.
    if (width_ > 0 && height_ > 0 && CreateTexture()) remakeTexture_ = false;

    // Seek calls Tick, so the sizes, flags and texture above have to be set up before this.
    if (opened_ && lastTime_ > 0.0f) Seek(lastTime_);
}

void TheoraStream::ReleaseClip()
{
    VideoClip* clip = clip_;
    // Cleared before the manager destroys the clip, so the stream no longer points to it during
    // that call or the count below.
    clip_ = nullptr;
    frame_.reset();
    VideoManager* manager = ManagerSlot().get();
    // Without a manager there is nothing to give back; the frame has been dropped either way.
    if (!clip || !manager) return;
    manager->DestroyClip(clip);
    const Graphics* graphics = Graphics::GetInstance();
    const int32_t active = graphics ? graphics->CountActiveStreams() : 0;
    if (active == 0 && manager->GetWorkerCount() > 1) manager->SetWorkerCount(1);
}

bool TheoraStream::Tick()
{
    if (!DeviceUsable()) return true;
    if (!pendingName_.empty()) {
        // Taken out before Open runs, because Open may store the name again if the device is lost
        // meanwhile. Clearing it afterwards would lose that request.
        const std::string name = std::move(pendingName_);
        pendingName_.clear();
        Open(name);
        return true;
    }
    if (!clip_) return true;

    const VideoFrame* frame = clip_->GetNextFrame();
    if (waitingForFirstFrame_ && !frame) {
        if (soundOnly_) {
            // Nothing to wait for: a clip without pictures is never given up for showing none.
            waitingForFirstFrame_ = false;
        } else {
            // A paused clip is set playing just long enough to fetch its first frame, then paused
            // again, so a stream opened in pause can still show a picture.
            const bool paused = clip_->IsPaused();
            if (paused) clip_->Play();
            const float frameTime = clip_->AdvanceToNextFrame();
            if (paused) clip_->Pause();
            if (frameTime > 0.0f) {
                frame = clip_->GetNextFrame();
                // The wait goes on if the clip advanced but has no frame ready yet.
                waitingForFirstFrame_ = frame == nullptr;
            } else if (util::Timer::GetSeconds() - startTime_ > kFirstFrameLimit) {
                LOG_MSG(MSG_ERROR) << "Waited too long to start, aborting clip " << name_;
                aborted_ = true;
            }
        }
    } else {
        waitingForFirstFrame_ = false;
    }

    // GetNextFrame only looks at the frame. PopFrame hands over ownership, and the clip moves on
    // even if SubmitFrame then drops the frame as malformed.
    if (frame) SubmitFrame(clip_->PopFrame());

    if (aborted_ || clip_->IsDone()) {
        // Once per end of the clip: a finished clip is ticked every frame, and a line each
        // time would flood the log. The text, misspelling and all, is what log readers match.
        if (!endLogged_) LOG_MSG(MSG_COMMENT) << "Dropped frrame...";
        endLogged_ = true;
        waitingForFirstFrame_ = false;
        if (!endNotified_) {
            // Set before the event so that a listener which ticks this stream again does not fire
            // it a second time.
            endNotified_ = true;
            endEvent_.Fire(this);
            if (!clip_) return true;  // a listener let the clip go
        }
        // Both flags are reset so that the next round reports its end again. An aborted clip is
        // not restarted, as it never showed a first frame.
        if (loop_ && !aborted_) {
            endNotified_ = false;
            endLogged_ = false;
            clip_->Restart();
        }
    }
    // Remembered for Recreate, which seeks here when the clip is made anew.
    lastTime_ = clip_->GetTime();
    return true;
}

void TheoraStream::SubmitFrame(std::unique_ptr<VideoFrame> frame)
{
    if (!frame) return;
    if (!frame->IsConsistent()) {
        LOG_MSG(MSG_ERROR) << "Dropping a malformed video frame of " << name_;
        return;
    }
    const uint32_t width = frame->pictureWidth, height = frame->pictureHeight, stride = frame->planes[0].stride;
    // The first sizes come from the clip in Recreate; from then on the frames decide. A change of
    // stride alone also calls for a new texture.
    if (width != width_ || height != height_ || stride != stride_) {
        LOG_MSG(MSG_WARNING) << "frame dimensions changed mid-frame!! recreating texture...";
        ReleaseTexture();
        // CreateTexture takes no sizes, so the members must hold the new ones before it is called.
        height_ = height;
        stride_ = stride;
        width_ = width;
        CreateTexture();
    } else if (remakeTexture_) {
        CreateTexture();
    }
    remakeTexture_ = false;
    // Stored first, because SynchTexture is called without the frame. The previous frame is freed
    // here.
    frame_ = std::move(frame);
    SynchTexture();
}

bool TheoraStream::IsFinished() const
{
    // A stream without a clip counts as finished, so code waiting for the end does not wait
    // forever on a failed open.
    if (!clip_ || aborted_) return true;
    return clip_->IsDone();
}

bool TheoraStream::Seek(float seconds)
{
    if (!clip_) return false;
    // A NaN would pass through the clamp unchanged, so it becomes 0 first.
    if (!std::isfinite(seconds)) seconds = 0.0f;
    // The upper bound is kept from going below 0, which std::clamp requires. With a duration of
    // 12.5, a request for 20 becomes 12.5.
    seconds = std::clamp(seconds, 0.0f, std::max(duration_, 0.0f));
    const bool paused = clip_->IsPaused();
    if (paused) clip_->Play();
    clip_->Seek(seconds);
    // Takes a frame at the new place at once if one is ready. This may fire the end event, and a
    // listener may release the clip, hence the second test of clip_ below.
    Tick();
    if (paused && clip_) clip_->Pause();
    return true;
}

bool TheoraStream::WaitForFrames(uint32_t milliseconds, int32_t tries)
{
    if (!clip_) return false;
    if (clip_->GetNextFrame()) return true;
    const bool paused = clip_->IsPaused();
    if (paused) clip_->Play();
    bool found = false;
    // Blocks the caller, sleeping after each failed try: 10 tries of 5 ms wait about 50 ms. The
    // frame is not taken, so the next Tick can submit it.
    for (int32_t i = 0; i < tries; ++i) {
        if (clip_->AdvanceToNextFrame() > 0.0f) {
            found = true;
            break;
        }
        util::SleepMs(milliseconds);
    }
    if (paused) clip_->Pause();
    return found;
}

// The two float arguments are ignored; a loop restarts the whole clip.
void TheoraStream::SetLoop(bool loop, float, float) { loop_ = loop; }

bool TheoraStream::IsPaused() const { return clip_ && clip_->IsPaused(); }

void TheoraStream::SetPaused(bool pause)
{
    if (!clip_) return;
    if (pause) {
        clip_->Pause();
    } else {
        clip_->Play();
    }
}

void TheoraStream::GetScreenSize(math::Vec2& size) const
{
    // The size as a fraction of the screen: a clip 640 wide on a screen of 1280 gives 0.5.
    size.x = static_cast<float>(width_) * gfx::GetInvScreenWidth();
    size.y = static_cast<float>(height_) * gfx::GetInvScreenHeight();
}

// ---- The kit ------------------------------------------------------------------------------------

VideoManager* TheoraStream::GetVideoManager() { return ManagerSlot().get(); }

void TheoraStream::UpdateVideoManager(float dt)
{
    // Does nothing until a Recreate has made the manager.
    if (VideoManager* manager = ManagerSlot().get()) manager->Update(dt);
}

void TheoraStream::DestroyVideoManager()
{
    if (!ManagerSlot()) return;
    // No stream may keep a clip the manager is about to delete.
    if (Graphics* graphics = Graphics::GetInstance()) {
        // Walks a copy, so a change to the registered list during the releases cannot disturb the
        // loop.
        const std::vector<TheoraStream*> streams = graphics->GetStreams();
        for (TheoraStream* stream : streams) {
            if (stream && stream->HasClip()) stream->ReleaseClip();
        }
    }
    // Leaves the slot empty, and the next Recreate makes a new manager.
    ManagerSlot().reset();
}

void TheoraStream::LogTheoraMsg(const std::string& message)
{
    // The manager that gets this callback runs worker threads, so the logger is switched to
    // thread-safe use before the line is written.
    util::Logger::GetInstance().SetThreadSafe(true);
    LOG_MSG(MSG_COMMENT) << "VIDEO : " << message;
}
