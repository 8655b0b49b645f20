// Placeholder until built.
#include "screens/help_screen.h"

#include "platform/platform.h"
#include "run/run_state.h"

void HelpScreen() { EndProgram(0); }
void RefusalScreen() { EndProgram(1); }
