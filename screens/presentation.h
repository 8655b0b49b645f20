// The program's shared screen routines.
#pragma once
#include <string>

std::string TimeOfDayText();
void ShowClockStamp(int col, int row);
void ShowBanner(int width, const std::string& line1, const std::string& line2);
void WipeLine(int count);
void HelpWindow(const std::string& title, const std::string& line1, const std::string& line2,
                const std::string& line3);
// The window-mode rule: exploding unless "/W".
void OpenWindowByMode(int left, int top, int right, int bottom, int fg, int bg, int style);
void FilledBoxByMode(int left, int top, int right, int bottom, int fg, int bg, int style);
