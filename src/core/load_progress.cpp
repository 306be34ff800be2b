/*
 * Keeps one shared instance, created on first use, whose Notify does nothing without tracking or a
 * callback.
 */
#include "core/load_progress.h"

namespace util {

LoadProgress& LoadProgress::GetInstance()
{
    static LoadProgress instance;
    return instance;
}

void LoadProgress::ResetForTests()
{
    GetInstance() = LoadProgress();
}

void LoadProgress::Notify()
{
    if (!tracking_ || !callback_) return;
    callback_(user_);
}

} // namespace util
