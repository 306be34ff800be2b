/*
 * Holds one maker pointer in an atomic, null until set; it owns nothing.
 */
#include "audio/push_stream.h"

#include <atomic>

namespace audio {

namespace {
std::atomic<PushStreamMaker*> g_maker{nullptr};
}

PushStreamMaker* GetPushStreamMaker() { return g_maker.load(); }

void SetPushStreamMaker(PushStreamMaker* maker) { g_maker.store(maker); }

}  // namespace audio
