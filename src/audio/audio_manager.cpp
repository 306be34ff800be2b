/*
 * Plays music, stings, sounds, loops and voice lines, named or numbered by an AudioData sound map,
 * through the Audio back end. Load must come first: it asks the map for its counts and folders,
 * builds the tables from name to path and loads music samples, on a worker thread if the map wants
 * one. After that the game calls Update once a frame; it polls the back end for channels that have
 * ended and then moves the music on, restarts loops and starts queued sounds. Music and stings
 * share one channel, and a voice line may borrow a channel from a sound's list. Channel or sample
 * id 0 means none throughout. The worker and the main thread meet only in atomic ids and flags.
 */
#include "audio/audio_manager.h"

#include <algorithm>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "audio/base_audio.h"
#include "core/file_io.h"
#include "core/file_list.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "core/tvl_thread.h"
#include "core/vfs.h"
#include "platform/window_handler.h"

namespace audio {

namespace {

// Set by the constructor and cleared by the destructor, so Exists can answer without creating the
// manager, as GetInstance would.
std::atomic<bool> g_exists{false};

// A function-local static is built at first use, so code that runs during static initialisation
// can already ask for the instance.
std::unique_ptr<AudioManager>& InstanceSlot()
{
    static std::unique_ptr<AudioManager> instance;
    return instance;
}

// Compares hashes rather than text, so whatever HashName treats alike counts as one name.
bool SameName(const std::string& a, const std::string& b)
{
    return num::HashName(a, true) == num::HashName(b, true);
}

// Takes the names through a callable from index to name, so the four lists of AudioData share one
// search. With duplicate names the lowest index wins; a count of zero or less gives -1.
template <class Names>
int32_t FindByName(int32_t count, const std::string& name, Names names)
{
    for (int32_t i = 0; i < count; ++i) {
        if (SameName(names(i), name)) return i;
    }
    return -1;
}

struct ListedFile {
    // Relative to the data folder, as the virtual file system names it.
    std::string path;
    // Only shown in the log of EnumerateVO; files found below the music folder carry 0.
    uint64_t time = 0;
};

// The loose data files matching a pattern such as "music/*.ogg", in name order.
void ListDataFiles(const std::string& pattern, std::vector<ListedFile>& out)
{
    std::string root = vfs::VFS::GetInstance().GetDataRoot();
    // An empty root stays empty: adding a slash would turn a relative pattern into one from the
    // root of the file system.
    if (!root.empty() && root.back() != '/') root += '/';
    const size_t cut = pattern.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
    num::FileList list;
    list.Scan(root + pattern);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (list.HasAttribute(i, num::FileList::ATTR_DIRECTORY)) continue;
        const num::FileList::Entry* entry = list.GetEntry(i);
        // The scan works on paths under the data root; putting the pattern's folder before the
        // bare file name makes the path relative to the root again.
        out.push_back({folder + util::GetFileName(entry->path), entry->lastWriteTime});
    }
}

// Waits a little for the precache thread, letting the window breathe when there is one.
void IdleWait()
{
    WindowHandler* window = WindowHandler::GetInstance();
    if (window != nullptr) {
        window->IdleSleep();
    } else {
        util::SleepMs(1);
    }
}

}  // namespace

// ---- AudioData ---------------------------------------------------------------------------

int32_t AudioData::FindMusic(const std::string& name)
{
    // A failed search gives -1, which SetMusic and the index checks of stings, sounds and loops
    // turn into doing nothing, so the by-name methods can pass the result straight on.
    return FindByName(GetMusicCount(), name, [this](int32_t i) { return GetMusicName(i); });
}

int32_t AudioData::FindSting(const std::string& name)
{
    return FindByName(GetStingCount(), name, [this](int32_t i) { return GetStingName(i); });
}

int32_t AudioData::FindSound(const std::string& name)
{
    return FindByName(GetSoundCount(), name, [this](int32_t i) { return GetSoundName(i); });
}

int32_t AudioData::FindLoop(const std::string& name)
{
    return FindByName(GetLoopCount(), name, [this](int32_t i) { return GetLoopName(i); });
}

// ---- AudioManager: life ------------------------------------------------------------------

AudioManager& AudioManager::GetInstance()
{
    std::unique_ptr<AudioManager>& slot = InstanceSlot();
    if (!slot) slot = std::make_unique<AudioManager>();
    return *slot;
}

bool AudioManager::Exists()
{
    return g_exists.load(std::memory_order_acquire);
}

// Destroys the manager through its destructor, shutdown included; the next GetInstance builds a
// fresh one.
void AudioManager::ResetForTests()
{
    InstanceSlot().reset();
}

AudioManager::AudioManager()
{
    g_exists.store(true, std::memory_order_release);
}

AudioManager::~AudioManager()
{
    // The worker uses members of this object, so it has to be stopped before they are destroyed.
    // The flag falls last, so Exists is still true during the shutdown.
    Shutdown();
    g_exists.store(false, std::memory_order_release);
}

