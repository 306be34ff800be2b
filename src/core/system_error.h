// A polled hook for platform error conditions.
#pragma once

#include <cstdint>

class SystemErrorManager {
public:
    enum ErrorCode : int32_t {
        DISC_NO_DISC = 0,
        DISC_WRONG_DISC,
        DISC_RETRY_ERROR,
        DISC_FATAL_ERROR,
        WIIMOTE_ERROR,
        WIIMOTE_BATTERY_LOW,
        WIIMOTE_CONNECTION_LOST,
        WIIMOTE_SIMPLE_PAIRING,
        WIISAVE_INSUFFICIENT_SPACE,
        WIISAVE_INSUFFICIENT_INODE,
        WIISAVE_DATA_CORRUPT,
        WIISAVE_BANNER_CORRUPT,
        WIISAVE_MEMORY_CORRUPT,
        WIISAVE_ERROR_UNKNOWN,
        WIISAVE_UPDATE,
        WIISAVE_NO_ACCESS,
        WIISAVE_INVALID_ACCESS,
        ONLINE_NO_SERVER,
        ERROR_COUNT,
        NO_ERROR = 19,
    };

    using Handler = bool (*)(int32_t code, const char* name, int32_t severity, void* user);

    static SystemErrorManager& GetInstance();

    // "unknown" for a code outside the table.
    static const char* GetErrorName(int32_t code);
    // 0 for a code outside the table.
    static int32_t GetSeverity(int32_t code);

    // Delivers a pending error; always true.
    bool Poll();
    // Reports an error to the handler, or keeps it pending until there is one.
    bool TriggerError(int32_t code);

    void SetHandler(Handler handler, void* user);
    int32_t GetPendingError() const { return pending_; }

    void ResetForTests();

private:
    SystemErrorManager() = default;

    Handler handler_ = nullptr;
    void* user_ = nullptr;
    bool busy_ = false;
    int32_t pending_ = NO_ERROR;
};
