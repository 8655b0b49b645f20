// The run lock: held on the configuration file from before its stamp is read
// until the run has written the stamp or decided not to, so that two starts
// never both run the day.
#pragma once

// Taking the lock is tried every lock step; the waiting message comes only
// when it is still not had after the quiet wait.
constexpr int kLockStepMs = 100;
constexpr int kLockQuietWaitMs = 500;
// Before the stamp is read; may wait. False when Escape ended the wait, with
// the waiting message left standing.
bool TakeRunLock();
// The run has written the stamp or decided not to.
void ReleaseRunLock();