// With owns set the manager deletes the map in Shutdown. That includes a failed start of the back
// end, so after false the caller must not touch a map it handed over. A null map only sets the
// music switch and returns false.
bool AudioManager::Load(AudioData* soundMap, bool owns, bool musicActive)
{
    // A second load replaces the first, precache worker included.
    if (soundMap_ != nullptr) Shutdown();
    musicActive_ = musicActive;
    if (soundMap == nullptr) return false;

    ownsSoundMap_ = owns;
    soundMap_ = soundMap;
    precache_ = soundMap_->UsePrecache();
    preloadBank_ = soundMap_->PreloadSoundBank();
    // Counts below zero become 0, because they are cast to size_t for array sizes below and -1
    // would turn into a huge number.
    musicCount_ = std::max(0, soundMap_->GetMusicCount());
    stingCount_ = std::max(0, soundMap_->GetStingCount());
    soundCount_ = std::max(0, soundMap_->GetSoundCount());
    loopCount_ = std::max(0, soundMap_->GetLoopCount());

    Audio& backEnd = Audio::Get();
    backEnd.Init(soundMap_->GetSoundFolder() + soundMap_->GetSoundBankFile(), preloadBank_);
    if (!backEnd.IsInitialised()) {
        LOG_MSG(MSG_WARNING) << "Audio failed to initialize; skipping audio manager precache sequence";
        Shutdown();
        return false;
    }

    const GameApp* application = GameApp::GetInstance();
    // Without an application or a settings store the back end keeps the volumes it has.
    if (GameRMS* store = application ? application->GetGameRMS() : nullptr) {
        const GameRMSHeader& header = store->GetHeader();
        backEnd.SetMusicVolume(static_cast<int32_t>(header.musicVolume));
        backEnd.SetSoundVolume(static_cast<int32_t>(header.soundVolume));
        backEnd.SetVoiceVolume(static_cast<int32_t>(header.voiceVolume));
        LOG_MSG(MSG_INIT) << "Audio Manager Init";
    }

    // Has to run before the precache: LoadTrack and the worker find their paths in this table, and
    // a missing entry would send them to the plain music folder.
    LoadMusicMap();

    if (precache_) {
        musicIds_ = std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(musicCount_));
        stingIds_ = std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(stingCount_));
        // Id 0 stands for a track without a sample, whether it is still to come or failed to load.
        // The entries are atomic because the main thread reads them while the worker fills them.
        for (int32_t i = 0; i < musicCount_; ++i) musicIds_[static_cast<size_t>(i)] = 0;
        for (int32_t i = 0; i < stingCount_; ++i) stingIds_[static_cast<size_t>(i)] = 0;
        const int32_t track = soundMap_->GetDefaultMusic();
        // The default track is loaded on the calling thread, so it is ready before the worker
        // starts; the precache then skips it because its id is set.
        if (track >= 0 && track < musicCount_) LoadTrack(track);
        // Both flags are reset before the worker begins. A stop request left over from an earlier
        // shutdown would end it at its first check, and a stale finished flag would cut short the
        // wait in PlayMusic.
        precacheFinished_ = false;
        stopPrecache_ = false;
        if (soundMap_->UsePrecacheThread()) {
            precacheThread_ = std::make_unique<util::TervalonThread>();
            precacheThread_->Begin(&AudioManager::PrecacheEntry, this);
            if (precacheThread_->GetState() == util::TervalonThread::STATE_FAILED) {
                // No worker: load here, as without the thread.
                precacheThread_.reset();
                PrecacheMusic();
                precacheFinished_ = true;
            }
        } else {
            // Here Load returns only after each track and sting has been tried. The finished flag
            // is set by hand because PrecacheEntry, which does it for the worker, does not run.
            PrecacheMusic();
            precacheFinished_ = true;
        }
    }

    sounds_.assign(static_cast<size_t>(soundCount_), SoundEntry{});
    for (int32_t i = 0; i < soundCount_; ++i) {
        // Both flags are asked for once and kept, so a map that changes its answer later is not
        // noticed until the next Load.
        sounds_[static_cast<size_t>(i)].unique = soundMap_->IsSoundUnique(i);
        sounds_[static_cast<size_t>(i)].interrupting = soundMap_->IsSoundInterrupting(i);
    }
    loops_.assign(static_cast<size_t>(loopCount_), LoopEntry{});

    // Without streaming the voice table stays empty, and PlayVoiceOver falls back to a sound of
    // the same name.
    if (backEnd.IsStreaming()) EnumerateVO();

    if (musicCount_ != 0 && musicActive_) {
        const int32_t track = soundMap_->GetStartupMusic();
        // With -1 nothing starts, but the music stays active, so a later SetMusic can take effect.
        if (track != -1) {
            PlayMusic(track, false);
            currentTrack_ = track;
            playCount_ = 1;
        }
    }
    LOG_MSG(MSG_INIT) << "Audio Manager Cache Complete";
    return true;
}

// The worker looks at the stop flag only between files, so a load already under way still runs to
// its end.
void AudioManager::StopPrecacheThread()
{
    if (!precacheThread_) return;
    // The worker writes into the id arrays: it must be gone before they are.
    stopPrecache_ = true;
    precacheThread_->Stop();
    precacheThread_.reset();
}

// The worker goes first because it also reads the sound map deleted next. A second call does no
// harm: ownsSoundMap_ may still be set, but deleting a null pointer does nothing.
void AudioManager::Shutdown()
{
    StopPrecacheThread();
    if (ownsSoundMap_) delete soundMap_;
    soundMap_ = nullptr;
    musicIds_.reset();
    stingIds_.reset();
    musicCount_ = stingCount_ = soundCount_ = loopCount_ = 0;
    loops_.clear();
    sounds_.clear();
    voTable_.Clear();
    currentVO_ = nullptr;
    voChannel_ = 0;
}

