// A sound bank: each sound-effect name maps to one or more interchangeable sample files (its
// variants), chosen at random, by how often the sound was asked for in one frame, or in turn.
// The bank file is a Lua script with the table "SoundBank", one row per variant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/named_set.h"

namespace audio {

struct AudioVariant {
    std::string file;
    // The file name without folder and extension.
    std::string baseName;
    uint32_t sampleId = 0;
    float volume = 1.0f;
    float pitchSpread = 0.0f;
    float pitchMin = 0.0f;
    float pitchMax = 0.0f;
    // Byte length of the preloaded sample; 0 when it was not preloaded.
    int32_t length = 0;
    int32_t forceCache = -1;
    int32_t level = -1;
    bool broken = false;
    bool localised = false;
};

struct AudioSubset {
    enum Mode : int32_t { kRandom = 0, kByLevel = 1, kCyclic = 2 };

    std::string name;
    std::string version;
    std::vector<AudioVariant> variants;
    uint32_t lastChannel = 0;
    int32_t mode = kRandom;
    int32_t lastIndex = -1;
};

class AudioSet : public num::NamedSet<AudioSubset*> {
public:
    // What PlayEffect answers for a name the bank does not hold or a variant that cannot play.
    static constexpr int64_t kNoEffect = -1;

    void Load(const std::string& path, bool preload);
    // A channel (0 when the back end refused to play), or kNoEffect.
    int64_t PlayEffect(const std::string& name, int32_t level);
    // The file a variant plays: localised variants live in a folder named after the language.
    std::string GetLocalisedPath(const AudioVariant& variant) const;
    void CountSamples(int32_t& count, int64_t& bytes) const;
    // After a language change: localised variants forget their samples.
    void RefreshLanguage();

private:
    // Picks the variant to play and records it as the last one.
    static int32_t ChooseVariant(AudioSubset& entry, int32_t level);
};

}  // namespace audio
