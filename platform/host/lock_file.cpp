// The stand-in lock file, for a file system that refuses a lock on the
// configuration file itself: in a folder of the user's own found from the
// password database, not from the environment, which differs between a
// login shell, cron, su and ssh (HOME stands in only for an account the
// database does not list).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/access_list.h"
#include "platform/host/lock.h"
#include "platform/host/own_folder.h"
#include "platform/host/user_db.h"

namespace {

const char* const kFolders[] = {".local", "state", "tarnwick"};
const char kShownFolder[] = "~/.local/state/tarnwick/";

std::string Why(const std::string& path, int err) { return path + ": " + std::strerror(err); }

// A write lock on the whole file, owned by the open file as flock's is (so
// it goes with the last descriptor), but a record lock: what stands in
// where flock is refused must not be flock again.
bool LockWhole(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

// The path without the slashes at its end ("/" stays).
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The home of an account that the passwd file does not list (a directory
// service's): HOME, taken only when it names a folder of the user's own
// that no one else can write, since any process could have set it.
int OpenHomeFromEnvironment(const std::string& path, std::string* reason, const char* passwdFile) {
  if (path.empty() || path[0] != '/') {
    *reason = std::string("no entry in ") + passwdFile + " and no absolute HOME";
    return -1;
  }
  int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *reason = Why(path, errno);
    return -1;
  }
  if (!IsPrivateFolder(fd, path, reason)) {
    close(fd);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || WritableThroughAccessList(fd, true, st.st_gid)) {
    *reason = path + " is writable by others";
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int OpenLockFolder(std::string* reason, const char* passwdFile) {
  UserEntry user;
  std::string path;
  int fd = -1;
  if (!LookUpUser(geteuid(), &user, passwdFile)) {
    const char* home = std::getenv("HOME");
    path = Trimmed(home != nullptr ? home : "");
    fd = OpenHomeFromEnvironment(path, reason, passwdFile);
  } else {
    if (user.home.empty() || user.home[0] != '/') {
      *reason = std::string("no home folder in ") + passwdFile;
      return -1;
    }
    path = Trimmed(user.home);
    fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) *reason = Why(path, errno);
  }
  for (const char* name : kFolders) {
    if (fd < 0) return -1;
    int next = OpenOrMakeOwnFolderIn(fd, path, name, O_PATH, reason);
    close(fd);
    fd = next;
    path += std::string(path == "/" ? "" : "/") + name;
  }
  if (fd < 0) return -1;
  // Only a folder no one else can write: another user could hold the lock.
  if (IsPrivateFolder(fd, path, reason)) return fd;
  close(fd);
  return -1;
}

int TryLockFile(RunLock* lock, std::string* reason) {
  const std::string shown = kShownFolder + lock->name;
  for (int tries = 0; tries < 3; ++tries) {
    if (lock->fd < 0) {
      // Read and write: a write lock needs a writable descriptor.
      lock->fd = openat(lock->dir, lock->name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
      if (lock->fd < 0) {
        *reason = Why(shown, errno);
        return -1;
      }
    }
    struct stat st {};
    if (fstat(lock->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
      *reason = shown + " is not the user's own";
      return -1;
    }
    if (!LockWhole(lock->fd)) {
      if (errno == EAGAIN || errno == EACCES) return 0;
      if (errno == EINTR) continue;
      *reason = Why(shown, errno);
      return -1;
    }
    // Its holder removes it before letting go: it counts only while the
    // name still leads to it.
    struct stat now {};
    if (fstatat(lock->dir, lock->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino)
      return 1;
    close(lock->fd);
    lock->fd = -1;
  }
  return 0;  // taken and let go under it again and again: tried again later
}
