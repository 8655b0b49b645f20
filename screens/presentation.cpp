// The screen routines several screens share: the 12-hour clock, the clock
// stamp, the five-line banners, the wipe of a search message, the help window
// and the rule that decides whether windows grow or pop up.
#include "screens/presentation.h"

#include <algorithm>

#include "platform/display/console.h"
#include "platform/display/toolkit.h"
#include "platform/platform.h"
#include "screens/colours.h"

std::string TimeOfDayText() {
  DosTime now = ThePlatform().TimeOfDay();
  // The suffix is decided on the 24-hour value, before the hour is folded.
  const char* suffix = now.Hour < 12 ? "am" : "pm";
  int hour = now.Hour % 12;
  if (hour == 0) hour = 12;
  std::string minute = std::to_string(now.Minute);
  if (now.Minute < 10) minute = "0" + minute;
  return std::to_string(hour) + ":" + minute + " " + suffix;
}

void ShowClockStamp(int col, int row) {
  MoveCursor(col, row);
  SetBackground(kClockStampBackground);
  SetTextColour(kClockStampColour);
  WriteText(" " + TimeOfDayText() + " ");
  LineBreak();
  RestoreAttribute();
}

namespace {

// A rule is drawn one character at a time, each reaching the screen at once.
void Rule(int width, unsigned char ch) {
  SetTextColour(kMessageColour);
  for (int i = 0; i < width; ++i) {
    WriteChar(ch);
    Flush();
  }
  LineBreak();
}

void ArrowLine(const std::string& text) {
  SetTextColour(kBannerArrowColour);
  WriteChar(16);
  WriteText(text);
  WriteChar(17);
  LineBreak();
}

}  // namespace

void ShowBanner(int width, const std::string& line1, const std::string& line2) {
  Rule(width, 205);
  ArrowLine(line1);
  Rule(width, 196);
  ArrowLine(line2);
  Rule(width, 205);
  RestoreAttribute();
  LineBreak();
  Flush();
}

void ShowVersionBanner(const std::string& line1, const std::string& versionLine) {
  size_t inner = std::max(line1.size(), versionLine.size() + 2);
  size_t left = (inner - versionLine.size()) / 2;
  std::string padded = std::string(left, ' ') + versionLine;
  padded.resize(inner, ' ');
  std::string first = line1;
  first.resize(inner, ' ');
  ShowBanner(static_cast<int>(inner) + 2, first, padded);
}

void WipeLine(int count) {
  // Each character is one step: back, blank, back, sent in one piece.
  for (int i = 0; i < count; ++i) {
    WriteChar(8);
    WriteChar(' ');
    WriteChar(8);
    Flush();
    ThePlatform().Wait(kWipeStepMs);
  }
  // Whatever row the message was on, later output starts at (1, 9).
  HideCursor();
  MoveCursor(1, 9);
  ShowCursor();
}

void HelpWindow(const std::string& title, const std::string& line1, const std::string& line2,
                const std::string& line3) {
  constexpr Rect kArea{20, 15, 60, 24};
  constexpr int kFg = kHelpWindow.fg, kBg = kHelpWindow.bg;
  OpenWindowByMode(kArea, kHelpWindow);
  WriteBetween(kArea.left, kArea.right, kArea.top, kFg, kBg, "\xB5 H E L P \xC6");
  WriteBetween(kArea.left, kArea.right, 17, kFg, kBg, title);
  WriteAt(22, 19, kFg, kBg, line1);
  WriteAt(22, 20, kFg, kBg, line2);
  WriteAt(22, 21, kFg, kBg, line3);
  WriteBetween(kArea.left, kArea.right, kArea.bottom, kFg, kBg, "\xB5 Press Any Key ... \xC6");
  // The key that ends the wait is read here, so the menu below never sees it.
  WaitForKey(kHelpWindowWaitMs);
  CloseWindow();
  Flush();
}

void LeaveScreen() {
  RestoreAttribute();
  ShowCursor();
  Flush();
}

void OpenWindowByMode(const Rect& area, const BoxLook& look) {
  if (ExplodingWindows())
    OpenExplodingWindow(area, look);
  else
    OpenWindow(area, look);
}

void FilledBoxByMode(const Rect& area, const BoxLook& look) {
  if (ExplodingWindows())
    ExplodingFilledBox(area, look);
  else
    FilledBox(area, look);
}
