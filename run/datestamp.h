// The datestamp: the day's mark in the configuration file's own time stamp.
#pragma once

// Taking the lock is tried every lock step; the waiting message comes only
// when it is still not had after the quiet wait.
constexpr int kLockStepMs = 100;
constexpr int kLockQuietWaitMs = 500;
void TakeRunLock();     // before the stamp is read; may wait, Escape aborts
// A lock taken on the file before the run (the --when-due look) is kept by
// TakeRunLock when the run opens the same file, and let go otherwise.
struct RunLock;
void HandOverRunLock(const RunLock& lock, unsigned long long dev, unsigned long long ino);
void ReleaseRunLock();  // the run has written the stamp or decided not to
void ReadDatestamp();
bool TasksDue();
void DateLines();
[[noreturn]] void AlreadyRunBanner();
// The re-run notice stands this long before the run goes on.
constexpr int kReRunNoticeWaitMs = 2000;
void ReRunNotice();
// The progress line stands this long before the stamp is set.
constexpr int kStampUpdateWaitMs = 1800;
void UpdateDatestamp(int doneColour);
