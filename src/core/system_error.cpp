/*
 * Reports platform errors through one handler: TriggerError logs a code and passes it on with its
 * name and severity from a fixed table, or parks it in a pending slot that Poll retries. The
 * shared state has no lock, so calls must not overlap across threads.
 */
#include "core/system_error.h"

#include "core/log.h"

namespace {

struct ErrorInfo {
    const char* name;
    int32_t severity;
};

// Indexed by ErrorCode, so rows must keep the enum's order: code 3 reads DISC_FATAL_ERROR,
// severity 3.
constexpr ErrorInfo kErrors[SystemErrorManager::ERROR_COUNT] = {
    {"DISC_NO_DISC", 2},
    {"DISC_WRONG_DISC", 2},
    {"DISC_RETRY_ERROR", 2},
    {"DISC_FATAL_ERROR", 3},
    {"WIIMOTE_ERROR", 0},
    {"WIIMOTE_BATTERY_LOW", 0},
    {"WIIMOTE_CONNECTION_LOST", 0},
    {"WIIMOTE_SIMPLE_PAIRING", 0},
    {"WIISAVE_INSUFFICIENT_SPACE", 1},
    {"WIISAVE_INSUFFICIENT_INODE", 1},
    {"WIISAVE_DATA_CORRUPT", 1},
    {"WIISAVE_BANNER_CORRUPT", 1},
    {"WIISAVE_MEMORY_CORRUPT", 4},
    {"WIISAVE_ERROR_UNKNOWN", 3},
    {"WIISAVE_UPDATE", 0},
    {"WIISAVE_NO_ACCESS", 0},
    {"WIISAVE_INVALID_ACCESS", 0},
    {"ONLINE_NO_SERVER", 0},
};

// NO_ERROR (19) lies past ERROR_COUNT (18), so it fails here too.
bool InTable(int32_t code)
{
    return code >= 0 && code < SystemErrorManager::ERROR_COUNT;
}

} // namespace

SystemErrorManager& SystemErrorManager::GetInstance()
{
    static SystemErrorManager manager;
    return manager;
}

const char* SystemErrorManager::GetErrorName(int32_t code)
{
    return InTable(code) ? kErrors[code].name : "unknown";
}

int32_t SystemErrorManager::GetSeverity(int32_t code)
{
    return InTable(code) ? kErrors[code].severity : 0;
}

bool SystemErrorManager::Poll()
{
    if (pending_ != NO_ERROR) {
        // Taken off the queue first: a handler sees each error once; without one it goes
        // back to pending.
        int32_t code = pending_;
        pending_ = NO_ERROR;
        TriggerError(code);
    }
    return true;
}

bool SystemErrorManager::TriggerError(int32_t code)
{
    // Reached when a handler triggers another error: the nested code is neither logged nor stored.
    if (busy_) return true;
    busy_ = true;
    const char* name = GetErrorName(code);
    LOG_MSG(MSG_FATAL) << "Error encountered : (" << code << ") " << name;
    bool result = true;
    if (handler_) {
        result = handler_(code, name, GetSeverity(code), user_);
    } else {
        // One slot: a later code overwrites an earlier one.
        pending_ = code;
    }
    busy_ = false;
    return result;
}

// Delivers nothing itself; a pending code waits for the next Poll.
void SystemErrorManager::SetHandler(Handler handler, void* user)
{
    handler_ = handler;
    user_ = user;
}

void SystemErrorManager::ResetForTests()
{
    handler_ = nullptr;
    user_ = nullptr;
    busy_ = false;
    pending_ = NO_ERROR;
}
