#include "run/listing.h"

#include <cstdio>

#include "platform/display/cp437.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "platform/host/dos.h"
#include "platform/platform.h"
#include "run/command_line.h"
#include "run/config_file.h"
#include "run/config_io.h"
#include "run/datestamp.h"
#include "run/record_text.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "run/task_runner.h"
#include "stopwatch/stopwatch.h"

#ifndef TARNWICK_VERSION
#define TARNWICK_VERSION "3.14"
#endif

namespace {

constexpr int kTaskLimit = 999;

std::string Field(const char* label, const std::string& value) {
  char head[16];
  std::snprintf(head, sizeof head, "%-13s", label);
  return head + value + "\n";
}

std::string DateTimeText(uint32_t packed) {
  DosDate d;
  DosTime t;
  UnpackFat(packed, &d, &t);
  return std::to_string(d.Year) + "-" + TwoDigits(d.Month) + "-" + TwoDigits(d.Day) + " " + TwoDigits(t.Hour) +
         ":" + TwoDigits(t.Minute) + ":" + TwoDigits(t.Second);
}

std::string TodayText() {
  const DosDate& d = State.Today;
  return std::to_string(d.Year) + "-" + TwoDigits(d.Month) + "-" + TwoDigits(d.Day);
}

bool HeaderFound() {
  return State.DescriptionFound || State.AskFlag || State.AllPauseFlag || State.AllNoClearFlag;
}

std::string Directives() {
  std::string text;
  if (State.AskFlag) text += " *ASK*";
  if (State.AllPauseFlag) text += " *ALLPAUSE*";
  if (State.AllNoClearFlag) text += " *ALLNOCLEAR*";
  return text.empty() ? "none" : text.substr(1);
}

// What stands before the task lines: the file, its stamp, the day, the header.
std::string Head(uint32_t stamp, bool due) {
  std::string head = Field("File:", RecordEscaped(ConfigFullPath()));
  head += Field("Datestamp:", stamp == 0 ? "none (the file's time is outside 1980-2107)" : DateTimeText(stamp));
  head += Field("Today:", TodayText() + (due ? ": the tasks are due; the next start runs them and marks the day"
                                             : ": already run today; the next start runs nothing (/R runs them)"));
  head += Field("Header:", HeaderFound() ? "lines 1-4" : "none, the tasks start at line 1");
  head += Field("Description:", State.DescriptionFound && !State.Description.empty()
                                    ? Cp437ToUtf8(State.Description)
                                    : "none");
  head += Field("Directives:", Directives());
  std::string shell = CommandProcessorPath(P().GetEnv("COMSPEC"), P().GetEnv("PATH"));
  head += Field("Shell:", RecordEscaped(shell) + (CommandProcessorCheck() ? "" : " not found: a run ends with exit code 5"));
  return head;
}

std::string TaskRow(long line, int task, bool pause, bool noClear, const std::string& text) {
  std::string directives = noClear && pause ? "no-clear,pause" : noClear ? "no-clear" : pause ? "pause" : "-";
  char head[64];
  std::snprintf(head, sizeof head, "%6ld %5d  %-15s", line, task, directives.c_str());
  return head + text + "\n";
}

// The task lines as the runner meets them: the same reader, the same
// classing, *PAUSE* and *NOCLEAR* holding until the next task.
std::string Tasks() {
  std::string rows = "  Line  Task  Directives     Task line\n";
  long line = HeaderFound() ? 4 : 0;
  int task = 0;
  bool pause = false, noClear = false;
  while (!ConfigAtEnd()) {
    ReadConfigLine();
    ++line;
    LineKind kind = ClassifyLine(UpperCase(State.ConfigLine));
    if (kind == LineKind::Pause) pause = true;
    if (kind == LineKind::NoClear) noClear = true;
    if (kind != LineKind::Task) continue;
    if (++task > kTaskLimit) {
      char limit[96];
      std::snprintf(limit, sizeof limit, "%6ld %5d  a run ends here with exit code 4: at most 999 tasks\n", line, task);
      return rows + limit;
    }
    rows += TaskRow(line, task, pause || State.AllPauseFlag, noClear || State.AllNoClearFlag,
                    RecordEscaped(State.ConfigLine));
    pause = noClear = false;
  }
  return task == 0 ? rows + "  no task lines\n" : rows;
}

std::string ListingText() {
  uint32_t stamp = P().GetFileStamp(State.ConfigFile);
  ReadDatestamp();
  bool due = TasksDue();
  HeaderScan();
  std::string text = Head(stamp, due) + "\n" + Tasks();
  CloseConfigFile();
  return text;
}

// A file spec as a run would take it first on its command line.
bool NamesAFile(const std::string& param) {
  CommandLine cl = ParseCommandLine({param});
  return cl.result == CommandLineResult::Accepted && cl.userConfigGiven;
}

}  // namespace

bool IsVersionRequest(const std::vector<std::string>& params) {
  return params.size() == 1 && UpperCase(params[0]) == "--VERSION";
}

std::string VersionLine() { return std::string("tarnwick ") + TARNWICK_VERSION + "\n"; }

bool IsListRequest(const std::vector<std::string>& params) {
  return !params.empty() && UpperCase(params[0]) == "--LIST";
}

Listing ListTasks(const std::vector<std::string>& params) {
  ResetScreen(25);
  ResetToolkit();
  ResetRunState();
  StopwatchStartUp();
  State.Today = P().Today();
  Listing listing;
  if (params.size() > 1 || (params.size() == 1 && !NamesAFile(params[0]))) {
    listing.code = 1;
    listing.err = "tarnwick: usage: tarnwick --list [FILE]\n";
    return listing;
  }
  if (!params.empty()) {
    State.UserConfigGiven = true;
    State.ConfigPath = params[0];
  }
  try {
    LocateConfigFile();
    OpenConfigFile();
    listing.out = ListingText();
  } catch (const ProgramEnd& end) {
    listing.code = end.code;
    for (const std::string& line : State.ErrorReport)
      if (!line.empty()) listing.err += "tarnwick: " + line + "\n";
    listing.out.clear();
  }
  ResetRunState();
  return listing;
}