// ---- Files -------------------------------------------------------------------------------

void AudioManager::LoadMusicMap()
{
    if (soundMap_ == nullptr) return;
    const std::string extension = soundMap_->GetAudioExtension();
    const std::string folder = soundMap_->GetMusicFolder();
    std::vector<ListedFile> files;
    ListDataFiles(folder + "*" + extension, files);
    ListDataFiles("ce_" + folder + "*" + extension, files);
    const std::string extra = soundMap_->GetExtraMusicFolder();
    if (!extra.empty()) ListDataFiles(extra + "*" + extension, files);
    // Music in subfolders of the music folder, as the sound map lists it; a name found above
    // keeps its path.
    std::string musicFolder = folder;
    while (!musicFolder.empty() && musicFolder.back() == '/') musicFolder.pop_back();
    std::vector<std::string> below;
    if (!musicFolder.empty()) {
        // The search gets the folder without its trailing slash and the extension without its dot:
        // ".ogg" is passed as "ogg", while "ogg" or an empty extension goes through unchanged.
        vfs::VFS::GetInstance().FindFilesBelow(below, musicFolder,
                                               extension.empty() || extension[0] != '.' ? extension : extension.substr(1));
    }
    for (const std::string& path : below) files.push_back({path, 0});
    for (const ListedFile& file : files) {
        // The table takes the record over only when Add accepts it; otherwise record still owns
        // the duplicate and frees it at the end of the pass.
        auto record = std::make_unique<MUSIC_MAP>();
        record->name = util::GetBaseName(file.path);
        record->path = file.path;
        // The first folder that has a name keeps it.
        if (musicTable_.Add(record->name, record.get())) record.release();
    }
}

// Precedence runs the other way round from LoadMusicMap: of the voice folder, its "ce_" twin and
// "distro/", the last one holding a name supplies the file.
void AudioManager::EnumerateVO()
{
    if (soundMap_ == nullptr) return;
    LOG_MSG(MSG_COMMENT) << "Enumerating streamed VO files...";
    const std::string extension = soundMap_->GetVOExtension();
    const std::string folder = soundMap_->GetVOFolder();
    std::vector<ListedFile> files;
    ListDataFiles(folder + "*" + extension, files);
    ListDataFiles("ce_" + folder + "*" + extension, files);
    ListDataFiles("distro/*" + extension, files);
    for (const ListedFile& file : files) {
        const std::string name = util::GetBaseName(file.path);
        // A later folder replaces an earlier one's file of the same name.
        if (VO_DATA* record = voTable_.Find(name)) {
            record->path = file.path;
            LOG_MSG(MSG_COMMENT) << "    + replaced " << name << " (" << file.path << ", " << file.time
                                 << ") successfully!!";
        } else {
            auto created = std::make_unique<VO_DATA>();
            created->name = name;
            created->path = file.path;
            if (voTable_.Add(name, created.get())) created.release();
            LOG_MSG(MSG_COMMENT) << "    + added " << name << " (" << file.path << ", " << file.time
                                 << ") successfully!!";
        }
    }
    // Counts files, not records: a line found in two folders adds 2 here but has one record.
    LOG_MSG(MSG_COMMENT) << "Added " << static_cast<int32_t>(files.size()) << " files!!";
}

// Never checks that the file exists: music without a table entry gets a path built from folder,
// name and extension, and the failure shows up when the back end tries to load it. Stings are
// looked up with isMusic set too. Without a sound map the path is empty.
std::string AudioManager::GetAudioFilePath(const std::string& name, bool isMusic)
{
    if (soundMap_ == nullptr) return {};
    if (isMusic) {
        if (const MUSIC_MAP* record = musicTable_.Find(name)) return record->path;
        return soundMap_->GetMusicFolder() + name + soundMap_->GetAudioExtension();
    }
    return soundMap_->GetSoundFolder() + name + soundMap_->GetAudioExtension();
}

// ---- Precache ----------------------------------------------------------------------------

uint32_t AudioManager::LoadTrack(int32_t track)
{
    // The caller must have checked the track against musicCount_ and made sure the sound map and
    // id array exist. It runs either before the worker starts or inside PrecacheMusic, so two
    // threads never load tracks at once.
    const uint32_t id = Audio::Get().GetSample(GetAudioFilePath(soundMap_->GetMusicName(track), true),
                                               soundMap_->IsMusicLooped(track));
    // The release store pairs with the acquire load in GetMusicSampleId: a thread that sees the id
    // also sees the work done before it. A failed load stores 0 and leaves the track marked as not
    // loaded.
    musicIds_[static_cast<size_t>(track)].store(id, std::memory_order_release);
    return id;
}

int AudioManager::PrecacheEntry(util::TervalonThread* thread)
{
    auto* manager = static_cast<AudioManager*>(thread->GetArgument());
    manager->PrecacheMusic();
    // Set after an early stop too, so it means that the worker is done, not that each track is
    // loaded. Coming after the id stores, it lets a waiting thread that sees it read the final
    // ids.
    manager->precacheFinished_.store(true, std::memory_order_release);
    return 0;
}

