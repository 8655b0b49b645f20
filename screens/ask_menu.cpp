// Placeholder until built.
#include "screens/ask_menu.h"

#include "platform/platform.h"
#include "run/run_state.h"

MenuRecord AskMenuRecord;
void AskMenu() {}
void SetUpAskMenu() {}
void AskMenuHelp(int, int, int&) {}
