// The task runner: the rest of the configuration file, line by line, each
// task line handed whole to the command processor.
#include "platform/text/upper_case.h"
#include "run/task_runner.h"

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
};

void KnowProcessor() {
  if (State.ProcessorKnown) return;
  const std::string cwd = ThePlatform().CurrentDir();
  State.ProcessorPath = CommandProcessorPath(ThePlatform().GetEnv("COMSPEC"), ThePlatform().GetEnv("PATH"));
  const PathParts parts = SplitPath(ExpandFileSpec(State.ProcessorPath, cwd));
  State.ProcessorNameExt = parts.name + parts.ext;
  // A bare name that PATH does not hold is never looked for: the current
  // directory would pass the check and the bare name would run what it holds.
  const bool resolved = State.ProcessorPath.find('/') != std::string::npos;
  State.ProcessorHere = resolved ? SearchCandidate(cwd, State.ProcessorNameExt) : "";
  State.ProcessorOwnDir = resolved ? SearchCandidate(parts.dir, State.ProcessorNameExt) : "";
  State.ProcessorKnown = true;
}

// The command processor's file: found bare in the current directory or in
// its own directory. Only a file counts, never a directory. Either answer
// will do, so its own directory, where it nearly always is, is asked first:
// one look-up a line.
ProcessorSearch FindCommandProcessor() {
  KnowProcessor();
  ProcessorSearch search;
  search.nameExt = State.ProcessorNameExt;
  search.found = !search.nameExt.empty() && (IsFoundFile(State.ProcessorOwnDir) || IsFoundFile(State.ProcessorHere));
  return search;
}

[[noreturn]] void TooManyTasks() {
  ShowCursor();
  ErrorExit(4, " Too many tasks!  Limit is " + std::to_string(kMaxTasks) + ".  Try splitting",
            "  up your tasks into several configuration files.");
}

[[noreturn]] void NoCommandProcessor(const std::string& nameExt) {
  ShowCursor();
  ErrorExit(5, " Command processor (" + Cp437FromOutside(UpperCase(nameExt)) + ") not found!  Cannot run task.",
            "  Check COMSPEC variable for correct filespec of processor.");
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
  NoCommandProcessor(State.ProcessorNameExt);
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
    if (!processor.found) NoCommandProcessor(processor.nameExt);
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
  const int status = ThePlatform().RunProgram(State.ProcessorPath, State.ConfigLine);
  RecordTaskEnded(status);
  if (TaskFailed(status)) CountFailedTask();
  // The terminal's contents and cursor are the task's now.
  MarkScreenForeign();
  RestoreAttribute();
}
