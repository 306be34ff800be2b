// Makes writes past a file size fail as they would on a full disk, for the tests of the
// writers that must keep the old file whole when that happens.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace coretests {

// While it lives, no file this process writes may grow past the limit: the write that would
// fails with EFBIG. The signal that would end the process meanwhile is ignored.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        if (active_) ::setrlimit(RLIMIT_FSIZE, &saved_);
        if (previous_ != SIG_ERR) std::signal(SIGXFSZ, previous_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool IsActive() const { return active_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_ERR;
    bool active_ = false;
};

} // namespace coretests
