// The task runner: the rest of the configuration file, line by line, each
// task line handed whole to the command processor.
#include "platform/text/upper_case.h"
#include "run/task_runner.h"

#include <string.h>

#include <string>

#include "platform/display/console.h"
#include "platform/text/cp437.h"
#include "platform/host/dos_env.h"
#include "platform/host/dos_paths.h"
#include "platform/platform.h"
#include "platform/display/toolkit.h"
#include "run/config_file.h"
#include "run/config_reader.h"
#include "run/error_exit.h"
#include "run/run_record.h"
#include "run/run_state.h"
#include "run/summary_notes.h"
#include "screens/colours.h"

namespace {

struct ProcessorSearch {
  std::string nameExt;  // the name and extension looked for
  bool found = false;
  std::string reason;  // why a file that is there cannot be run; "" when missing
};

void KnowProcessor() {
  if (State.ProcessorKnown) return;
  const std::string cwd = ThePlatform().CurrentDir();
  State.ProcessorPath = CommandProcessorPath(ThePlatform().GetEnv("COMSPEC"), ThePlatform().GetEnv("PATH"));
  PathParts parts = SplitPath(ExpandFileSpec(State.ProcessorPath, cwd));
  State.ProcessorNameExt = parts.name + parts.ext;
  if (State.ProcessorNameExt.empty()) {
    // A path that ends in "/" (`/bin/sh/`) names no file: the name is shown
    // as it was given, its "/" kept, and no file of that name is found.
    std::string given = State.ProcessorPath;
    while (given.size() > 1 && given.back() == '/') given.pop_back();
    const PathParts named = SplitPath(given);
    State.ProcessorNameExt = named.name + named.ext + "/";
  }
  // A bare name that PATH does not hold is never looked for: the current
  // directory would pass the check and the bare name would run what it holds.
  const bool resolved = State.ProcessorPath.find('/') != std::string::npos;
  State.ProcessorHere = resolved ? SearchCandidate(cwd, State.ProcessorNameExt) : "";
  State.ProcessorOwnDir = resolved ? SearchCandidate(parts.dir, State.ProcessorNameExt) : "";
  State.ProcessorKnown = true;
}

// The command processor's file: found bare in the current directory or in
// its own directory. Only what exec can run counts: a regular file the user
// may execute, never a folder, a FIFO or a file without the right to run it.
// Either answer will do, so its own directory, where it nearly always is, is
// asked first: one look-up a line.
ProcessorSearch FindCommandProcessor() {
  KnowProcessor();
  ProcessorSearch search;
  search.nameExt = State.ProcessorNameExt;
  if (search.nameExt.empty()) return search;
  const std::string own = WhyNotRunnable(State.ProcessorOwnDir);
  search.found = own.empty() || WhyNotRunnable(State.ProcessorHere).empty();
  // A file that is there but cannot be run is said so under the report.
  if (!search.found && IsFoundFile(State.ProcessorOwnDir)) search.reason = own;
  return search;
}

[[noreturn]] void TooManyTasks() {
  ShowCursor();
  ErrorExit(4, " Too many tasks!  Limit is " + std::to_string(kMaxTasks) + ".  Try splitting",
            "  up your tasks into several configuration files.");
}

// reason: why the processor could not be run, a third line when known.
[[noreturn]] void NoCommandProcessor(const std::string& nameExt, const std::string& reason) {
  ShowCursor();
  ErrorExit(5, " Command processor (" + Cp437FromOutside(UpperCase(nameExt)) + ") not found!  Cannot run task.",
            "  Check COMSPEC variable for correct filespec of processor.",
            reason.empty() ? "" : "  " + Cp437FromOutside(reason));
}

void CountOutcome(const TaskResult& result) {
  State.LastTaskOutcome = result.NotStarted()        ? TaskOutcome::NotStarted
                          : result.waitStatus == 0 ? TaskOutcome::Succeeded
                                                   : TaskOutcome::Failed;
  if (State.LastTaskOutcome != TaskOutcome::Succeeded) State.TasksUnsuccessful++;
  if (State.LastTaskOutcome == TaskOutcome::NotStarted) State.TasksNotStarted++;
}

// Once an abort was asked for, task lines are only counted, so the summary
// can tell how many were not run; the count never takes the total past the limit.
void CountNotRun() {
  State.TasksSkipped = true;
  State.NotRunCount++;
  if (State.TaskNumber + State.NotRunCount > kMaxTasks) State.NotRunCount = kMaxTasks - State.TaskNumber;
}

void StartTask() {
  State.TaskNumber++;
  if (State.TaskNumber > kMaxTasks) TooManyTasks();
  const TaskDirectives task = ForTask(&State.NextTask, State.AllPauseFlag, State.AllNoClearFlag);
  if (task.ClearBeforeTask) {
    RunningTaskBox();
  } else {
    ShowCursor();
  }
  RunTask();
  if (task.PauseAfterTask) PausePrompt();
}

}  // namespace

bool CommandProcessorCheck() { return FindCommandProcessor().found; }

void CheckProcessorBeforeStamp() {
  // With no line left the processor is never looked for, as in the run.
  if (ConfigAtEnd() || FindCommandProcessor().found) return;
  // The screen the first line's check would have ended on: cleared in the
  // run message's colour.
  SetTextColour(kMessageColour);
  ClearScreen();
  NoCommandProcessor(State.ProcessorNameExt, FindCommandProcessor().reason);
}

void RunTasks() {
  State.TaskNumber = 0;
  State.NotRunCount = 0;
  State.TasksSkipped = false;
  State.AbortRequested = false;
  State.NextTask = TaskDirectives{};
  ClearScreen();
  // The file's line number, for what the summary says of a line.
  long lineNumber = HeaderFound() ? 4 : 0;

  while (true) {
    // The end test comes first, so with no line left the command processor
    // is never looked for; the check then comes before every read.
    if (ConfigAtEnd()) RunSummary();
    const ProcessorSearch processor = FindCommandProcessor();
    if (!processor.found) NoCommandProcessor(processor.nameExt, processor.reason);
    ReadConfigLine();
    ++lineNumber;
    // The upper-cased copy only classifies: the task reaches the shell as written.
    const LineKind kind = ClassifyLine(UpperCase(State.ConfigLine));

    if (State.AbortRequested) {
      if (kind == LineKind::Task) CountNotRun();
      continue;
    }
    switch (kind) {
      case LineKind::Empty:
      case LineKind::Comment:
        break;
      case LineKind::Pause:
      case LineKind::NoClear:
        TakeDirective(kind, &State.NextTask);
        break;
      case LineKind::Task:
        NoteTaskLine(lineNumber, State.ConfigLine);
        StartTask();
        break;
    }
  }
}

void RunTask() {
  // What the console shows so far must be on the terminal before the task
  // writes to it.
  Flush();
  KnowProcessor();
  RecordTaskStarted();
  const TaskResult result = ThePlatform().RunProgram(State.ProcessorPath, State.ConfigLine);
  RecordTaskEnded(result);
  CountOutcome(result);
  // The terminal's contents and cursor are the task's now.
  MarkScreenForeign();
  RestoreAttribute();
  // The first task could not start: nothing of the day has run, so the run
  // ends as a missing processor ends it, with the system's reason. A later
  // one is recorded, and the run goes on.
  if (result.NotStarted() && State.TaskNumber == 1)
    NoCommandProcessor(State.ProcessorNameExt, strerror(result.startError));
}
