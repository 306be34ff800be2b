// Catalogue links leave the game for the system's browser, so only plain web links go: http or
// https, a host, and no spaces or control characters anywhere. Anything else is refused and
// logged.
#pragma once

#include <string>

class WindowHandler;

namespace gameflow {

// Whether the link may be handed to the browser.
bool IsMoreGamesUrlAllowed(const std::string& url);

// Opens the link through the window handler (the application's when none is given) when it is
// allowed; a refused link, or no window handler, logs and answers false.
bool OpenMoreGamesUrl(const std::string& url, WindowHandler* window = nullptr);

} // namespace gameflow