// Runs on the worker, or on the thread calling Load when there is none. Tracks that already have
// an id are skipped.
void AudioManager::PrecacheMusic()
{
    if (soundMap_ == nullptr || !musicIds_) return;
    const double start = util::Timer::GetSeconds();
    Audio& backEnd = Audio::Get();
    for (int32_t i = 0; i < musicCount_; ++i) {
        if (stopPrecache_.load(std::memory_order_acquire)) return;
        // A track the main thread waits for goes first.
        const int32_t requested = requestedTrack_.load(std::memory_order_acquire);
        // With a request for 7 while i is 3, track 7 is loaded, then 3, and the loop skips 7 when
        // it gets there. Track 0 needs no request, since the loop starts with it.
        if (requested > 0 && requested < musicCount_ && GetMusicSampleId(requested) == 0) LoadTrack(requested);
        // Checked again because loading the requested track may have taken a while.
        if (stopPrecache_.load(std::memory_order_acquire)) return;
        if (GetMusicSampleId(i) == 0) LoadTrack(i);
    }
    // Stings come last and cannot be requested: PlaySting does not wait but plays from the file
    // while the id is 0.
    for (int32_t j = 0; j < stingCount_; ++j) {
        if (stopPrecache_.load(std::memory_order_acquire)) return;
        const uint32_t id = backEnd.GetSample(GetAudioFilePath(soundMap_->GetStingName(j), true), false);
        stingIds_[static_cast<size_t>(j)].store(id, std::memory_order_release);
    }
    LOG_MSG(MSG_COMMENT) << "Cached music in " << static_cast<float>(util::Timer::GetSeconds() - start) << " sec.";
}

uint32_t AudioManager::GetMusicSampleId(int32_t track) const
{
    // No id array, an index out of range and a track not loaded all give 0, so callers have one
    // case to handle.
    if (!musicIds_ || track < 0 || track >= musicCount_) return 0;
    return musicIds_[static_cast<size_t>(track)].load(std::memory_order_acquire);
}

uint32_t AudioManager::GetStingSampleId(int32_t sting) const
{
    if (!stingIds_ || sting < 0 || sting >= stingCount_) return 0;
    return stingIds_[static_cast<size_t>(sting)].load(std::memory_order_acquire);
}

// ---- Music -------------------------------------------------------------------------------

void AudioManager::PlayMusic(int32_t track, bool immediate)
{
    if (soundMap_ == nullptr || track < 0 || track >= musicCount_) return;
    Audio& backEnd = Audio::Get();
    // Has to be worked out before currentTrack_ is overwritten, and CanCrossfade below needs the
    // old track as well. A restart passes the current track, so it fades only if the map allows a
    // fade into the same track.
    const bool same = track == currentTrack_;
    const bool crossfade = backEnd.SupportsCrossfade() && soundMap_->CanCrossfade(track, currentTrack_) &&
                           !(same && !soundMap_->CrossfadeSameTrack());
    currentTrack_ = track;
    const bool loop = soundMap_->IsMusicLooped(track);

    const std::string path = GetAudioFilePath(soundMap_->GetMusicName(track), true);
    uint32_t id = 0;
    if (musicIds_) {
        id = GetMusicSampleId(track);
        // Waiting makes sense only while a worker may still deliver the id. A file that can only
        // be streamed never gets one, so waiting for it would hold the game until the whole
        // precache was over.
        if (id == 0 && precacheThread_ && !IsPrecacheFinished() && !backEnd.IsStreamedOnly(path)) {
            // Posted before the wait, so the worker takes this track next instead of reaching it
            // in list order.
            requestedTrack_.store(track, std::memory_order_release);
            LOG_MSG(MSG_COMMENT) << "Not finished loading music... waiting for music ID " << track;
            // The wait ends when the track is in, or when the worker is done without it.
            while ((id = GetMusicSampleId(track)) == 0 && !IsPrecacheFinished()) IdleWait();
            // Read once more because the worker may store the id and finish between the two tests
            // of the loop, which then ends with id still 0.
            id = GetMusicSampleId(track);
            if (id != 0) {
                LOG_MSG(MSG_COMMENT) << "Got it - resuming";
            } else if (!backEnd.IsStreamedOnly(path)) {
                LOG_MSG(MSG_WARNING) << "Music " << soundMap_->GetMusicName(track)
                                     << " could not be loaded - playing nothing";
            }
        }
    }
    // A track too long to hold whole plays from its file, as without the precache.
    const bool streamed = !musicIds_ || (id == 0 && backEnd.IsStreamedOnly(path));
    if (!streamed) {
        if (id == 0) {
            // A track that could not be loaded counts as missing: nothing plays, and the check
            // after the music timer moves on as for a missing file.
            musicChannel_ = 0;
        } else if (crossfade) {
            musicChannel_ = backEnd.PlayMusicSampleFaded(id, soundMap_->GetMusicFadeOut(), soundMap_->GetMusicFadeIn(),
                                                         1.0f, loop);
        } else {
            musicChannel_ = backEnd.PlayMusicSample(id, 1.0f, loop);
        }
    } else {
        if (crossfade) {
            musicChannel_ =
                backEnd.PlayMusicFaded(path, soundMap_->GetMusicFadeOut(), soundMap_->GetMusicFadeIn(), 1.0f, loop);
        } else {
            musicChannel_ = backEnd.PlayMusic(path, 1.0f, loop);
        }
        // Only file playback picks up the position PlaySting saved. Say it saved 80000: when the
        // sting ends, OnMusicFinished sets resumePending_, the next check replays the track, and
        // it jumps to 80000 here.
        if (resumePosition_ > 0 && resumePending_) backEnd.SetMusicPositionBytes(resumePosition_);
    }
    // Update does not look for the end of the music until this has run down. When nothing could be
    // played, it also spaces out the attempts with the tracks that follow.
    musicTimer_ = kMusicCheckDelay;
    resumePending_ = false;
    musicActive_ = true;
    // A saved position serves one start only; a later start must not jump to it.
    resumePosition_ = 0;
}

