#include "platform/host/own_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kDeepest = 64;

bool OwnedByUser(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && st.st_uid == geteuid();
}

// Makes the folder name in parentFd (0700 exactly, whatever the umask) and
// opens it; an existing one is only opened. Nothing is made in a folder the
// user does not own.
int MakeIn(int parentFd, const std::string& name) {
  if (!OwnedByUser(parentFd)) return -1;
  bool made = mkdirat(parentFd, name.c_str(), 0700) == 0;
  if (!made && errno != EEXIST) return -1;
  int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && made) fchmod(fd, 0700);
  return fd;
}

// The folder, following symbolic links on the way (a home may be one),
// made with its parents where missing.
int OpenOrMake(const std::string& path, int depth) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT || depth > kDeepest) return fd;
  std::string parent, name;
  SplitLastName(path, &parent, &name);
  if (name.empty()) return -1;
  int parentFd = OpenOrMake(parent, depth + 1);
  if (parentFd < 0) return -1;
  fd = MakeIn(parentFd, name);
  close(parentFd);
  return fd;
}

}  // namespace

void SplitLastName(const std::string& path, std::string* folder, std::string* name) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  size_t slash = path.rfind('/', end - 1);
  if (end == 0 || slash == std::string::npos) {
    folder->assign(".");
    name->assign(path, 0, end);
    return;
  }
  folder->assign(path, 0, slash == 0 ? 1 : slash);
  name->assign(path, slash + 1, end - slash - 1);
}

int OpenOwnFolder(const std::string& path) {
  std::string parent, name;
  SplitLastName(path, &parent, &name);
  if (name.empty() || path.empty() || path[0] != '/') return -1;
  int parentFd = OpenOrMake(parent, 0);
  if (parentFd < 0) return -1;
  int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) fd = MakeIn(parentFd, name);
  close(parentFd);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}
