#include "run/listing.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/display/program_end.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "platform/host/dos_env.h"
#include "platform/host/files.h"
#include "platform/platform.h"
#include "platform/text/cp437.h"
#include "platform/text/upper_case.h"
#include "run/command_line.h"
#include "run/config_file.h"
#include "run/config_path.h"
#include "run/config_reader.h"
#include "run/date_text.h"
#include "run/datestamp.h"
#include "run/directives.h"
#include "run/last_run.h"
#include "run/listing_lines.h"
#include "run/record_text.h"
#include "run/error_exit.h"
#include "run/run_state.h"
#include "run/task_runner.h"
#include "stopwatch/stopwatch.h"

namespace {

// Output is handed on in pieces of about this size, so the look's memory is
// the same for a file of ten lines and one of sixty megabytes.
constexpr size_t kOutputPiece = 32 * 1024;
// A task line is read this much at a time: a long one is listed part by
// part, never held whole (nor copied whole, upper-cased or escaped).
constexpr size_t kLineWindow = 4096;

struct Writer {
  const ListOutput* output = nullptr;
  std::string pending;

  void Put(std::string_view text) {
    Room();
    pending.append(text);
    Full();
  }
  // Room for a piece and the most one escaped part can add, made once: a
  // piece that grew past its room would be copied into one twice its size.
  void Room() {
    if (pending.capacity() < kOutputPiece) pending.reserve(kOutputPiece + 4 * kLineWindow + 1024);
  }
  void PutEscaped(std::string_view text) {
    Room();
    AppendRecordEscaped(text, &pending);
    Full();
  }
  void Full() {
    if (pending.size() >= kOutputPiece) Flush();
  }
  void Flush() {
    if (!pending.empty() && output->out) output->out(pending);
    pending.clear();
  }
};

Writer g_writer;

void Put(std::string_view text) { g_writer.Put(text); }

// A line of the program's own text, broken to fit 80 columns.
void Field(const char* label, const std::string& value) { Put(ListingField(label, value)); }

// A line whose text is the user's own from own on (the path, the
// description): never broken there.
void Field(const char* label, const std::string& value, size_t own) {
  Put(ListingField(label, value, {TextSpan{own, value.size()}}));
}

// The header as HeaderScan found it.
HeaderItems RunHeader() {
  return HeaderItems{State.DescriptionFound, State.AskFlag, State.AllPauseFlag, State.AllNoClearFlag};
}

// Lines 1 to 4 as written; the reader is put back at the file's start.
std::vector<std::string> FirstLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 4 && !ConfigAtEnd(); ++i) {
    ReadConfigLine();
    lines.push_back(State.ConfigLine);
  }
  std::string reason;
  if (!RewindFile(State.ConfigFile, &reason)) FatalError(reason);
  RestartConfigReader();
  return lines;
}

void Directives() {
  const std::string text = HeaderDirectivesText(RunHeader());
  Field("Directives:", text.empty() ? "none" : text);
}

void LastRunField(const char* label, const std::string& text, const std::vector<TextSpan>& own) {
  Put(ListingField(label, text, own));
}

// What stands before the task lines: the file, its stamp, the day, the
// header, the shell and the last run.
void Head(uint32_t stamp, bool due, const std::vector<int>& headerTasks) {
  Field("File:", RecordEscaped(ConfigFullPath()), 0);
  Field("Datestamp:", stamp == 0 ? "none (the file's time is outside 1980-2107)" : StampDateTimeText(stamp));
  Field("Today:", IsoDateText(State.Today) + (due ? ": the tasks are due; a start runs them and marks the day"
                                                  : ": already run today; only a start with /R runs them"));
  Field("Header:", HeaderFound() ? "lines 1-4" : "none, the tasks start at line 1");
  if (State.DescriptionFound && !State.Description.empty())
    Field("Description:", Cp437ToUtf8(State.Description), 0);
  else
    Field("Description:", "none");
  Directives();
  for (int line : headerTasks) Field("Warning:", HeaderLineWarning(line));
  std::string shell = CommandProcessorPath(ThePlatform().GetEnv("COMSPEC"), ThePlatform().GetEnv("PATH"));
  Field("Shell:", RecordEscaped(shell) + (CommandProcessorCheck() ? "" : " not found: a run ends with exit code 5"), 0);
  LookAtLastRun(RecordEscaped(ConfigFullPath()), LastRunField);
}

void RowHead(long line, int task, bool pause, bool noClear) {
  const char* directives = noClear && pause ? "no-clear,pause" : noClear ? "no-clear" : pause ? "pause" : "-";
  char head[64];
  std::snprintf(head, sizeof head, "%6ld %5d  %-15s", line, task, directives);
  Put(head);
}

// Where a UTF-8 sequence cut off by the end of a part starts (the part's
// size when none is): those bytes are escaped with the next part, so that
// the escaping is that of the whole line.
size_t WholeSequencesEnd(std::string_view part) {
  for (size_t back = 1; back <= 3 && back <= part.size(); ++back) {
    auto b = static_cast<unsigned char>(part[part.size() - back]);
    if (b < 0xC0) continue;  // a continuation byte, or a byte of its own
    size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    return length > back && b < 0xF8 ? part.size() - back : part.size();
  }
  return part.size();
}

