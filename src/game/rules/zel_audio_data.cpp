/*
 * Fills the game's lists of sounds, loops, music and stings from two Lua scripts and the music
 * files on disk, then answers questions about them by index. The constructor gathers names from
 * the sound bank first and then lets the sound map sort them; bank names the map does not claim as
 * loops become plain sounds. A record's index is its place in its own list, and the name sets
 * point at the same records. Music sets hold track names, which are turned into indices when the
 * next track is chosen.
 */
#include "game/rules/zel_audio_data.h"

#include <algorithm>

#include "core/file_io.h"
#include "core/file_list.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"

namespace {

// Two names are equal when their hashes match; the characters are not compared. TakeOut and
// Contains both rest on this.
bool SameName(const std::string& a, const std::string& b)
{
    return num::HashName(a, true) == num::HashName(b, true);
}

// Takes the name out of the list (ignoring case); whether it was there.
bool TakeOut(std::vector<std::string>& list, const std::string& name)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const std::string& n) { return SameName(n, name); });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

bool Contains(const std::vector<std::string>& list, const std::string& name)
{
    return std::any_of(list.begin(), list.end(), [&](const std::string& n) { return SameName(n, name); });
}

}  // namespace

ZELAudioData::ZELAudioData()
{
    // Sets of tracks are created while the map is read and no list holds them, so here the named
    // set must own its entries.
    musicSets_.SetOwnsEntries(true);
    for (auto* set : {&soundsByName_, &loopsByName_, &musicByName_, &stingsByName_}) {
        // The lists own the records; the sets only find them.
        set->SetOwnsEntries(false);
        set->SetLogDuplicates(true);
    }
    // The names pass from one step to the next: loop rows are checked against the bank's names, so
    // the bank has to be read before the map.
    std::vector<std::string> names;
    InitSoundList(GetSoundFolder() + GetSoundBankFile(), names);
    MapSoundList(kSoundMapFile, names);
}

ZELAudioData::~ZELAudioData() = default;

std::string ZELAudioData::NameAt(const List& list, int32_t i)
{
    return i >= 0 && i < Count(list) ? list[static_cast<size_t>(i)]->name : std::string();
}

int32_t ZELAudioData::IndexOf(const num::NamedSet<SOUND_MAP*>& set, const std::string& name)
{
    const SOUND_MAP* record = set.Find(name);
    return record ? record->index : -1;
}

// The index is taken before the push, so it equals the record's place. The set keeps a plain
// pointer, which stays good when the list grows because the record itself lives on the heap. With
// one name at places 3 and 7, a lookup by name gives 3.
ZELAudioData::SOUND_MAP* ZELAudioData::Append(List& list, num::NamedSet<SOUND_MAP*>& set, const std::string& name)
{
    auto record = std::make_unique<SOUND_MAP>();
    record->name = name;
    record->index = Count(list);
    // A name already there is refused by the set; the record still takes its place.
    set.Add(name, record.get());
    list.push_back(std::move(record));
    return list.back().get();
}

// A negative value means no default was found; the first track, 0, stands in for it.
int32_t ZELAudioData::GetDefaultMusic()
{
    return defaultMusic_ < 0 ? 0 : defaultMusic_;
}

int32_t ZELAudioData::GetStartupMusic()
{
    return defaultMusic_ >= 0 ? defaultMusic_ : GetDefaultMusic();
}

bool ZELAudioData::IsSoundUnique(int32_t sound)
{
    return sound >= 0 && sound < Count(sounds_) && sounds_[static_cast<size_t>(sound)]->unique != 0;
}

bool ZELAudioData::IsSoundInterrupting(int32_t sound)
{
    return sound >= 0 && sound < Count(sounds_) && sounds_[static_cast<size_t>(sound)]->interrupt != 0;
}

void ZELAudioData::NextMusic(int32_t& track)
{
    if (currentSet_ != nullptr && !currentSet_->tracks.empty()) {
        // The position moves before the track is read: after SetCurrentSet a set of three tracks
        // gives entries 1, 2, 0 and so on. Without a set, or with an empty one, the caller's track
        // goes to SetMusic unchanged.
        setPosition_ = (setPosition_ + 1) % static_cast<int32_t>(currentSet_->tracks.size());
        track = FindMusic(currentSet_->tracks[static_cast<size_t>(setPosition_)]);
    }
    audio::AudioManager::GetInstance().SetMusic(track, true);
}

bool ZELAudioData::StingPausesMusic(int32_t sting)
{
    return sting >= 0 && sting < Count(stings_) && Contains(pauseStings_, stings_[static_cast<size_t>(sting)]->name);
}

void ZELAudioData::SetCurrentSet(const std::string& name)
{
    // An unknown name leaves no current set, and NextMusic then keeps to the track it is given.
    currentSet_ = musicSets_.Find(name);
    setPosition_ = 0;
}

void ZELAudioData::InitSoundList(const std::string& path, std::vector<std::string>& names)
{
    script::ScopedState state;
    if (state.Get() == nullptr || !script::ScriptHelper::DoFile(state.Get(), path)) {
        LOG_MSG(MSG_ERROR) << "Unable to load script " << path << "!";
        return;
    }
    const script::LuaObject bank = script::ScriptHelper::GetGlobal(state.Get(), "SoundBank");
    for (const script::LuaObject& row : script::ListEntries(bank, script::kMaxListEntries, path)) {
        if (!row.IsTable()) continue;
        const std::string name = script::ScriptHelper::GetTableString(row, "Name", "");
        // The first spelling of a name is kept; later rows that differ only in case are dropped.
        if (!name.empty() && !Contains(names, name)) names.push_back(name);
    }
}

