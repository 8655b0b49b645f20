// The datestamp: the day of the last run is the configuration file's own
// modification time. Reading it, testing it, the update, and the run lock
// that keeps two starts from both running the day.
#include "run/datestamp.h"

#include <string>
#include <vector>

#include "platform/display/program_end.h"
#include "platform/host/dos_filetime.h"
#include "platform/key_types.h"
#include "platform/host/lock.h"
#include "platform/platform.h"
#include "run/already_run_banner.h"
#include "run/config_file.h"
#include "run/config_path.h"
#include "run/config_reader.h"
#include "run/lock_wait_lines.h"
#include "run/run_record.h"
#include "run/run_state.h"
#include "run/stamp_update_lines.h"
#include "run/date_text.h"

namespace {

const char kClockOutOfRange[] = "the clock is outside 1980-2107";

// Tried every lock step through the quiet wait (datestamp.h) before the
// start says it waits: a lock let go at once is taken without a word.
bool LockGotQuietly() {
  for (int waited = 0;; waited += kLockStepMs) {
    if (TryRunLock(&State.Lock)) return true;
    if (waited >= kLockQuietWaitMs) return false;
    ThePlatform().Wait(kLockStepMs);
  }
}

// False when Escape ends the wait.
bool WaitForRunLock() {
  LockWaitingLine();
  bool inputEnded = false;
  std::vector<KeyEvent> typed;
  while (!TryRunLock(&State.Lock)) {
    // One key a step at most: at the end of input the wait simply goes on.
    if (inputEnded) {
      ThePlatform().Wait(kLockStepMs);
    } else if (ThePlatform().KeyWithin(kLockStepMs)) {
      KeyEvent key = ThePlatform().ReadKey();
      if (key.key == kKeyEscape) return false;
      if (key.key == kKeyEndOfInput)
        inputEnded = true;
      else
        typed.push_back(key);
    }
  }
  WipeLockWaitingLine();
  // The other keys typed while waiting are this run's: its next prompt
  // reads them.
  for (const KeyEvent& key : typed) ThePlatform().KeepKey(key);
  return true;
}

struct HandedLock {
  RunLock lock;
  unsigned long long dev = 0, ino = 0;
};
HandedLock g_handed;

}  // namespace

void HandOverRunLock(const RunLock& lock, unsigned long long dev, unsigned long long ino) {
  ReleaseRunLock(&g_handed.lock);
  g_handed = HandedLock{lock, dev, ino};
}

bool TakeRunLock() {
  if (g_handed.lock.held && g_handed.dev == State.ConfigDev && g_handed.ino == State.ConfigIno) {
    State.Lock = g_handed.lock;  // held: taken again at once below
    g_handed = HandedLock{};
  } else {
    ReleaseRunLock(&g_handed.lock);
    State.Lock = OpenRunLock(State.ConfigFile);
  }
  if (!LockGotQuietly() && !WaitForRunLock()) return false;
  RecheckConfigIfChanged(State.ConfigFile);
  // No lock at all is never silent: one line on the free row above the date
  // line, and the run goes on.
  if (!State.Lock.missing.empty()) NoRunLockLine(State.Lock.missing);
  return true;
}

void ReleaseRunLock() { ReleaseRunLock(&State.Lock); }

void ReadDatestamp() {
  DosDate date;
  uint32_t packed = ThePlatform().GetFileStamp(State.ConfigFile);
  // A time outside the years a stamp can hold (a board without a real-time
  // clock boots in 1970) reads as 0, and must not mark the day for ever.
  State.StampUnknown = packed == 0;
  UnpackFat(packed, &date, nullptr);
  State.StampDate = date;
  State.StampYearText = TwoDigits(date.Year);
  State.StampMonthText = TwoDigits(date.Month);
  State.StampDayText = TwoDigits(date.Day);
}

bool TasksDue() {
  if (State.StampUnknown) return true;
  const DosDate& t = State.Today;
  const DosDate& s = State.StampDate;
  if (t.Year != s.Year) return t.Year > s.Year;
  if (t.Month != s.Month) return t.Month > s.Month;
  return t.Day > s.Day;
}

void AlreadyRunBanner() {
  ShowAlreadyRunBanner();
  CloseConfigFile();
  EndProgram(0);
}

void UpdateDatestamp(int doneColour, bool untilFirstTask) {
  StampUpdatingLine(ConfigFullPath());
  ThePlatform().Wait(kStampUpdateWaitMs);
  // The date the run started with, the time of day of the update.
  DosTime now = ThePlatform().TimeOfDay();
  now.Hundredths = 0;
  std::string reason = kClockOutOfRange;
  // Today packs to 0 where the clock is outside the years a stamp can hold.
  uint32_t packed = PackFat(State.Today, now);
  if (untilFirstTask) ThePlatform().KeepStampUndo(State.ConfigFile);
  bool set = packed != 0 && ThePlatform().SetFileStamp(State.ConfigFile, packed, &reason);
  ConfigStampWritten(set, packed);
  if (set)
    RecordStampSet(packed);
  else
    RecordStampFailed(reason);
  // Written or not, the run has decided about the stamp. A day marked for
  // tasks still to run is marked for good only once the first has started:
  // until then the lock stays, so a start that waited never reads a mark
  // that a signal then takes back.
  if (set && untilFirstTask) {
    State.StampUndoPending = true;
  } else {
    ThePlatform().DropStampUndo();
    ReleaseRunLock();
  }
  if (set) {
    StampDoneLine(doneColour);
    return;
  }
  // A stamp that could not be set is said so: the next start runs the day again.
  State.StampUpdateFailed = true;
  StampFailedLines(doneColour, reason);
}

void FirstTaskStarted() {
  if (!State.StampUndoPending) return;
  State.StampUndoPending = false;
  ThePlatform().DropStampUndo();
  ReleaseRunLock();
}

void PutBackUnstartedStamp() {
  if (!State.StampUndoPending) return;
  State.StampUndoPending = false;
  if (ThePlatform().UndoStamp()) RecordStampRestored();
  ReleaseRunLock();
}
