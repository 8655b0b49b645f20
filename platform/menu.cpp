// Placeholder until built.
#include "platform/menu.h"

#include "platform/platform.h"
#include "run/run_state.h"

// Draws nothing, leaves the choice unchanged and reports Escape through escapeCode.
MenuRecord InitialMenuRecord() { return {}; }
void ShowMenu(MenuRecord&, bool, int&, int& escapeCode) { escapeCode = 1; }
