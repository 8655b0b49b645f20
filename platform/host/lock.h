// The one lock of the program: two starts at once must not both run the day.
#pragma once
#include <string>

// A lock file of the user's own for the file with this device and inode.
struct RunLock {
  int fd = -1;  // -1: no lock file could be had; the run goes on without
};
// Opens (creates) the lock file; fd stays -1 where none can be had.
RunLock OpenRunLock(unsigned long long dev, unsigned long long ino);
// Tries the exclusive lock without blocking: true when held (or no lock file).
bool TryRunLock(const RunLock& lock);
void ReleaseRunLock(RunLock* lock);
// The directory the lock files live in ("" when none can be had).
std::string RunLockDir();
