// The sounds' own random draws (a set's variant, a random sound of a list, a pitch), apart
// from the game's: whether a sound is played can hang on whether the last one has ended, which
// follows the mixer's real time, so sharing the game's sources would let the machine's speed
// change the draws of a seeded day. The same generators as core/random.h, other states.
#pragma once

#include <cstdint>

#include "core/random.h"

namespace num {

int32_t SoundRand15();
Random& GetSoundRandom();
// Restarts both (the 15-bit one starts at 1, the twister at its default seed).
void SeedSoundRandom(uint32_t rand15Seed, uint32_t twisterSeed);

} // namespace num