std::vector<std::string> ZELAudioData::ListMusicFiles()
{
    std::vector<std::string> files;
    std::string extension = GetAudioExtension();
    // The file system searches take the extension without its dot, while the folder scan further
    // down uses it as it came.
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    vfs::VFS& fileSystem = vfs::VFS::GetInstance();
    fileSystem.FindFiles(files, "music", extension, true);
    // The music folder is searched with its subfolders (loose files; a pack keeps no deeper
    // folders).
    fileSystem.FindFilesBelow(files, "music", extension);
    // The data folder is scanned directly only when both searches found nothing.
    if (files.empty()) {
        std::string root = fileSystem.GetDataRoot();
        if (!root.empty() && root.back() != '/') root += '/';
        num::FileList list;
        list.Scan(root + GetMusicFolder() + "*" + GetAudioExtension());
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            if (!list.HasAttribute(i, num::FileList::ATTR_DIRECTORY)) files.push_back(list.GetPath(i));
        }
    }
    std::vector<std::string> names;
    for (const std::string& file : files) {
        // Folder and extension are dropped, so a file found by both searches, or lying in two
        // folders, is listed once.
        const std::string name = util::GetBaseName(file);
        if (!name.empty() && !Contains(names, name)) names.push_back(name);
    }
    return names;
}

void ZELAudioData::MapSoundList(const std::string& path, std::vector<std::string>& names)
{
    std::vector<std::string> uniqueNames;
    std::vector<std::string> interruptNames;
    // Map rows strike their names off this list; what is left at the end is music the map does not
    // mention.
    std::vector<std::string> musicFiles = ListMusicFiles();

    script::ScopedState state;
    if (state.Get() == nullptr || !script::ScriptHelper::DoFile(state.Get(), path)) {
        LOG_MSG(MSG_ERROR) << "Unable to load script " << path << "!";
        return;
    }
    const script::LuaObject map = script::ScriptHelper::GetGlobal(state.Get(), "SoundMap");
    for (const script::LuaObject& row : script::ListEntries(map, script::kMaxListEntries, path)) {
        if (!row.IsTable()) continue;
        const std::string name = script::ScriptHelper::GetTableString(row, "Name", "");
        const std::string typeText = script::ScriptHelper::GetTableString(row, "Type", "");
        const std::string type = num::ToLowerCopy(typeText);
        const std::string sets = script::ScriptHelper::GetTableString(row, "Set", "");
        if (name.empty()) continue;
        if (type == "music") {
            Append(music_, musicByName_, name);
            TakeOut(musicFiles, name);
        } else if (type == "sting" || type == "sting_pause") {
            Append(stings_, stingsByName_, name);
            if (type == "sting_pause") pauseStings_.push_back(name);
            TakeOut(musicFiles, name);
        } else if (type == "loop") {
            // Taking the name out keeps a loop from also becoming a plain sound. A second row for
            // the same loop finds nothing to take and is skipped with the warning.
            if (!TakeOut(names, name)) {
                LOG_MSG(MSG_WARNING) << "Loop sound " << name << " does not exist in SoundBank!!!";
                continue;
            }
            Append(loops_, loopsByName_, name);
        } else if (type == "unique") {
            // Only the name is noted, since the sound records do not exist until all rows are
            // read. Such rows join no music set.
            uniqueNames.push_back(name);
            continue;
        } else if (type == "interrupt") {
            interruptNames.push_back(name);
            continue;
        } else {
            LOG_MSG(MSG_WARNING) << "Unknown type " << typeText << " for sound " << name << " !!!";
            continue;
        }
        for (const std::string& setName : num::Split(sets, ",/;|")) {
            MUSIC_SET* set = musicSets_.Find(setName);
            if (set == nullptr) {
                auto created = std::make_unique<MUSIC_SET>();
                created->name = setName;
                set = created.get();
                // The set takes ownership only once it accepts the entry; if it refuses, the
                // unique pointer still frees it.
                if (!musicSets_.Add(setName, set)) continue;
                created.release();
            }
            (type == "sting" ? set->stings : set->tracks).push_back(name);
        }
    }

    // With A, B and C in the bank and B mapped as a loop, A becomes sound 0 and C sound 1.
    for (const std::string& name : names) {
        SOUND_MAP* record = Append(sounds_, soundsByName_, name);
        record->unique = Contains(uniqueNames, name) ? 1 : 0;
        record->interrupt = Contains(interruptNames, name) ? 1 : 0;
    }
    // Unmapped files go after the mapped music, so adding one does not shift the indices of mapped
    // tracks.
    if (!musicFiles.empty()) {
        LOG_MSG(MSG_COMMENT) << "Adding unmapped music streams:";
        for (const std::string& name : musicFiles) {
            LOG_MSG(MSG_COMMENT) << "    + " << name;
            Append(music_, musicByName_, name);
        }
    }
    // Looked up last, because the default track may be one of the unmapped files just added.
    defaultMusic_ = FindMusic(kDefaultMusicName);
}
