/*
 * Fills a set of named sound entries from a Lua sound bank and plays one variant of an entry per
 * request. Load turns each accepted row of the SoundBank table into a variant of the entry with
 * that name, and loads its sample at once or leaves that to the first play. PlayEffect has
 * ChooseVariant pick a variant by the entry's mode and keeps the sample id in that variant, so
 * later plays skip the lookup. RefreshLanguage drops the kept ids of localised variants, which
 * makes the next play resolve their paths again.
 */
#include "audio/audio_set.h"

#include <memory>

#include "app/app_services.h"
#include "app/game_application.h"
#include "app/game_rms.h"
#include "audio/base_audio.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/lua_state.h"
#include "core/sound_random.h"
#include "core/scripthelper.h"
#include "ui/ui_version_replacer.h"

namespace audio {

namespace {

// The language name becomes part of a path, and it comes from the save file: only an
// installed language or a plain lower-case word may name the folder.
bool IsUsableLanguageFolder(const std::string& language)
{
    return app::IsPlainLanguageName(language) || app::GetText().IsLanguageKnown(language);
}

}  // namespace

// Rows are added to what the set already holds, so loading the same bank twice doubles its
// variants. A script that fails to run leaves the set unchanged.
void AudioSet::Load(const std::string& path, bool preload)
{
    script::ScopedState state;
    if (state.Get() == nullptr || !script::ScriptHelper::DoFile(state.Get(), path)) {
        LOG_MSG(MSG_ERROR) << "Unable to load audio-set " << path << "!";
        return;
    }
    Audio& backEnd = Audio::Get();
    const script::LuaObject bank = script::ScriptHelper::GetGlobal(state.Get(), "SoundBank");
    for (const script::LuaObject& row : script::ListEntries(bank, script::kMaxListEntries, path)) {
        if (!row.IsTable()) continue;
        const std::string name = script::ScriptHelper::GetTableString(row, "Name", "");
        const std::string version = script::ScriptHelper::GetTableString(row, "Version", "");
        // Tested before the lookup, so a rejected row leaves no empty entry behind. A row without
        // a version is accepted.
        if (!version.empty() && !UIVersionReplacer::GetInstance().MatchVersions(version)) continue;

        AudioSubset* entry = Find(name);
        if (entry == nullptr) {
            auto created = std::make_unique<AudioSubset>();
            created->name = name;
            created->version = version;
            entry = created.get();
            // Until Add accepts the entry, the unique_ptr owns it, so a refusal frees it and drops
            // the row.
            if (!Add(name, entry)) continue;
            created.release();
        }

        AudioVariant variant;
        variant.file = script::ScriptHelper::GetTableString(row, "Filename", "");
        variant.baseName = util::GetBaseName(variant.file);
        variant.volume = script::ScriptHelper::GetTableFloat(row, "SoundBias", 1.0f);
        variant.pitchSpread = script::ScriptHelper::GetTableFloat(row, "PitchRand", 0.0f);
        variant.pitchMin = script::ScriptHelper::GetTableFloat(row, "PitchRandMin", 0.0f);
        variant.pitchMax = script::ScriptHelper::GetTableFloat(row, "PitchRandMax", 0.0f);
        variant.forceCache = script::ScriptHelper::GetTableInt(row, "ForceCache", -1);
        variant.level = script::ScriptHelper::GetTableInt(row, "Level", -1);
        variant.localised = script::ScriptHelper::GetTableBool(row, "Localized", false);
        const bool cyclic = script::ScriptHelper::GetTableBool(row, "Cyclic", false);

        // ForceCache overrides preload both ways: 1 loads here even without preload, 0 waits for
        // the first play even with it, and a missing value (-1) follows preload.
        if (variant.forceCache >= 1 || (preload && variant.forceCache < 0)) {
            const std::string file = GetLocalisedPath(variant);
            variant.sampleId = backEnd.GetSample(file, false);
            // A zero id is no error for a streamed-only file, which PlayEffect plays without a
            // sample.
            if (variant.sampleId == 0 && !backEnd.IsStreamedOnly(file)) {
                LOG_MSG(MSG_WARNING) << "SFX: error loading sample " << file;
            }
            variant.length = static_cast<int32_t>(backEnd.GetSampleLength(variant.sampleId));
        }
        // The last row of an entry that sets a mode decides it.
        if (variant.level >= 1) {
            // Level wins over Cyclic within one row; a row with neither leaves the entry's mode
            // alone.
            entry->mode = AudioSubset::kByLevel;
        } else if (cyclic) {
            entry->mode = AudioSubset::kCyclic;
        }
        // Row order becomes the variant index, which the level search and the cycle both depend
        // on.
        entry->variants.push_back(std::move(variant));
    }

    // The totals cover the whole set, including entries from earlier loads.
    int32_t count = 0;
    int64_t bytes = 0;
    CountSamples(count, bytes);
    LOG_MSG(MSG_LOAD) << "Audio files " << count << "(" << static_cast<long long>(bytes >> 10) << "kb)";
}

// Needs at least one variant, since the modulo by n would otherwise divide by zero; PlayEffect
// checks this first.
int32_t AudioSet::ChooseVariant(AudioSubset& entry, int32_t level)
{
    const int32_t n = static_cast<int32_t>(entry.variants.size());
    int32_t chosen = 0;
    switch (entry.mode) {
    case AudioSubset::kByLevel:
        // Searching from the end finds the highest fitting level only if the rows are in ascending
        // order. With levels 1, 3, 5 and a request of 4, index 2 fails (5 > 4) and index 1 is
        // chosen.
        if (level >= 1 && n >= 2) {
            // Variant 0 is the fallback whatever its own level.
            for (int32_t d = n - 1; d >= 1; --d) {
                if (entry.variants[static_cast<size_t>(d)].level <= level) {
                    chosen = d;
                    break;
                }
            }
        }
        break;
    case AudioSubset::kCyclic:
        // Wraps to the start: with three variants, 2 is followed by 0.
        chosen = (entry.lastIndex + 1) % n;
        break;
    default:
        chosen = num::SoundRand15() % n;
        break;
    }
    entry.lastIndex = chosen;
    return chosen;
}

int64_t AudioSet::PlayEffect(const std::string& name, int32_t level)
{
    AudioSubset* entry = Find(name);
    if (entry == nullptr || entry->variants.empty()) return kNoEffect;

    // Taken by reference because the sample id and the broken flag are written back for later
    // plays.
    AudioVariant& variant = entry->variants[static_cast<size_t>(ChooseVariant(*entry, level))];
    Audio& backEnd = Audio::Get();
    if (variant.sampleId == 0) {
        // Spares a failed file a new search and warning on each play.
        if (variant.broken) return kNoEffect;
        const std::string file = GetLocalisedPath(variant);
        variant.sampleId = backEnd.GetSample(file, false);
        // Too long to hold whole: played from the file as music is.
        if (variant.sampleId == 0 && backEnd.IsStreamedOnly(file)) {
            // The sample id stays 0, so each play of such a file takes this path again, and the
            // pitch settings below do not apply to it.
            const uint32_t channel = backEnd.PlaySoundStream(file, variant.volume);
            entry->lastChannel = channel;
            return channel;
        }
        if (variant.sampleId == 0) {
            variant.broken = true;
            LOG_MSG(MSG_WARNING) << "SFX: error playing sample " << name << ", couldn't find file " << file;
            return kNoEffect;
        }
    }

    const uint32_t channel = backEnd.PlaySample(variant.sampleId, variant.volume);
    entry->lastChannel = channel;
    // A real range takes priority over the spread. Equal bounds, such as the default 0 and 0, fall
    // through to the spread; a spread of 0.1 gives 0.9 to 1.1.
    if (variant.pitchMin < variant.pitchMax) {
        backEnd.SetChannelPitch(channel, num::GetSoundRandom().RangeFloat(variant.pitchMin, variant.pitchMax));
    } else if (variant.pitchSpread > 0.0f) {
        // A spread around normal speed: a factor 1 +- spread. A rate drawn from [0, spread]
        // would play a sound at a fifth of its speed or slower.
        backEnd.SetChannelPitch(channel,
                                1.0f + num::GetSoundRandom().RangeFloat(-variant.pitchSpread, variant.pitchSpread));
    }
    return channel;
}

// With the language "french", a localised "sfx/door.ogg" becomes "french/door.ogg". Without
// localisation, a settings store or a usable language, the bank's own path is returned.
std::string AudioSet::GetLocalisedPath(const AudioVariant& variant) const
{
    if (!variant.localised) return variant.file;
    const GameApp* application = GameApp::GetInstance();
    const GameRMS* store = application ? application->GetGameRMS() : nullptr;
    if (store == nullptr) return variant.file;
    const std::string language = store->GetLanguage();
    if (!IsUsableLanguageFolder(language)) {
        LOG_MSG(MSG_WARNING) << "SFX: language '" << language << "' cannot name a sound folder; playing "
                             << variant.file;
        return variant.file;
    }
    // Localised sounds live in a top-level folder per language, whatever folder the bank names.
    return language + "/" + util::GetFileName(variant.file);
}

// Counts variants whether or not their sample is loaded; the bytes come from the lengths Load
// recorded.
void AudioSet::CountSamples(int32_t& count, int64_t& bytes) const
{
    count = 0;
    bytes = 0;
    for (const auto& [key, entry] : *this) {
        if (entry == nullptr) continue;
        for (const AudioVariant& variant : entry->variants) {
            ++count;
            bytes += variant.length;
        }
    }
}

// Call this once the store reports the new language: a play in between would keep the old
// language's sample again.
void AudioSet::RefreshLanguage()
{
    for (auto& [key, entry] : *this) {
        if (entry == nullptr) continue;
        for (AudioVariant& variant : entry->variants) {
            if (!variant.localised) continue;
            // The next play looks in the new language's folder; a file missing in the old
            // one says nothing about the new one.
            variant.sampleId = 0;
            variant.broken = false;
        }
    }
}

}  // namespace audio
