// The one lock of the program: two starts at once on the same configuration
// file must not both run the day, whatever their environments.
#pragma once
#include <string>

struct RunLock {
  int fd = -1;          // the descriptor the lock is taken on
  int dir = -1;         // a stand-in lock file's folder; -1: the file's own lock
  std::string name;     // the stand-in lock file's name in that folder
  bool held = false;
  std::string missing;  // why no lock can be had at all ("" while one can)
};

// The lock of the trusted, open configuration file: a second descriptor of
// it, never a new open by name, which could reach another file.
RunLock OpenRunLock(int configFd);
// Tries the exclusive lock without blocking: true when it is held, or when
// no lock can be had at all (missing then says why); false while another
// start holds it.
bool TryRunLock(RunLock* lock);
void ReleaseRunLock(RunLock* lock);

// Where the file system refuses a lock on the file itself, a lock file of
// the user's own stands in: in ~/.local/state/tarnwick (home from the
// password database), named by the file's device and inode, locked with a
// record lock (not flock, which was refused), and removed by the start that
// held it, so none pile up.
// The folder, created 0700 where missing; -1 with the reason when it cannot
// be had.
int OpenLockFolder(std::string* reason, const char* passwdFile = "/etc/passwd");
// 1 held, 0 held by another start, -1 no lock (reason set).
int TryLockFile(RunLock* lock, std::string* reason);
