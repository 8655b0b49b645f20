// The top level of a start: the phases in their fixed order, the date
// decision. Every end finishes the run through FinishRun, in the program and
// in process alike (platform/display/program_end.h); the one catch of the
// program's own failures is here.
#include "run/run_sequence.h"

#include <exception>

#include "platform/display/console.h"
#include "platform/display/light_background.h"
#include "platform/display/program_end.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "platform/display/video.h"
#include "platform/host/dos_clock.h"
#include "platform/platform.h"
#include "run/ask_menu_outcomes.h"
#include "run/command_line.h"
#include "run/config_file.h"
#include "run/date_lines.h"
#include "run/datestamp.h"
#include "run/description_window.h"
#include "run/error_exit.h"
#include "run/rerun_notice.h"
#include "run/run_message.h"
#include "run/run_record.h"
#include "run/run_state.h"
#include "run/task_runner.h"
#include "run/date_text.h"
#include "screens/colours.h"
#include "screens/presentation.h"
#include "screens/startup_screen.h"
#include "stopwatch/stopwatch.h"

namespace {

const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The console and screen as they are found: the terminal's own colours.
void SetUpScreen() {
  ResetScreen(ThePlatform().Rows());
  Screen& s = TheScreen();
  s.startup = Attr{};
  s.console = Attr{};
  s.videoMode = (DetectAdapter() == 0 ? 7 : 3) + (s.rows > 25 ? 256 : 0);
}

// The start-up steps. Ctrl-Break needs nothing here: the terminal's raw mode
// has no signal keys.
void StartUpSteps() {
  StartClock(kRunClock);
  DosVersion v = VersionFrom(ThePlatform().SystemName(), ThePlatform().SystemRelease());
  State.DosName = v.system;
  State.DosMajor = v.major;
  State.DosMinor = v.minor;
  State.Today = ThePlatform().Today();  // read once: a run past midnight keeps its day
  State.TodayText.DayName = kDayNames[State.Today.DayOfWeek % 7];
  State.TodayText.YearText = TwoDigits(State.Today.Year);
  State.TodayText.MonthText = TwoDigits(State.Today.Month);
  State.TodayText.DayText = TwoDigits(State.Today.Day);
}

// Where the run reads keys, the terminal may be asked for its background;
// an already-run start never asks (what is typed then is the shell's), it
// goes by what the environment says. On a light background the text drawn
// so far goes on black at once.
void LearnBackground(bool ask) {
  if (StartVideoMode() % 256 == 7) return;  // no colours: nothing to make readable
  Background b = ask ? ThePlatform().AskBackground() : ThePlatform().UnaskedBackground();
  if (b != Background::Light) return;
  SetLightBackground(TheScreen());
  Flush();
}

// The due path: the tasks are due.
void DuePath() {
  DateLines();
  DescriptionWindow();
  if (State.AskFlag) AskMenu();
  if (State.MenuChoice != 2) {
    CheckProcessorBeforeStamp();
    UpdateDatestamp(kStampDoneColour, true);
  }
}

// The re-run path, "/R" on a day already marked: nothing is asked, nothing written.
void ReRunPath() {
  ReRunDateLines();
  DescriptionWindow();
  ReRunNotice();
}

void Phases(const std::vector<std::string>& params) {
  StartUpSteps();
  StartupScreen({State.DosName, State.DosMajor, State.DosMinor});
  ReadCommandLine(params);
  DiskLineOrClockStamp(HasSwitch("/D"));
  LocateConfigFile();
  OpenConfigFile();
  // The stamp is read only under the lock, so a start that had to wait sees
  // the day the other one marked; Escape during that wait ends as Abort does.
  if (!TakeRunLock()) AbortOutcome();
  ReadDatestamp();
  if (!TasksDue() && !HasSwitch("/R")) {
    LearnBackground(false);
    StartDateLines();
    DateLines();
    AlreadyRunBanner();
  }
  ThePlatform().RunGoesOn();
  LearnBackground(true);
  RecordStart(TasksDue());
  HeaderScan();
  StartDateLines();
  if (TasksDue())
    DuePath();
  else
    ReRunPath();
  // The stamp is written, or the run has decided not to write it; a stamp
  // for the tasks keeps the lock until the first has started.
  if (!State.StampUndoPending) ReleaseRunLock();
  RunMessage();
  RunTasks();
}

}  // namespace

int RunTarnWick(const std::vector<std::string>& params) {
  SetUpScreen();
  ResetToolkit();
  ResetRunState();
  StopwatchStartUp();
  SetTaskStartHook(&FirstTaskStarted);
  int code = 0;
  try {
    Phases(params);
  } catch (const ProgramEnd& end) {  // an end in process
    code = end.code;
  } catch (const std::exception& e) {
    code = InternalFailure(e.what());
  } catch (...) {
    code = InternalFailure("");
  }
  FinishRun(code);
  return code;
}

void FinishRun(int code) {
  // Every end: the lock given up, the user's colours, the cursor visible,
  // and the last screen left as it is.
  // Only the summary marks a day on which no task started.
  if (code != 0) PutBackUnstartedStamp();
  RecordEnd(code);
  FirstTaskStarted();  // a run that ended with no task to start
  ReleaseRunLock();
  State.ExitCode = code;
  LeaveScreen();
}

int InternalFailure(const std::string& what) {
  try {
    FatalError("internal error: " + (what.empty() ? std::string("an unknown exception") : what));
  } catch (const ProgramEnd& end) {  // an end in process
    return end.code;
  }
}
