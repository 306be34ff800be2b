#include "ui/ui_game_link.h"

namespace ui {

UIGameLink& UIGameLink::Instance()
{
    static UIGameLink link;
    return link;
}

} // namespace ui
