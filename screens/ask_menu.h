// The ask menu before a due run: its record, its help windows, and the menu
// shown until the user answers. What each answer does is the run logic's
// (run/ask_menu_outcomes.h).
#pragma once
#include "platform/display/menu.h"

extern MenuRecord AskMenuRecord;
void SetUpAskMenu();
void AskMenuHelp(int key, int topic, int& code);
// The cursor hidden, the record set up, the menu shown in a pop-up window
// with topic 1 highlighted and removed again; choice and escaped as ShowMenu
// gives them back, inputEnded true when it was left because no key could
// come any more (the end of standard input).
void ShowAskMenu(int& choice, int& escaped, bool& inputEnded);
