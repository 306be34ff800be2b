// Every person of the salon, customers and staff: the framework's actor with the game's look on
// top. This holds the look state: the hair colour drawn from the actor's colour lists, the two
// hair styles and morphing into another actor record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_vector.h"
#include "hst/hst_actor.h"

class Shader;

class ZELActor : public hst::HSTActor {
public:
    // Tries beyond the first draw when the new colour must differ from the current one.
    static constexpr int32_t kHairColorRetries = 5;

    explicit ZELActor(hst::HSTLevel* level);
    ~ZELActor() override;

    // The framework's Init; on success the actor takes a hair colour from its first list and
    // remembers the record it was made from (what "morph" suffixes apply to).
    bool Init(const std::string& data) override;

    // A colour at random from the first list, or from the new-colour list. An empty list is
    // filled from the hair-colour table for the actor's record first; nothing changes while it
    // stays empty. Avoiding the current colour only works with two colours or more to choose from.
    void PickHairColor(bool useNewColors, bool avoidCurrent);
    // Stored, and handed to the hue shader that tints the hair when there is one.
    void SetHairColor(num::ColorARGB color);
    // Flips between the two hair styles; the refresh of the part names lets the hair follow.
    void ToggleHairStyle();
    // Takes on the look of the record named base record + "_" + suffix (the base record itself
    // for an empty suffix). False, logged, when the table has no such record.
    bool Morph(const std::string& suffix);

    num::ColorARGB GetHairColor() const { return hairColor_; }
    int32_t GetHairStyle() const { return hairStyle_; }
    const num::HashedName& GetBaseRecord() const { return baseRecord_; }
    std::vector<num::ColorARGB>& GetHairColors() { return hairColors_; }
    std::vector<num::ColorARGB>& GetNewHairColors() { return newHairColors_; }
    Shader* GetHueShader() const { return hueShader_.get(); }

private:
    std::unique_ptr<Shader> hueShader_;
    std::vector<num::ColorARGB> hairColors_;
    std::vector<num::ColorARGB> newHairColors_;
    // 0 for none.
    num::ColorARGB hairColor_ = 0;
    int32_t hairStyle_ = 0;
    num::HashedName baseRecord_;
};
