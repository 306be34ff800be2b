/*
 * Keeps the installed link as a bare global pointer, so a link must be uninstalled before it is
 * destroyed.
 */
#include "ui/ui_game_link.h"

namespace ui {

namespace {

UIGameLink* gInstalledGameLink = nullptr;

} // namespace

UIGameLink& UIGameLink::Instance()
{
    static UIGameLink fallback;
    return gInstalledGameLink ? *gInstalledGameLink : fallback;
}

void UIGameLink::Install(UIGameLink* link)
{
    gInstalledGameLink = link;
}

} // namespace ui
