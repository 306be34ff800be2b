// System services outside the window itself: keeping the display awake, message boxes,
// error texts, the save folder, the system language, web addresses and the single-instance
// lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;

namespace SystemFunctions {

// Every desktop this runs on handles the large cursor variants.
bool CheckSystemVersion();
bool IsMinimized(SDL_Window* window);

// Bit 0: keep the display from blanking. Bit 1: a pointer nudge of nothing (the screen-saver
// inhibition already covers it here).
void KeepAwake(uint32_t flags);

// A modal box with an OK button; the same text goes to the log.
void ShowMessage(const std::u16string& caption, const std::u16string& text);
// A modal box with Yes and No buttons: true for Yes, false for No, nothing (logged) when the
// box cannot be shown.
std::optional<bool> AskYesNo(const std::string& caption, const std::string& text);
// Tests: shows message boxes through this instead of the system (null restores it).
using MessagePresenter = void (*)(const std::string& caption, const std::string& text);
void SetMessagePresenterForTests(MessagePresenter presenter);

// The system's text for an error number; empty when it has none.
std::string FormatError(int32_t code);
// The last SDL or system error in a box titled "Windows Error: <number>", and in the log;
// nothing when there is no text.
void PopupLastError();

// "<name> <release> <machine>" of the running kernel, "UNKNOWN" when it cannot be read.
std::string GetOSVersionString();

// The user's data home: $XDG_DATA_HOME when it is absolute, else $HOME/.local/share.
// Empty when neither is set.
std::string GetDataHome();
// A folder name that stays inside its parent: relative, without "." or ".." levels, without
// empty levels or NUL bytes; levels are separated by "/" or "\".
bool IsSafeFolderName(const std::string& name);
// <data home>/<company>/<game folder>/, every level created with mode 0700 when missing;
// the game folder may hold several levels. Empty on failure (logged); failedFolder then names
// the folder that could not be made.
std::string GetSaveFolder(const std::string& gameFolder, const std::string& company,
                          std::string* failedFolder = nullptr);

// A language name of the system's locale code ("de", "pt_BR", "zh-Hans"): one of the twelve
// names, or empty for other languages.
std::string LanguageNameFromLocale(const std::string& locale);
// The first preferred locale of the user, empty when the system tells none.
std::string GetPreferredLocale();
// "english" -> "en", ...; empty for a name without a code.
std::string IsoCodeOfLanguage(const std::string& language);

// An http or https address with a host and no blanks or control characters.
bool IsOpenableURL(const std::string& url);
// Opens the address in the user's browser; other addresses are refused (logged). False when
// refused or the system could not open it.
bool OpenURL(const std::string& url);

// One running copy per save folder: an exclusive lock on a file there, held while the object
// lives.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum Result { kAcquired, kHeldElsewhere, kUnavailable };
    // kUnavailable when the lock file cannot be opened (the start then goes on unguarded).
    Result Acquire(const std::string& folder, const std::string& fileName = "instance.lock");
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace SystemFunctions
