// The ask menu before a due run.
#pragma once
#include "platform/menu.h"

extern MenuRecord AskMenuRecord;
void AskMenu();
void SetUpAskMenu();
void AskMenuHelp(int key, int topic, int& code);
