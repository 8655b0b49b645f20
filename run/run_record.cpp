#include "run/run_record.h"

#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include <array>
#include <charconv>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/text/cp437.h"
#include "platform/platform.h"
#include "run/config_path.h"
#include "run/date_text.h"
#include "run/record_text.h"
#include "run/run_state.h"
#include "stopwatch/stopwatch.h"

namespace {

constexpr size_t kMostFields = 6;

// The fields go to the platform as they stand: the line is put together
// once, in the platform's own buffer.
void Line(std::string_view path, std::initializer_list<std::string_view> fields) {
  std::array<std::string_view, kMostFields> all;
  size_t n = 0;
  all[n++] = path;
  for (std::string_view f : fields)
    if (n < all.size()) all[n++] = f;
  ThePlatform().Record(std::span<const std::string_view>(all.data(), n));
}

// The configuration file's full path, escaped once for every line of the
// run (the current directory does not change during one); "-" before one
// is named or found.
const std::string& PathField() {
  static const std::string kNone = "-";
  if (State.ConfigPath.empty()) return kNone;
  if (State.RecordPathFor != State.ConfigPath) {
    State.RecordPathFor = State.ConfigPath;
    State.RecordPath = RecordEscaped(ConfigFullPath());
  }
  return State.RecordPath;
}

void Line(std::initializer_list<std::string_view> fields) { Line(PathField(), fields); }

std::string Trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// The whole run's time so far: clock 1, or what it measured when the
// summary stopped it.
std::string RunElapsed() {
  const ClockRecord& c = ClockAt(kRunClock);
  return FormatDuration(c.Running ? ElapsedSoFar(kRunClock) : c.Total);
}

// "signal TERM", or the number where the signal has no name.
std::string SignalText(int sig) {
  const char* name = sigabbrev_np(sig);
  return "signal " + (name ? std::string(name) : std::to_string(sig));
}

}  // namespace

std::string TaskEndText(const TaskResult& result) {
  if (result.NotStarted()) return "not started (" + RecordEscaped(strerror(result.startError)) + ")";
  const int waitStatus = result.waitStatus;
  if (waitStatus == -1) return "not started";
  if (WIFEXITED(waitStatus)) return "exit " + std::to_string(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) return SignalText(WTERMSIG(waitStatus));
  return "status " + std::to_string(waitStatus);
}

void RecordStart(bool due) {
  State.RecordStarted = true;
  Line({"start", due ? "due" : "re-run"});
  // The whole reason: the screen's line may hold a short form of it.
  if (!State.Lock.missing.empty()) Line({"lock", "none " + RecordEscaped(State.Lock.missing)});
  if (!due) Line({"stamp", "kept"});
}

void RecordMenu() {
  const char* const kOutcomes[] = {"Execute", "Batch Run", "Quit & Update", "Abort"};
  bool escaped = State.MenuEscaped != 0;
  int choice = State.MenuChoice >= 1 && State.MenuChoice <= 4 ? State.MenuChoice : 4;
  if (escaped && State.MenuInputEnded)
    Line({"menu", "Escape", "input ended"});
  else
    Line({"menu", escaped ? "Escape" : kOutcomes[choice - 1]});
  if (escaped || choice == 2 || choice == 4) Line({"stamp", "kept"});
}

void RecordStampSet(uint32_t packed) { Line({"stamp", "set " + StampDateTimeText(packed)}); }

void RecordStampFailed(const std::string& reason) { Line({"stamp", "failed " + RecordEscaped(reason)}); }

void RecordStampRestored() { Line({"stamp", "restored"}); }

// The line is escaped before the task starts, so that little is left to do
// when it ends; its time is taken on a clock no clock change moves.
void RecordTaskStarted() {
  if (!ThePlatform().Recording()) return;
  State.TaskRunning = true;
  State.TaskLineField.clear();  // its room stays from one task to the next
  AppendRecordEscaped(State.ConfigLine, &State.TaskLineField);
  State.TaskStartNs = ThePlatform().MonotonicNs();
}

void RecordTaskEnded(const TaskResult& result) {
  if (!ThePlatform().Recording()) return;
  std::string elapsed = FormatDuration(DurationOfNs(ThePlatform().MonotonicNs() - State.TaskStartNs));
  State.TaskRunning = false;
  State.TasksRecorded++;
  if (result.waitStatus != 0 || result.NotStarted()) State.TasksFailed++;
  char task[24] = "task ";
  char* end = std::to_chars(task + 5, task + sizeof task, State.TaskNumber).ptr;
  Line({std::string_view(task, static_cast<size_t>(end - task)), TaskEndText(result), elapsed,
        State.TaskLineField});
}

void RecordErrorExit(int code, const std::string& line1, const std::string& line2) {
  State.ErrorReport[0] = Trimmed(Cp437ToUtf8(line1));
  State.ErrorReport[1] = Trimmed(Cp437ToUtf8(line2));
  std::string path = code == 1 || State.ConfigPath.empty() ? "-" : RecordEscaped(ConfigFullPath());
  std::string exit = "exit " + std::to_string(code);
  if (State.ErrorReport[1].empty())
    Line(path, {"error", exit, RecordEscaped(State.ErrorReport[0])});
  else
    Line(path, {"error", exit, RecordEscaped(State.ErrorReport[0]), RecordEscaped(State.ErrorReport[1])});
}

namespace {

void EndLine(const std::string& how) {
  State.RecordStarted = false;  // one end line, however the end is reached
  if (State.TasksSkipped) Line({"skipped", std::to_string(State.NotRunCount)});
  Line({"end", how, "tasks " + std::to_string(State.TasksRecorded), "failed " + std::to_string(State.TasksFailed),
        RunElapsed()});
}

}  // namespace

void RecordEnd(int code) {
  if (State.RecordStarted) EndLine("exit " + std::to_string(code));
}

void RecordSignalEnd(int sig, int taskStatus) {
  if (!State.RecordStarted) return;
  // The task the signal waited for has ended: its own line first.
  if (State.TaskRunning) RecordTaskEnded(TaskResult{taskStatus, 0});
  // SIGINT from outside ends the program with exit code 255, as designed.
  if (sig == SIGINT) {
    EndLine("exit 255");
    return;
  }
  EndLine(SignalText(sig));
}
