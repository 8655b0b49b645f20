// The configuration file's screens and its close: the date head of the
// reports, the description window.
#include "run/config_file.h"

#include <string>

#include "platform/display/console.h"
#include "platform/display/cp437.h"
#include "platform/host/files.h"
#include "platform/display/toolkit.h"
#include "run/config_io.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "screens/presentation.h"

std::string DateHead() {
  const TodayTexts& t = State.TodayText;
  return "Current Date is: " + t.DayName + " " + t.MonthText + "-" + t.DayText + "-" + t.YearText + " \x11\x10";
}

void DescriptionWindow() {
  HideCursor();
  OpenWindowByMode(1, 12, 80, 15, 15, 3, 2);
  std::string title =
      "\xB5 Configuration File (" + Cp437FromOutside(State.ConfigName + State.ConfigExt) + ") Description \xC6";
  WriteBetween(1, 80, 12, 15, 3, title);
  if (!State.DescriptionFound || State.Description.empty()) State.Description = "No Description Line Found!";
  WriteBetween(1, 80, 14, 4, 3, State.Description);
  MoveCursor(1, 16);
  ShowCursor();
}

void CloseConfigFile() {
  int fd = State.ConfigFile;
  if (fd < 0) return;
  // Forgotten first: the fatal report's own end must not close it again.
  State.ConfigFile = -1;
  ResetConfigReader();
  std::string reason;
  if (!CloseFile(fd, &reason)) FatalError(reason);
}
