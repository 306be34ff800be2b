#include "gameflow/screens/more_games_url.h"

#include <cctype>

#include "app/game_application.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "platform/window_handler.h"

namespace gameflow {

namespace {

constexpr size_t kMoreGamesUrlMaxLength = 2048;

// The link as it may go into the log: control and non-ASCII bytes shown as "?", long links cut.
std::string MoreGamesUrlForLog(const std::string& url)
{
    std::string shown = url.substr(0, 200);
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) c = '?';
    }
    return shown;
}

bool MoreGamesUrlHostChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
}

} // namespace

bool IsMoreGamesUrlAllowed(const std::string& url)
{
    if (url.empty() || url.size() > kMoreGamesUrlMaxLength) return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Spaces, control characters and bytes outside ASCII never appear in a clean link;
        // a backslash is read as a slash by some browsers and hides where the host ends.
        if (byte <= 0x20 || byte >= 0x7F || c == '\\') return false;
    }

    size_t rest = 0;
    if (url.size() > 7 && num::EqualsNoCase(std::string_view(url).substr(0, 7), "http://")) {
        rest = 7;
    } else if (url.size() > 8 && num::EqualsNoCase(std::string_view(url).substr(0, 8), "https://")) {
        rest = 8;
    } else {
        return false;
    }

    const size_t authorityEnd = url.find_first_of("/?#", rest);
    std::string authority = url.substr(rest, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - rest);
    // User information is not ours to send, and it makes a link look like another host.
    if (authority.find('@') != std::string::npos) return false;

    std::string host = authority;
    if (const size_t colon = authority.rfind(':'); colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5) return false;
        for (const char c : port) {
            if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
        }
        host = authority.substr(0, colon);
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (const char c : host) {
        if (!MoreGamesUrlHostChar(c)) return false;
    }
    return true;
}

bool OpenMoreGamesUrl(const std::string& url, WindowHandler* window)
{
    if (!IsMoreGamesUrlAllowed(url)) {
        LOG_MSG(MSG_ERROR) << "More games: refused to open the link \"" << MoreGamesUrlForLog(url)
                           << "\" (only http and https links with a host open)";
        return false;
    }
    if (!window) {
        if (GameApp* application = GameApp::GetInstance()) window = application->GetWindow();
    }
    if (!window) {
        LOG_MSG(MSG_ERROR) << "More games: no window to open the link " << url;
        return false;
    }
    LOG_MSG(MSG_COMMENT) << "More games: opening " << url;
    window->OpenURL(url);
    return true;
}

} // namespace gameflow