// The task line's text, part by part, from the reader's window; the first
// part is in State.ConfigLine already. True when it looks like a directive.
bool RowText(bool whole) {
  DirectiveLook look;
  std::string held;  // the start of a sequence the last part cut off
  for (;;) {
    std::string_view part = State.ConfigLine;
    look.See(part);
    size_t cut = whole ? part.size() : WholeSequencesEnd(part);
    if (held.empty()) {
      g_writer.PutEscaped(part.substr(0, cut));
    } else {
      held.append(part.substr(0, cut));
      g_writer.PutEscaped(held);
    }
    if (whole) break;
    held.assign(part.substr(cut));
    whole = ReadConfigLinePart(kLineWindow);
  }
  Put("\n");
  return look.Looks();
}

// The rest of a line that is not listed.
void SkipRest(bool whole) {
  while (!whole) whole = ReadConfigLinePart(kLineWindow);
}

// The task lines as the runner meets them: the same reader, the same
// classing, *PAUSE* and *NOCLEAR* holding until the next task.
void Tasks() {
  Put("  Line  Task  Directives     Task line\n");
  long line = HeaderFound() ? 4 : 0;
  int task = 0;
  TaskDirectives next;
  while (!ConfigAtEnd()) {
    // A line longer than the window is a task line or a comment by its
    // first part: no directive is that long.
    bool whole = ReadConfigLinePart(kLineWindow);
    ++line;
    LineKind kind = ClassifyLine(UpperCase(State.ConfigLine));
    if (kind != LineKind::Task) {
      TakeDirective(kind, &next);
      SkipRest(whole);
      continue;
    }
    if (++task > kMaxTasks) {
      char limit[96];
      std::snprintf(limit, sizeof limit, "%6ld %5d  a run ends here with exit code 4: at most %d tasks\n", line, task,
                    kMaxTasks);
      Put(limit);
      return;
    }
    const TaskDirectives directives = ForTask(&next, State.AllPauseFlag, State.AllNoClearFlag);
    RowHead(line, task, directives.PauseAfterTask, !directives.ClearBeforeTask);
    if (RowText(whole)) Field("Warning:", LookalikeDirectiveWarning(line));
  }
  if (task == 0) Put("  no task lines\n");
}

void List() {
  uint32_t stamp = ThePlatform().GetFileStamp(State.ConfigFile);
  ReadDatestamp();
  bool due = TasksDue();
  std::vector<int> headerTasks = HeaderLinesThatNeverRun(FirstLines());
  HeaderScan();
  Head(stamp, due, headerTasks);
  Put("\n");
  Tasks();
  CloseConfigFile();
}

std::string Trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// A report's lines (code page 437, as a run shows them) on standard error.
void Refuse(const ListOutput& output, const std::string& line1, const std::string& line2) {
  std::string err;
  for (const std::string* line : {&line1, &line2}) {
    std::string text = Trimmed(Cp437ToUtf8(*line));
    if (!text.empty()) err += "tarnwick: " + text + "\n";
  }
  if (output.err) output.err(err);
}

// A file spec as a run would take it first on its command line.
bool NamesAFile(const std::string& param) {
  CommandLine cl = ParseCommandLine({param});
  return cl.result == CommandLineResult::Accepted && cl.userConfigGiven;
}

int ListChecked(const std::vector<std::string>& params, const ListOutput& output) {
  if (params.size() > 1 || (params.size() == 1 && !NamesAFile(params[0]))) {
    if (output.err) output.err("tarnwick: usage: tarnwick --list [FILE]\n");
    return 1;
  }
  if (!params.empty()) {
    State.UserConfigGiven = true;
    State.ConfigPath = params[0];
  }
  ConfigRefusal refusal = FindConfigFile();
  if (refusal.code == 0) refusal = OpenTrustedConfigFile();
  if (refusal.code != 0) {
    Refuse(output, refusal.line1, refusal.line2);
    return refusal.code;
  }
  g_writer = Writer{&output, {}};
  try {
    CheckConfigFile();
    List();
  } catch (const ProgramEnd& end) {
    // A file that fails the line check, or a read that fails part-way: the
    // fatal report, after what was listed up to there.
    g_writer.Flush();
    Refuse(output, State.ErrorReport[0], State.ErrorReport[1]);
    return end.code;
  }
  g_writer.Flush();
  return 0;
}

}  // namespace

int ListTasks(const std::vector<std::string>& params, const ListOutput& output) {
  // The fatal report of a file that fails its check is made as a run makes it.
  ResetScreen(25);
  ResetToolkit();
  ResetRunState();
  StopwatchStartUp();
  State.Today = ThePlatform().Today();
  int code = ListChecked(params, output);
  g_writer = Writer{};
  ResetRunState();
  return code;
}
