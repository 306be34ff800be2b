// Built once the UI state's header is merged in.
#if __has_include("gameflow/ui_state.h")
#include "gameflow/loading_state.h"
#endif
