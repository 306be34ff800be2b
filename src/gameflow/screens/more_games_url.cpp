#include "gameflow/screens/more_games_url.h"

namespace gameflow {

bool IsMoreGamesUrlAllowed(const std::string& url)
{
    (void)url;
    return false;
}

bool OpenMoreGamesUrl(const std::string& url, WindowHandler* window)
{
    (void)url;
    (void)window;
    return false;
}

} // namespace gameflow
