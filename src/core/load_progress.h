// Keeps the loading screen moving during long loads. The loading state turns tracking on and
// the UI installs the callback that redraws the progress; loaders in the core only ask for a
// notification, so they need nothing from the higher layers.
#pragma once

namespace util {

class LoadProgress {
public:
    // Redraws the loading screen; its result is not used.
    using Callback = bool (*)(void* user);

    static LoadProgress& GetInstance();
    // Tests only: no callback, both switches off.
    static void ResetForTests();

    void SetCallback(Callback callback, void* user)
    {
        callback_ = callback;
        user_ = user;
    }
    Callback GetCallback() const { return callback_; }
    void* GetUserData() const { return user_; }

    // On while a loading screen runs.
    void SetTracking(bool on) { tracking_ = on; }
    bool IsTracking() const { return tracking_; }
    // Asks for a notification after each data-table entry, not only after each table.
    void SetPerEntry(bool on) { perEntry_ = on; }
    bool IsPerEntry() const { return perEntry_; }

    // Calls the callback with its user data while tracking is on; nothing otherwise.
    void Notify();

private:
    Callback callback_ = nullptr;
    void* user_ = nullptr;
    bool tracking_ = false;
    bool perEntry_ = false;
};

} // namespace util
