#include "platform/host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/access_list.h"
#include "platform/host/user_db.h"

namespace {

bool Fail(std::string* reason) {
  *reason = std::strerror(errno);
  return false;
}

}  // namespace

int OpenForReading(const std::string& path, std::string* reason) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) *reason = std::strerror(errno);
  return fd;
}

bool FactsOf(int fd, FileFacts* facts, std::string* reason) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return Fail(reason);
  facts->regular = S_ISREG(st.st_mode);
  facts->ownedByUser = st.st_uid == geteuid();
  // Group write is no one else's where the group is the user's private one
  // (the group file is read only for a file that needs it).
  facts->writableByOthers = (st.st_mode & S_IWOTH) != 0 ||
                            ((st.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(geteuid(), st.st_gid));
  // The lists are read only for a file the mode bits let through.
  facts->writableThroughList = facts->regular && facts->ownedByUser && !facts->writableByOthers &&
                               WritableThroughAccessList(fd, false, st.st_gid);
  facts->dev = static_cast<unsigned long long>(st.st_dev);
  facts->ino = static_cast<unsigned long long>(st.st_ino);
  return true;
}

bool VersionOf(int fd, FileVersion* version, std::string* reason) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return Fail(reason);
  version->size = static_cast<long long>(st.st_size);
  version->mtimeSec = static_cast<long long>(st.st_mtim.tv_sec);
  version->mtimeNsec = st.st_mtim.tv_nsec;
  return true;
}

bool MakeBlocking(int fd, std::string* reason) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Fail(reason);
  return true;
}

long ReadSome(int fd, char* into, size_t size, std::string* reason) {
  while (true) {
    ssize_t got = read(fd, into, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) {
      Fail(reason);
      return -1;
    }
  }
}

bool RewindFile(int fd, std::string* reason) {
  if (lseek(fd, 0, SEEK_SET) != 0) return Fail(reason);
  return true;
}

bool CloseFile(int fd, std::string* reason) {
  // After EINTR the descriptor is gone all the same on Linux.
  if (close(fd) != 0 && errno != EINTR) return Fail(reason);
  return true;
}
