// Placeholder until built.
#include "screens/presentation.h"

#include "platform/platform.h"
#include "run/run_state.h"

std::string TimeOfDayText() { return ""; }
void ShowClockStamp(int, int) {}
void ShowBanner(int, const std::string&, const std::string&) {}
void WipeLine(int) {}
void HelpWindow(const std::string&, const std::string&, const std::string&, const std::string&) {}
void OpenWindowByMode(int, int, int, int, int, int, int) {}
void FilledBoxByMode(int, int, int, int, int, int, int) {}
