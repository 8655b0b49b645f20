// The run lock: an exclusive flock on the configuration file itself, so that
// every start on that file meets it, by any name, link or environment, and
// nothing is created for it.
#include "platform/host/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The file system has no such lock for this file (network file systems
// emulate flock with byte-range locks, which a read-only descriptor cannot
// take): only then does a lock file stand in.
bool Refused(int err) {
  return err == EBADF || err == ENOLCK || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS;
}

void CloseLock(RunLock* lock) {
  if (lock->fd >= 0) close(lock->fd);
  if (lock->dir >= 0) close(lock->dir);
  lock->fd = -1;
  lock->dir = -1;
}

bool NoLock(RunLock* lock, const std::string& why) {
  CloseLock(lock);
  lock->missing = why;
  return true;
}

int FlockNow(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

// Trades the refused descriptor for the stand-in lock file's folder and
// name; false when there is none (missing then says why).
bool ToLockFile(RunLock* lock, int refusal) {
  std::string refused = std::strerror(refusal);
  struct stat st {};
  std::string reason;
  if (fstat(lock->fd, &st) != 0) {
    NoLock(lock, refused);
    return false;
  }
  close(lock->fd);
  lock->fd = -1;
  lock->dir = OpenLockFolder(&reason);
  if (lock->dir < 0) {
    NoLock(lock, refused + ", and " + reason);
    return false;
  }
  lock->name = "tarnwick-" + std::to_string(static_cast<unsigned long long>(st.st_dev)) + "-" +
               std::to_string(static_cast<unsigned long long>(st.st_ino)) + ".lock";
  return true;
}

}  // namespace

RunLock OpenRunLock(int configFd) {
  RunLock lock;
  // Close-on-exec, and above the standard streams even where one is closed.
  lock.fd = fcntl(configFd, F_DUPFD_CLOEXEC, 3);
  if (lock.fd < 0) lock.missing = std::strerror(errno);
  return lock;
}

bool TryRunLock(RunLock* lock) {
  if (lock->held || !lock->missing.empty()) return true;
  if (lock->dir < 0) {
    int err = FlockNow(lock->fd);
    if (err == 0) {
      lock->held = true;
      return true;
    }
    if (err == EWOULDBLOCK) return false;
    if (!Refused(err)) return NoLock(lock, std::strerror(err));
    if (!ToLockFile(lock, err)) return true;
  }
  std::string reason;
  int got = TryLockFile(lock, &reason);
  if (got < 0) return NoLock(lock, reason);
  lock->held = got == 1;
  return lock->held;
}

void ReleaseRunLock(RunLock* lock) {
  if (!lock) return;
  if (lock->held && lock->dir >= 0) {
    // A lock file goes while it is still held: a start waiting on it finds
    // its name gone and makes a new one, so none is left behind. Its lock
    // goes with its descriptor.
    unlinkat(lock->dir, lock->name.c_str(), 0);
  } else if (lock->held) {
    // The reader keeps the file open: only an explicit unlock lets go.
    flock(lock->fd, LOCK_UN);
  }
  CloseLock(lock);
  *lock = RunLock{};
}
