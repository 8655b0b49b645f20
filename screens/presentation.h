// screens/: what the user sees beyond the run's own steps: the shared screen routines (here),
// the colour roles (colours.h), the start-up screen, the help and refusal screens, the ask
// menu's record and help. They draw; the help and refusal screens also end the run, by design
// (EndProgram, after their last row), as the run's own banners do.
// May include: stopwatch/, platform/; nothing of run/ (what a screen shows of the run is passed).
//
// The program's shared screen routines.
#pragma once
#include <string>

#include "platform/display/toolkit.h"

std::string TimeOfDayText();
void ShowClockStamp(int col, int row);
void ShowBanner(int width, const std::string& line1, const std::string& line2);
// "v3.14": the program's version as the screens show it.
extern const char kVersionText[];
// A banner whose second line carries the version: that line centred under
// the first, the rules as wide as the wider of the two.
void ShowVersionBanner(const std::string& line1, const std::string& versionLine);
// A wiped message goes one character each this many ms.
constexpr int kWipeStepMs = 5;
void WipeLine(int count);
// A help window closes by itself after this long without a key.
constexpr int kHelpWindowWaitMs = 30000;
void HelpWindow(const std::string& title, const std::string& line1, const std::string& line2,
                const std::string& line3);
// What every end leaves: the user's colours, the cursor visible, the last
// screen on the terminal as it is.
void LeaveScreen();
// The window-mode rule: exploding unless "/W".
void OpenWindowByMode(const Rect& area, const BoxLook& look);
void FilledBoxByMode(const Rect& area, const BoxLook& look);