void AudioManager::SetMusic(int32_t track, bool playNow)
{
    // Asking for the current track changes nothing, even when it is not sounding; RestartMusic or
    // PlayMusicNowByName starts it again.
    if (soundMap_ == nullptr || track == -1 || track == currentTrack_) return;
    playCount_ = 0;
    musicActive_ = true;
    // currentTrack_ is left to PlayMusic on this path, because it still needs the old track to
    // decide on a crossfade. With the music turned down the track is only noted, and Update starts
    // it once the volume is back.
    if (playNow && static_cast<int32_t>(Audio::Get().GetMusicVolume()) >= volumeThreshold_) {
        ++playCount_;
        stingPlaying_ = false;
        PlayMusic(track, false);
    } else {
        // It starts when the current music ends.
        currentTrack_ = track;
    }
}

void AudioManager::SetMusicByName(const std::string& name, bool playNow)
{
    if (soundMap_ == nullptr) return;
    SetMusic(soundMap_->FindMusic(name), playNow);
}

// Unlike SetMusic, this starts the track even when it is the current one or the music volume is
// below the threshold.
void AudioManager::PlayMusicNowByName(const std::string& name)
{
    if (soundMap_ == nullptr) return;
    const int32_t track = soundMap_->FindMusic(name);
    if (track < 0) return;
    playCount_ = 1;
    musicActive_ = true;
    stingPlaying_ = false;
    PlayMusic(track, true);
}

// Does nothing while music is active. After StopMusic, which keeps the track, passing false brings
// the same track back; without one the default is used.
void AudioManager::StartMusic(bool useDefault)
{
    if (soundMap_ == nullptr || musicActive_) return;
    const int32_t track = (useDefault || currentTrack_ < 0) ? soundMap_->GetDefaultMusic() : currentTrack_;
    if (track == -1) return;
    PlayMusic(track, false);
    currentTrack_ = track;
    playCount_ = 1;
    musicActive_ = true;
}

void AudioManager::RestartMusic(bool immediate)
{
    if (soundMap_ == nullptr || currentTrack_ < 0) return;
    PlayMusic(currentTrack_, immediate);
}

// Forgets the track but leaves music active: with currentTrack_ at -1 the end check in Update
// starts nothing until a new track is set.
void AudioManager::EndMusic(bool immediate)
{
    if (soundMap_ == nullptr || !musicActive_ || currentTrack_ < 0) return;
    if (musicChannel_ != 0) Audio::Get().StopChannel(musicChannel_);
    musicChannel_ = 0;
    currentTrack_ = -1;
    playCount_ = 0;
    stingPlaying_ = false;
}

// The counterpart of EndMusic: music becomes inactive but currentTrack_ stays, so StartMusic can
// resume with it.
void AudioManager::StopMusic()
{
    if (soundMap_ == nullptr) return;
    if (IsMusicPlaying()) {
        Audio::Get().StopMusic();
        musicChannel_ = 0;
        stingPlaying_ = false;
        resumePending_ = false;
    }
    musicActive_ = false;
}

// A sting counts as music here, since it plays on the music channel.
bool AudioManager::IsMusicPlaying()
{
    return soundMap_ != nullptr && musicActive_ && musicChannel_ != 0 && Audio::Get().IsChannelPlaying(musicChannel_);
}

void AudioManager::PlaySting(int32_t sting)
{
    if (soundMap_ == nullptr || sting < 0 || sting >= stingCount_) return;
    Audio& backEnd = Audio::Get();
    // The position must be read before the sting takes over the music channel. If the sting does
    // not pause the music, nothing is saved here.
    if (musicChannel_ != 0 && soundMap_->StingPausesMusic(sting)) {
        resumePosition_ = static_cast<uint32_t>(backEnd.GetMusicPositionBytes() & 0xFFFFFFFFu);
    }
    uint32_t channel = 0;
    const uint32_t id = GetStingSampleId(sting);
    if (id != 0) {
        channel = backEnd.PlayMusicSample(id, 1.0f, false);
    } else {
        const std::string path = GetAudioFilePath(soundMap_->GetStingName(sting), true);
        // A fade-in of -1: the sting starts at full volume while the music fades out.
        channel = backEnd.SupportsCrossfade() ? backEnd.PlayMusicFaded(path, soundMap_->GetMusicFadeOut(), -1.0f, 1.0f, false)
                                              : backEnd.PlayMusic(path, 1.0f, false);
    }
    // The sting takes the music's place, so Update notices its end as it does a track's. If
    // nothing started, the channel is 0 and the next check after the timer finds nothing playing.
    musicChannel_ = channel;
    if (channel != 0) {
        playCount_ = 0;
        stingPlaying_ = true;
        resumePending_ = false;
    }
    musicTimer_ = kMusicCheckDelay;
}

