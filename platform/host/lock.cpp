// The run lock: an exclusive flock on a file of the user's own, named by the
// configuration file's device and inode, in a directory only the user can
// write. Where none can be had the run goes on without a lock.
#include "platform/host/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace {

std::string LockDirPath(uid_t me) {
  std::string runtime = P().GetEnv("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return runtime + (runtime.back() == '/' ? "" : "/") + "tarnwick";
  return "/tmp/tarnwick-" + std::to_string(me);
}

// The lock directory, created 0700 when missing, opened without following a
// symbolic link and taken only when it is a directory the user owns that no
// one else can write: another user could otherwise hold the lock. -1 when
// there is none.
int OpenLockDir(uid_t me) {
  std::string dir = LockDirPath(me);
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me ||
      (st.st_mode & (S_IWGRP | S_IWOTH))) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string RunLockDir() {
  uid_t me = geteuid();
  int fd = OpenLockDir(me);
  if (fd < 0) return "";
  close(fd);
  return LockDirPath(me);
}

RunLock OpenRunLock(unsigned long long dev, unsigned long long ino) {
  RunLock lock;
  uid_t me = geteuid();  // asked once: the checks below all compare with it
  int dir = OpenLockDir(me);
  if (dir < 0) return lock;
  std::string name = "tarnwick-" + std::to_string(dev) + "-" + std::to_string(ino) + ".lock";
  // Close-on-exec: a task left running in the background must not hold it.
  int fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  close(dir);
  if (fd < 0) return lock;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) {
    close(fd);
    return lock;
  }
  lock.fd = fd;
  return lock;
}

bool TryRunLock(const RunLock& lock) {
  if (lock.fd < 0) return true;
  while (true) {
    if (flock(lock.fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    // Held by another run; any other failure means no lock can be had here.
    return errno != EWOULDBLOCK;
  }
}

void ReleaseRunLock(RunLock* lock) {
  if (!lock || lock->fd < 0) return;
  flock(lock->fd, LOCK_UN);
  close(lock->fd);
  lock->fd = -1;
}
