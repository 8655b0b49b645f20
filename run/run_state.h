// The run state: everything the phases of a run hand over to each other.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/lock.h"
#include "platform/platform.h"
#include "run/directives.h"

// The stopwatch clock that times the whole run, from the start-up steps to
// the summary.
constexpr uint8_t kRunClock = 1;

// How a task ended, as the run counts it: exit 0, any other end, or never
// started (the command processor could not be run for it).
enum class TaskOutcome : uint8_t { Succeeded, Failed, NotStarted };

struct TodayTexts {
  std::string DayName, YearText, MonthText, DayText;
};

struct RunState {
  // Start-up steps.
  DosDate Today;
  TodayTexts TodayText;
  std::string DosName;  // the system's name, shown where DOS stood
  int DosMajor = 0;
  int DosMinor = 0;

  // Command line.
  std::string ArgSlots[4];
  int ParamCount = 0;
  bool UserConfigGiven = false;
  bool QuietLook = false;  // the look of --when-due: the search shows nothing

  // Configuration file.
  std::string ConfigPath;   // as typed, or as found (spelt as on disk)
  std::string ConfigDir, ConfigName, ConfigExt;
  int ConfigFile = -1;      // the open descriptor
  unsigned long long ConfigDev = 0, ConfigIno = 0;  // the file that was trusted
  std::string ConfigLine;
  std::string Description;   // code page 437
  bool DescriptionFound = false;
  bool AskFlag = false;
  bool AllPauseFlag = false;
  bool AllNoClearFlag = false;
  RunLock Lock;  // on the open file itself, taken before the stamp is read

  // Datestamp.
  DosDate StampDate;
  bool StampUnknown = false;  // read as 0: the day is due whatever today is
  std::string StampYearText, StampMonthText, StampDayText;
  bool StampUpdateFailed = false;
  bool StampUndoPending = false;  // set for tasks, none started yet: a signal puts it back

  // Ask menu.
  int MenuChoice = 0;
  int MenuEscaped = 0;
  bool MenuInputEnded = false;  // left as with Escape because the input ended

  // Task runner.
  int TaskNumber = 0;
  int NotRunCount = 0;
  bool TasksSkipped = false;
  bool AbortRequested = false;
  TaskDirectives NextTask;  // what the lines since the last task ask of the next
  TaskOutcome LastTaskOutcome = TaskOutcome::Succeeded;
  int TasksUnsuccessful = 0;  // tasks that failed or did not start
  int TasksNotStarted = 0;
  // The command processor as COMSPEC names it, its name and the two places
  // it is looked for before each line: made once, since neither the
  // environment nor the current directory changes during a run.
  bool ProcessorKnown = false;
  std::string ProcessorPath, ProcessorNameExt, ProcessorHere, ProcessorOwnDir;

  // What the summary says under it: the tasks that failed or never started,
  // lines 1 to 4 that would be task lines (one bit each, said when the file
  // has a header), and the first task lines run that look like directives,
  // with how many there were.
  unsigned HeaderTaskLines = 0;
  std::vector<long> DirectiveLikeLines;
  long DirectiveLikeCount = 0;

  int ExitCode = 0;

  // The record of the run.
  bool RecordStarted = false;  // past the already-run decision
  int TasksRecorded = 0;
  bool TaskRunning = false;  // started and not yet recorded as ended
  int64_t TaskStartNs = 0;   // on the monotonic clock
  std::string TaskLineField;  // the running task's line, escaped before it starts
  int TasksFailed = 0;
  std::string RecordPath, RecordPathFor;  // the path field, and the ConfigPath it is of
  std::string ErrorReport[2];  // the last error exit's message lines, UTF-8
};

extern RunState State;
// A fresh state for a new run (closes a file left open by an earlier one).
void ResetRunState();
