// The top level of a start: the phases in their fixed order, the date
// decision, and the shapes of the error exits. Every end of the program comes
// back here as a ProgramEnd, so the terminal is always left the same way.
#include "run/run_sequence.h"

#include "platform/display/console.h"
#include "platform/display/cp437.h"
#include "platform/display/light_background.h"
#include "platform/host/dos.h"
#include "platform/platform.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "platform/display/video.h"
#include "run/ask_menu_outcomes.h"
#include "run/command_line.h"
#include "run/config_file.h"
#include "run/datestamp.h"
#include "run/run_record.h"
#include "run/run_state.h"
#include "run/task_runner.h"
#include "screens/startup_screen.h"
#include "stopwatch/stopwatch.h"

namespace {

const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The console and screen as they are found: the terminal's own colours.
void SetUpScreen() {
  ResetScreen(P().Rows());
  Screen& s = TheScreen();
  s.startup = Attr{};
  s.console = Attr{};
  s.videoMode = (DetectAdapter() == 0 ? 7 : 3) + (s.rows > 25 ? 256 : 0);
}

// Phase 1. Ctrl-Break needs nothing here: the terminal's raw mode has no
// signal keys.
void StartUpSteps() {
  StartClock(1);
  DosVersion v = VersionFrom(P().SystemName(), P().SystemRelease());
  State.DosName = v.system;
  State.DosMajor = v.major;
  State.DosMinor = v.minor;
  State.Today = P().Today();  // read once: a run past midnight keeps its day
  State.TodayText.DayName = kDayNames[State.Today.DayOfWeek % 7];
  State.TodayText.YearText = TwoDigits(State.Today.Year);
  State.TodayText.MonthText = TwoDigits(State.Today.Month);
  State.TodayText.DayText = TwoDigits(State.Today.Day);
}

// The run reads keys from here on, so the terminal may be asked for its
// background (an already-run start never asks: what is typed then is the
// shell's). On a light one the text drawn so far goes on black at once.
void LearnBackground() {
  if (StartVideoMode() % 256 == 7) return;  // no colours: nothing to make readable
  if (P().AskBackground() != Background::Light) return;
  SetLightBackground(TheScreen());
  Flush();
}

// Phase 9 when the tasks are due.
void DuePath() {
  DateLines();
  DescriptionWindow();
  if (State.AskFlag) AskMenu();
  if (State.MenuChoice != 2) UpdateDatestamp(28);
}

// Phase 9 with "/R" on a day already marked: nothing is asked, nothing written.
void ReRunPath() {
  HideCursor();
  SetTextColour(14);
  DateLines();
  DescriptionWindow();
  ReRunNotice();
  ShowCursor();
}

void Phases(const std::vector<std::string>& params) {
  StartUpSteps();
  StartupScreen();
  ReadCommandLine(params);
  DiskLineOrStamp(HasSwitch("/D"));
  LocateConfigFile();
  OpenConfigFile();
  // The stamp is read only under the lock, so a start that had to wait sees
  // the day the other one marked.
  TakeRunLock();
  ReadDatestamp();
  if (!TasksDue() && !HasSwitch("/R")) {
    SetTextColour(14);
    LineBreak();
    DateLines();
    AlreadyRunBanner();
  }
  LearnBackground();
  RecordStart(TasksDue());
  HeaderScan();
  SetTextColour(14);
  LineBreak();
  if (TasksDue())
    DuePath();
  else
    ReRunPath();
  // The stamp is written, or the run has decided not to write it.
  ReleaseRunLock();
  RunMessage();
  RunTasks();
}

[[noreturn]] void ErrorForm(int code, bool dateHead, const std::string& line1, const std::string& line2) {
  RecordErrorExit(code, line1, line2);
  ShowCursor();
  SetTextColour(14);
  LineBreak();
  if (dateHead) {
    WriteText(DateHead() + " Cannot read configuration file!");
    LineBreak();
    LineBreak();
    SetTextColour(15);
  }
  WriteChar(254);
  WriteText(line1);
  LineBreak();
  if (!line2.empty()) {
    WriteText(line2);
    LineBreak();
  }
  LineBreak();
  RestoreAttribute();
  EndProgram(code);
}

}  // namespace

int RunTarnWick(const std::vector<std::string>& params) {
  SetUpScreen();
  ResetToolkit();
  ResetRunState();
  StopwatchStartUp();
  int code = 0;
  try {
    Phases(params);
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  FinishRun(code);
  return code;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

void FinishRun(int code) {
  // Every end: the lock given up, the user's colours, the cursor visible,
  // and the last screen left as it is.
  RecordEnd(code);
  ReleaseRunLock();
  State.ExitCode = code;
  RestoreAttribute();
  ShowCursor();
  Flush();
}

void ErrorExit(int code, const std::string& line1, const std::string& line2) {
  ErrorForm(code, code == 2 || code == 3, line1, line2);
}

void FatalError(const std::string& reason) {
  std::string path = ExpandFileSpec(State.ConfigPath, P().CurrentDir());
  ErrorForm(6, false, " Fatal error reading configuration file:  " + Cp437FromOutside(path),
            "  " + Cp437FromOutside(reason));
}

void RunMessage() {
  LineBreak();
  SetTextColour(11);
  if (State.MenuChoice == 2)
    WriteText("Batch Running TarnWick Tasks (Datestamp not updated) ...");
  else if (State.StampUpdateFailed)
    WriteText("Executing TarnWick Tasks (Datestamp not updated) ...");
  else
    WriteText("Executing TarnWick Tasks (Datestamp updated) ...");
  Flush();
  P().Wait(kRunMessageWaitMs);
}