void AudioManager::PlayStingByName(const std::string& name)
{
    if (soundMap_ == nullptr) return;
    PlaySting(soundMap_->FindSting(name));
}

// Called by Update once the timer has run out and nothing plays on the music channel. The sound
// map must be set.
void AudioManager::OnMusicFinished(bool musicOn)
{
    if (stingPlaying_) {
        soundMap_->OnStingEnd(currentTrack_);
        stingPlaying_ = false;
        // The next check finds nothing playing and replays the track.
        resumePending_ = true;
    } else if (musicOn && currentTrack_ >= 0) {
        ++playCount_;
        // NextMusic is left out when a saved position waits, so the interrupted track itself comes
        // back: with 80000 saved it is skipped, with 0 it is called.
        if (!(resumePending_ && resumePosition_ != 0)) soundMap_->NextMusic(currentTrack_);
        RestartMusic(true);
    } else {
        // Reached with the music turned down or no track set. The timer stays run down, so Update
        // comes back here each frame and restarts the track in the first one where the volume is
        // high enough.
        playCount_ = 0;
        musicChannel_ = 0;
    }
}

// ---- Frame -------------------------------------------------------------------------------

void AudioManager::Update(float dt)
{
    if (soundMap_ == nullptr) return;
    if (!soundMap_->UpdateWhenInactive()) {
        const WindowHandler* window = WindowHandler::GetInstance();
        if (window != nullptr && (!window->GetHasFocus() || window->IsClosing())) return;
    }
    Audio& backEnd = Audio::Get();
    // While the game is in the background or the output is paused, the whole state stands still:
    // music timer, cooldowns and queued sounds included.
    if (backEnd.IsPaused()) return;

    // Below the threshold no loop is started and no ended music replayed, but channels already
    // playing are left alone.
    const bool soundOn = static_cast<int32_t>(backEnd.GetSoundVolume()) >= volumeThreshold_;
    const bool musicOn = static_cast<int32_t>(backEnd.GetMusicVolume()) >= volumeThreshold_;

    // Once the thread object is gone, PlayMusic no longer waits for missing tracks.
    if (precacheThread_ && IsPrecacheFinished()) {
        precacheThread_->Stop();
        precacheThread_.reset();
    }

    if (musicActive_) {
        if (musicTimer_ > 0.0f) musicTimer_ -= dt;
        if (musicTimer_ <= 0.0f && !IsMusicPlaying()) OnMusicFinished(musicOn);
    } else {
        playCount_ = 0;
        musicChannel_ = 0;
    }

    // The flag is cleared and then set again by each loop that has a channel or is still asked
    // for, so the scan stops by itself once no loop is left.
    if (loopsDirty_) {
        loopsDirty_ = false;
        for (int32_t i = 0; i < loopCount_; ++i) {
            LoopEntry& loop = loops_[static_cast<size_t>(i)];
            if (loop.channel != 0) {
                loopsDirty_ = true;
                // With the sound off the channel becomes 0, and from the next frame the branch for
                // loops still asked for takes over. A restart that returns 0 ends up there too.
                if (!backEnd.IsChannelPlaying(loop.channel)) {
                    // Loops are plain plays restarted each time they end.
                    loop.channel = soundOn ? backEnd.PlaySound(soundMap_->GetLoopName(i), loop.baseVolume, 0.0f) : 0;
                }
            } else if (loop.references > 0) {
                // A loop still asked for waits, over any number of frames, until the sound is
                // loud enough again: turning the sound down and up brings it back.
                loopsDirty_ = true;
                if (soundOn) loop.channel = backEnd.PlaySound(soundMap_->GetLoopName(i), loop.baseVolume, 0.0f);
            }
        }
    }

    // Channel and record are cleared together: currentVO_ is set only while voChannel_ is not 0.
    if (voChannel_ != 0 && !backEnd.IsChannelPlaying(voChannel_)) {
        voChannel_ = 0;
        currentVO_ = nullptr;
    }

    // Comes before the sweep below, which this call switches on, so a sound started now loses this
    // frame's dt from its cooldown at once.
    PlayQueuedSounds();

    if (soundsDirty_) {
        soundsDirty_ = false;
        for (SoundEntry& entry : sounds_) {
            if (!entry.channels.empty()) {
                soundsDirty_ = true;
                // Runs from the back, so erasing an entry does not shift those still to be
                // checked.
                for (size_t k = entry.channels.size(); k-- > 0;) {
                    if (!backEnd.IsChannelPlaying(entry.channels[k].first)) {
                        entry.channels.erase(entry.channels.begin() + static_cast<std::ptrdiff_t>(k));
                    }
                }
            }
            if (entry.cooldown > 0.0f) {
                soundsDirty_ = true;
                entry.cooldown -= dt;
            }
        }
    }
}

// ---- Sounds ------------------------------------------------------------------------------

AudioManager::SoundEntry* AudioManager::Sound(int32_t sound)
{
    if (soundMap_ == nullptr || sound < 0 || sound >= static_cast<int32_t>(sounds_.size())) return nullptr;
    return &sounds_[static_cast<size_t>(sound)];
}

AudioManager::LoopEntry* AudioManager::Loop(int32_t loop)
{
    if (soundMap_ == nullptr || loop < 0 || loop >= static_cast<int32_t>(loops_.size())) return nullptr;
    return &loops_[static_cast<size_t>(loop)];
}

