// The start-up screen: the title box with the system line, drawn before the
// command line is read, then the disk line (or only the clock stamp).
#include "screens/startup_screen.h"

#include <string>

#include "platform/display/console.h"
#include "platform/text/cp437.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "platform/display/video.h"
#include "platform/platform.h"
#include "screens/colours.h"
#include "screens/presentation.h"

namespace {

// The border of the title box between its corners: columns 2 to 79. A text
// centred on column 40 stays inside them up to this length.
constexpr size_t kDiskLineMax = 77;

std::string DiskLine(const std::string& mount, const std::string& freeText,
                     const std::string& totalText) {
  return "\xB5 Free bytes (" + mount + ") = " + freeText + " \x04 Total bytes (" + mount + ") = " +
         totalText + " \xC6";
}

// "/home/me/data" gives "data"; "/" stays "/".
std::string LastName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos || slash + 1 >= p.size()) return p;
  return p.substr(slash + 1);
}

}  // namespace

std::string AdapterName(int adapterClass) {
  switch (adapterClass) {
    case 0: return "a MONO";
    case 1: return "a CGA";
    case 2: return "an EGA";
    case 3: return "a MCGA";
    case 4: return "a VGA";
    default: return "Unknown";
  }
}

std::string GroupThousands(const std::string& digits) {
  std::string result;
  int p = static_cast<int>(digits.size());
  while (p > 0) {
    if (p > 3)
      result = "," + digits.substr(p - 3, 3) + result;
    else
      result = digits.substr(0, p) + result;
    p -= 3;
  }
  return result;
}

namespace {

constexpr Rect kTitleArea{1, 1, kColumns, 7};

}  // namespace

void StartupScreen(const DosVersion& system) {
  RestoreAttribute();
  ClearScreen();
  HideCursor();
  FilledBox(kTitleArea, kTitleBox);
  WriteCentred(3, kTitleTextColour, kTitleBox.bg,
               std::string("TarnWick ") + kVersionText + " - Daily Task Execution Control");
  WriteCentred(4, kTitleTextColour, kTitleBox.bg, "Copyright (c) 1990 TarnWick Software.  All rights reserved.");
  WriteCentred(5, kTitleTextColour, kTitleBox.bg, "Compilation Date:  02-11-90");
  HorizontalLine(1, kColumns, 8, kStripColour, kStripBackground, 177);

  std::string adapter = AdapterName(DetectAdapter());
  MoveCursor(12, 1);
  SetBackground(kSystemLineBackground);
  SetTextColour(kSystemLineColour);
  std::string line = " Running under " + Cp437FromOutside(system.system) + " " +
                     std::to_string(system.major) + "." + std::to_string(system.minor) +
                     " on " + adapter + " Monitor in Video Mode " +
                     std::to_string(StartVideoMode()) + " ";
  // A long system name must not run on into the box: the line ends on row 1.
  constexpr size_t kRoom = kColumns - 12;
  if (line.size() > kRoom) line.resize(kRoom);
  WriteText(line);
  LineBreak();
  RestoreAttribute();
}

void DiskLineOrClockStamp(bool noDiskLine) {
  if (noDiskLine) {
    // No disk figures are asked for at all: no drive access, no delay.
    ShowClockStamp(37, 7);
    MoveCursor(1, 9);
  } else {
    // The title box and the stamp are on the terminal before the disk is
    // asked anything: on a hung mount the answer may take a long time.
    ShowClockStamp(37, 8);
    Flush();
    std::string freeText = GroupThousands(std::to_string(ThePlatform().FreeBytes()));
    std::string totalText = GroupThousands(std::to_string(ThePlatform().TotalBytes()));
    std::string mount = Cp437FromOutside(ThePlatform().MountPoint());
    std::string line = DiskLine(mount, freeText, totalText);
    if (line.size() > kDiskLineMax) {
      line = DiskLine(LastName(mount), freeText, totalText);
      if (line.size() > kDiskLineMax) line.resize(kDiskLineMax);
    }
    WriteCentred(kTitleArea.bottom, kTitleBox.fg, kTitleBox.bg, line);
    MoveCursor(1, 9);
  }
  ShowCursor();
  Flush();
}
