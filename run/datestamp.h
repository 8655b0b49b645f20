// The datestamp: the day's mark in the configuration file's own time stamp.
#pragma once

// Taking the lock is tried every lock step; the waiting message comes only
// when it is still not had after the quiet wait.
constexpr int kLockStepMs = 100;
constexpr int kLockQuietWaitMs = 500;
// Before the stamp is read; may wait. False when Escape ended the wait, with
// the waiting message left standing.
bool TakeRunLock();
// A lock taken on the file before the run (the --when-due look) is kept by
// TakeRunLock when the run opens the same file, and let go otherwise.
struct RunLock;
void HandOverRunLock(const RunLock& lock, unsigned long long dev, unsigned long long ino);
void ReleaseRunLock();  // the run has written the stamp or decided not to
void ReadDatestamp();
bool TasksDue();
// The already-run end: the banner, the file closed, exit 0.
[[noreturn]] void AlreadyRunBanner();
// The progress line stands this long before the stamp is set.
constexpr int kStampUpdateWaitMs = 1800;
// untilFirstTask: the run is to execute tasks, and a signal that ends it
// before the first has started puts the old stamp back; the lock is held
// until then.
void UpdateDatestamp(int doneColour, bool untilFirstTask = false);
// The first task has started (or the run ended without one): the new stamp
// stands and the lock is let go.
void FirstTaskStarted();
// The run ends otherwise than by its summary (a signal, an error exit, a
// failure of the program): a stamp set for tasks none of which has started
// is put back (the record says so) before the lock is let go.
void PutBackUnstartedStamp();