// The list may hold channels that have ended but have not been swept by Update yet, so a match
// does not mean the channel is sounding.
bool AudioManager::SoundHasChannel(int32_t sound, uint32_t channel) const
{
    if (sound < 0 || sound >= static_cast<int32_t>(sounds_.size())) return false;
    for (const auto& [listed, volume] : sounds_[static_cast<size_t>(sound)].channels) {
        if (listed == channel) return true;
    }
    return false;
}

// Only queues the sound; PlayQueuedSounds starts it in the next Update, or right here with force,
// which also passes over the unique and cooldown refusals.
void AudioManager::PlaySoundIndex(int32_t sound, bool force, float volume)
{
    SoundEntry* entry = Sound(sound);
    if (entry == nullptr) return;
    // Both refusals need an earlier play still in the list. A second request in the same frame,
    // before the first has started, gets through and raises the level instead.
    if (!force && !entry->channels.empty()) {
        if (entry->unique) return;
        if (soundCooldown_ > 0.0f && entry->cooldown > 0.0f) return;
    }
    // Older plays stop at the request, not when the new one starts. The voice-over check comes
    // first because it needs the list, and voChannel_ must not go on naming a channel stopped
    // here.
    if (entry->interrupting && !entry->channels.empty()) {
        if (SoundHasChannel(sound, voChannel_) && voChannel_ != 0) StopVoiceOver();
        Audio& backEnd = Audio::Get();
        for (const auto& [channel, channelVolume] : entry->channels) {
            if (backEnd.IsChannelPlaying(channel)) backEnd.StopChannel(channel);
        }
        entry->channels.clear();
        soundsDirty_ = true;
    }
    // The loudest request of the frame wins.
    entry->volume = entry->requests == 0 ? volume : std::max(entry->volume, volume);
    // Two requests in one frame at 0.4 and 0.7 make one play at volume 0.7 and level 2.
    ++entry->requests;
    soundsRequested_ = true;
    // Starts everything queued so far in this frame, not just this sound.
    if (force) PlayQueuedSounds();
}

void AudioManager::PlaySound(const std::string& name, bool force)
{
    if (soundMap_ == nullptr) return;
    PlaySoundIndex(soundMap_->FindSound(name), force, 1.0f);
}

void AudioManager::PlayQueuedSounds()
{
    if (soundMap_ == nullptr || !soundsRequested_) return;
    soundsRequested_ = false;
    soundsDirty_ = true;
    Audio& backEnd = Audio::Get();
    for (int32_t i = 0; i < static_cast<int32_t>(sounds_.size()); ++i) {
        SoundEntry& entry = sounds_[static_cast<size_t>(i)];
        if (entry.requests <= 0) continue;
        // The number of requests in the frame is the bank level.
        const uint32_t channel = backEnd.PlaySoundAtLevel(soundMap_->GetSoundName(i), entry.volume, entry.requests, 0.0f);
        // Requests are used up and the cooldown starts even when no channel came back, so a sound
        // that fails is not tried again each frame.
        entry.requests = 0;
        entry.cooldown = soundCooldown_;
        if (channel != 0) entry.channels.emplace_back(channel, entry.volume);
    }
}

void AudioManager::StopSoundIndex(int32_t sound)
{
    SoundEntry* entry = Sound(sound);
    if (entry == nullptr) return;
    // Asked while the channel is still listed; once the list is cleared, a voice line playing as
    // this sound could not be recognised.
    if (voChannel_ != 0 && SoundHasChannel(sound, voChannel_)) StopVoiceOver();
    Audio& backEnd = Audio::Get();
    for (const auto& [channel, volume] : entry->channels) {
        if (backEnd.IsChannelPlaying(channel)) backEnd.StopChannel(channel);
    }
    entry->channels.clear();
    soundsDirty_ = true;
}

void AudioManager::StopSound(const std::string& name)
{
    if (soundMap_ == nullptr) return;
    StopSoundIndex(soundMap_->FindSound(name));
}

// Loops and music keep playing. StopVoiceOver at the end is needed for streamed lines, whose
// channels are in no sound's list.
void AudioManager::StopAllSounds()
{
    if (soundMap_ == nullptr) return;
    Audio& backEnd = Audio::Get();
    for (SoundEntry& entry : sounds_) {
        for (const auto& [channel, volume] : entry.channels) {
            if (backEnd.IsChannelPlaying(channel)) backEnd.StopChannel(channel);
        }
        entry.channels.clear();
    }
    soundsDirty_ = true;
    StopVoiceOver();
}

// A sound queued but not yet started counts as playing, and one that has ended counts until Update
// sweeps its channel.
bool AudioManager::IsSoundIndexPlaying(int32_t sound)
{
    const SoundEntry* entry = Sound(sound);
    return entry != nullptr && (entry->requests > 0 || !entry->channels.empty());
}

bool AudioManager::IsSoundPlaying(const std::string& name)
{
    return soundMap_ != nullptr && IsSoundIndexPlaying(soundMap_->FindSound(name));
}

bool AudioManager::HasSound(const std::string& name)
{
    return soundMap_ != nullptr && soundMap_->FindSound(name) != -1;
}

