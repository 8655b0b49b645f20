// The datestamp: the day of the last run is the configuration file's own
// modification time. Reading it, testing it, the date line, the banners, the
// update, and the run lock that keeps two starts from both running the day.
#include "run/datestamp.h"

#include <string>

#include "platform/display/console.h"
#include "platform/display/cp437.h"
#include "platform/host/dos.h"
#include "platform/terminal/keys.h"
#include "platform/host/lock.h"
#include "platform/platform.h"
#include "platform/display/toolkit.h"
#include "run/ask_menu_outcomes.h"
#include "run/config_file.h"
#include "run/config_io.h"
#include "run/run_record.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "screens/presentation.h"

namespace {

const char kWaitingMessage[] = "Waiting for another TarnWick run to finish ...";
const char kClockOutOfRange[] = "the clock is outside 1980-2107";

// Tried every 100 ms for half a second before the start says it waits.
bool LockGotQuietly() {
  for (int waited = 0;; waited += kLockStepMs) {
    if (TryRunLock(&State.Lock)) return true;
    if (waited >= kLockQuietWaitMs) return false;
    P().Wait(kLockStepMs);
  }
}

void WaitForRunLock() {
  SetTextColour(11);
  LineBreak();
  WriteText(kWaitingMessage);
  Flush();
  bool inputEnded = false;
  while (true) {
    // One key a step at most: at the end of input the wait simply goes on.
    if (!inputEnded && P().KeyWaiting()) {
      int key = P().ReadKey().key;
      if (key == kKeyEscape) AbortOutcome();
      if (key == kKeyEndOfInput) inputEnded = true;
    }
    if (TryRunLock(&State.Lock)) break;
    P().Wait(kLockStepMs);
  }
  WipeLine(static_cast<int>(sizeof kWaitingMessage - 1));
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

void TakeRunLock() {
  if (g_handed.lock.held && g_handed.dev == State.ConfigDev && g_handed.ino == State.ConfigIno) {
    State.Lock = g_handed.lock;  // held: taken again at once below
    g_handed = HandedLock{};
  } else {
    ReleaseRunLock(&g_handed.lock);
    State.Lock = OpenRunLock(State.ConfigFile);
  }
  if (!LockGotQuietly()) WaitForRunLock();
  // No lock at all is never silent: one line on the free row above the date
  // line, and the run goes on.
  if (!State.Lock.missing.empty()) {
    SetTextColour(15);
    WriteText("  No run lock: " + Cp437FromOutside(State.Lock.missing));
    Flush();
  }
}

void ReleaseRunLock() { ReleaseRunLock(&State.Lock); }

void ReadDatestamp() {
  DosDate date;
  uint32_t packed = P().GetFileStamp(State.ConfigFile);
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

void DateLines() {
  WriteText(DateHead() + " Datestamp on Configuration File: " + State.StampMonthText + "-" +
            State.StampDayText + "-" + State.StampYearText + ".");
  LineBreak();
}

void AlreadyRunBanner() {
  SetTextColour(11);
  LineBreak();
  ShowBanner(40, " TarnWick has already been run today! ", "       TarnWick v3.14 finished!       ");
  CloseConfigFile();
  EndProgram(0);
}

void ReRunNotice() {
  SetTextColour(29);
  LineBreak();
  WriteText("** TarnWick has been requested to re-run its task(s)! **");
  LineBreak();
  Flush();
  P().Wait(kReRunNoticeWaitMs);
}

void UpdateDatestamp(int doneColour) {
  LineBreak();
  WriteText("Updating Configuration File (" + Cp437FromOutside(ConfigFullPath()) + ") datestamp . . .");
  Flush();
  P().Wait(kStampUpdateWaitMs);
  // The date the run started with, the time of day of the update.
  DosTime now = P().TimeOfDay();
  now.Hundredths = 0;
  std::string reason = kClockOutOfRange;
  // Today packs to 0 where the clock is outside the years a stamp can hold.
  uint32_t packed = PackFat(State.Today, now);
  bool set = packed != 0 && P().SetFileStamp(State.ConfigFile, packed, &reason);
  if (set)
    RecordStampSet(packed);
  else
    RecordStampFailed(reason);
  // Written or not, the run has decided about the stamp.
  ReleaseRunLock();
  SetTextColour(doneColour);
  if (set) {
    WriteText(" Done!");
    LineBreak();
    return;
  }
  // A stamp that could not be set is said so: the next start runs the day again.
  State.StampUpdateFailed = true;
  WriteText(" Failed!");
  LineBreak();
  SetTextColour(15);
  WriteText("  " + Cp437FromOutside(reason));
  LineBreak();
  SetTextColour(14);
}
