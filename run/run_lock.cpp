#include "run/run_lock.h"

#include "platform/host/lock.h"
#include "platform/platform.h"
#include "platform/terminal/keys.h"
#include "run/lock_wait_lines.h"
#include "run/run_state.h"

namespace {

// Tried every 100 ms for half a second before the start says it waits.
bool LockGotQuietly() {
  for (int waited = 0;; waited += kLockStepMs) {
    if (TryRunLock(&State.Lock)) return true;
    if (waited >= kLockQuietWaitMs) return false;
    P().Wait(kLockStepMs);
  }
}

// False when Escape ends the wait.
bool WaitForRunLock() {
  LockWaitingLine();
  bool inputEnded = false;
  while (true) {
    // One key a step at most: at the end of input the wait simply goes on.
    if (!inputEnded && P().KeyWaiting()) {
      int key = P().ReadKey().key;
      if (key == kKeyEscape) return false;
      if (key == kKeyEndOfInput) inputEnded = true;
    }
    if (TryRunLock(&State.Lock)) break;
    P().Wait(kLockStepMs);
  }
  WipeLockWaitingLine();
  return true;
}

}  // namespace

bool TakeRunLock() {
  State.Lock = OpenRunLock(State.ConfigFile);
  if (!LockGotQuietly() && !WaitForRunLock()) return false;
  // No lock at all is never silent: one line on the free row above the date
  // line, and the run goes on.
  if (!State.Lock.missing.empty()) NoRunLockLine(State.Lock.missing);
  return true;
}

void ReleaseRunLock() { ReleaseRunLock(&State.Lock); }