void AudioManager::SetSoundVolume(int32_t sound, float factor)
{
    const SoundEntry* entry = Sound(sound);
    if (entry == nullptr) return;
    Audio& backEnd = Audio::Get();
    // Scales from the volume each play was started with, so calls do not add up: 0.5 applied twice
    // to a play at 0.8 gives 0.4 both times.
    for (const auto& [channel, volume] : entry->channels) backEnd.SetChannelVolume(channel, volume * factor);
}

void AudioManager::SetSoundVolumeByName(const std::string& name, float factor)
{
    if (soundMap_ == nullptr) return;
    SetSoundVolume(soundMap_->FindSound(name), factor);
}

// ---- Loops -------------------------------------------------------------------------------

void AudioManager::StartLoop(int32_t loop, float volume)
{
    LoopEntry* entry = Loop(loop);
    if (entry == nullptr) return;
    loopsDirty_ = true;
    // Each start needs its own stop. Starts at 0.5 and 0.9 leave two references and volume 0.5,
    // since the second finds a channel and does not touch the volume; the first StopLoop only
    // counts down, the second ends the loop.
    ++entry->references;
    if (entry->channel == 0) {
        entry->baseVolume = volume;
        entry->channel = Audio::Get().PlaySound(soundMap_->GetLoopName(loop), volume, 0.0f);
    }
}

void AudioManager::StartLoopByName(const std::string& name)
{
    if (soundMap_ == nullptr) return;
    StartLoop(soundMap_->FindLoop(name), 1.0f);
}

void AudioManager::StopLoop(int32_t loop, bool force)
{
    LoopEntry* entry = Loop(loop);
    if (entry == nullptr) return;
    loopsDirty_ = true;
    if (force) {
        entry->references = 0;
    } else if (entry->references > 0) {
        --entry->references;
    }
    // References never go below 0, so a surplus stop does not swallow a later start. They must
    // reach 0 here, or Update would start the loop again.
    if (entry->references < 1 && entry->channel != 0) {
        Audio::Get().StopChannel(entry->channel);
        entry->channel = 0;
    }
}

void AudioManager::StopLoopByName(const std::string& name, bool force)
{
    if (soundMap_ == nullptr) return;
    StopLoop(soundMap_->FindLoop(name), force);
}

// Changes the playing channel only; baseVolume stays, so the next restart in Update plays at the
// base volume again.
void AudioManager::SetLoopVolume(int32_t loop, float factor)
{
    LoopEntry* entry = Loop(loop);
    if (entry == nullptr || entry->channel == 0) return;
    loopsDirty_ = true;
    Audio::Get().SetChannelVolume(entry->channel, entry->baseVolume * factor);
}

// A factor of 1 puts each playing loop back to its base volume, undoing earlier calls of
// SetLoopVolume.
void AudioManager::RefreshLoopVolumes()
{
    for (int32_t i = 0; i < static_cast<int32_t>(loops_.size()); ++i) SetLoopVolume(i, 1.0f);
}

// ---- Voice-over --------------------------------------------------------------------------

bool AudioManager::PlayVoiceOver(const std::string& name, float volume, uint32_t* channel)
{
    if (soundMap_ == nullptr) return false;
    // One line plays at a time. Asking for the running one leaves it alone and returns true with
    // its channel; a different name stops it first. A line counts as running until Update notices
    // its end.
    if (voChannel_ != 0) {
        if (channel != nullptr) *channel = voChannel_;
        if (currentVO_ != nullptr && SameName(currentVO_->name, name)) return true;
        // A line played as a sound has no record; its channel is among the sound's.
        if (currentVO_ == nullptr && SoundHasChannel(soundMap_->FindSound(name), voChannel_)) return true;
        StopVoiceOver();
    }
    // Points into voTable_; Shutdown clears the table and this pointer together.
    currentVO_ = voTable_.Find(name);
    if (currentVO_ != nullptr) {
        voChannel_ = Audio::Get().PlayVoiceOver(currentVO_->path, volume);
        if (voChannel_ == 0) currentVO_ = nullptr;
    } else {
        const int32_t sound = soundMap_->FindSound(name);
        if (sound != -1) {
            // Forced, so the sound starts before the call returns and its channel, added at the
            // end of the list, can be read straight away.
            PlaySoundIndex(sound, true, volume);
            const SoundEntry* entry = Sound(sound);
            voChannel_ = (entry != nullptr && !entry->channels.empty()) ? entry->channels.back().first : 0;
        }
    }
    if (channel != nullptr) *channel = voChannel_;
    return voChannel_ != 0;
}

void AudioManager::StopVoiceOver()
{
    if (voChannel_ == 0) return;
    Audio::Get().StopChannel(voChannel_);
    voChannel_ = 0;
    currentVO_ = nullptr;
}

bool AudioManager::IsVoiceOverPlaying()
{
    // Asks the back end as well, because voChannel_ stays set after the line ends until the next
    // Update.
    return voChannel_ != 0 && Audio::Get().IsChannelPlaying(voChannel_);
}

float AudioManager::GetVOLevel()
{
    if (voChannel_ == 0) return 0.0f;
    Audio& backEnd = Audio::Get();
    // A line that has ended gives 0 even before Update has cleared its channel.
    return backEnd.IsChannelPlaying(voChannel_) ? backEnd.GetChannelLevel(voChannel_) : 0.0f;
}

}  // namespace audio
