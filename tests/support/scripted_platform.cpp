/*
 * Answers the program's platform calls from scripted fields and logs what was asked, so a run
 * needs no real clock, keyboard or shell. Wait moves the clock through Advance, while ReadKey and
 * RunProgram consume queues front first. File stamps still go to the real host functions.
 * ScriptedRun must outlive the run, since it installs a pointer to its own member.
 */
#include "tests/support/scripted_platform.h"

#include <unistd.h>

#include "platform/host/dos_filetime.h"
#include "platform/host/dos_paths.h"
#include "platform/host/stamp_undo.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"

void ScriptedPlatform::SetEnv(const std::string& name, const std::string& value) {
  // Dropping old entries first keeps the name unique, as GetEnv returns the first match.
  UnsetEnv(name);
  env.emplace_back(name, value);
}

void ScriptedPlatform::UnsetEnv(const std::string& name) {
  std::erase_if(env, [&](const auto& kv) { return kv.first == name; });
}

std::string ScriptedPlatform::GetEnv(const std::string& name) {
  for (const auto& [k, v] : env)
    if (k == name) return v;
  return "";
}

std::string ScriptedPlatform::CurrentDir() {
  if (!cwd.empty()) return cwd;
  return WorkingDirectory();
}

uint32_t ScriptedPlatform::GetFileStamp(int fd) { return ReadFileStamp(fd); }

bool ScriptedPlatform::SetFileStamp(int fd, uint32_t packed, std::string* reason) {
  // The file stays untouched on this path, and reason must not be null.
  if (!stampFailure.empty()) {
    *reason = stampFailure;
    return false;
  }
  return WriteFileStamp(fd, packed, reason);
}

void ScriptedPlatform::KeepStampUndo(int fd) { KeepStampForUndo(fd); }

void ScriptedPlatform::DropStampUndo() { DropStampForUndo(); }

bool ScriptedPlatform::UndoStamp() { return PutStampBack(); }

void ScriptedPlatform::Advance(int64_t ms) {
  monotonicNs += ms * 1000000;
  // Hundredths since midnight: 9:05:00.00 gives 3270000. Advance(55) adds 5 here, while
  // monotonicNs gains all 55 ms.
  int64_t hs = (time.Hundredths + 100LL * (time.Second + 60LL * (time.Minute + 60LL * time.Hour))) + ms / 10;
  while (hs >= 24LL * 3600 * 100) {
    hs -= 24LL * 3600 * 100;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (date.Year % 4 == 0 && date.Year % 100 != 0) || date.Year % 400 == 0;
    // Taken before the month changes: 28 February 1990 has dim 28, so the next day becomes 1
    // March.
    int dim = kDays[date.Month - 1] + (date.Month == 2 && leap ? 1 : 0);
    date.DayOfWeek = static_cast<uint16_t>((date.DayOfWeek + 1) % 7);
    if (++date.Day > dim) {
      date.Day = 1;
      if (++date.Month > 12) {
        date.Month = 1;
        date.Year++;
      }
    }
  }
  time.Hundredths = static_cast<uint16_t>(hs % 100);
  time.Second = static_cast<uint16_t>(hs / 100 % 60);
  time.Minute = static_cast<uint16_t>(hs / 6000 % 60);
  time.Hour = static_cast<uint16_t>(hs / 360000);
}

void ScriptedPlatform::Wait(int ms) {
  // The hook still sees the clock and waits as they were before this wait.
  if (onWait) onWait(ms);
  waits.push_back(ms);
  waitedMs += ms;
  Advance(ms);
}

KeyEvent ScriptedPlatform::ReadKey() {
  keyReads++;
  // Runs before the queues are checked, so the hook can still supply this key.
  if (onReadKey) onReadKey();
  if (!kept.empty()) {
    KeyEvent k = kept.front();
    kept.pop_front();
    return k;
  }
  if (keys.empty()) return KeyEvent{kKeyEndOfInput, 0, 0};
  KeyEvent k = keys.front();
  keys.pop_front();
  return k;
}

TaskResult ScriptedPlatform::RunProgram(const std::string& path, const std::string& line) {
  shellCalls.push_back({path, line});
  int startError = 0;
  if (!startErrors.empty()) {
    startError = startErrors.front();
    startErrors.pop_front();
  }
  // 127 << 8 is the wait status for exit code 127.
  if (startError != 0) return TaskResult{127 << 8, startError};
  TaskHasStarted();
  // The reference points into shellCalls and dies if the vector reallocates.
  if (onRun) onRun(shellCalls.back());
  if (taskStatuses.empty()) return TaskResult{};
  int status = taskStatuses.front();
  taskStatuses.pop_front();
  return TaskResult{status, 0};
}

void ResetRunState();  // run/run_state.h

ScriptedRun::ScriptedRun() {
  SetPlatform(&platform);
  ResetScreen(25);
  ResetToolkit();
  ResetRunState();
}

ScriptedRun::~ScriptedRun() {
  ResetToolkit();
  // Uninstalled before the platform member is destroyed, leaving no dangling pointer.
  SetPlatform(nullptr);
}
