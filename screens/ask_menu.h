// The ask menu before a due run.
#pragma once
#include "platform/display/menu.h"

extern MenuRecord AskMenuRecord;
void AskMenu();
void SetUpAskMenu();
void AskMenuHelp(int key, int topic, int& code);
// Abort (and Escape): nothing run, the stamp untouched, the 48-wide banner, exit 0.
[[noreturn]] void AbortOutcome();
