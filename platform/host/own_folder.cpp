/*
 * Opens folders and makes the missing ones level by level, each through its parent's descriptor.
 * OpenOwnFolder splits off the last name and has OpenOrMake climb towards the root until a folder
 * opens, then make the missing ones on the way back down. IsPrivateFolder has the last word on the
 * folder that is returned. That descriptor is the caller's to close; those opened on the way are
 * closed here.
 */
#include "platform/host/own_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kDeepest = 64;

void Say(std::string* reason, const std::string& text) {
  if (reason != nullptr) *reason = text;
}

std::string Why(const std::string& path, int err) { return path + ": " + std::strerror(err); }

// The folder, following symbolic links on the way (a home may be one),
// made with its parents where missing.
int OpenOrMake(const std::string& path, int depth) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Only a missing folder is worth making: any other error is handed back as -1, as is a path
  // still missing past the depth bound.
  if (fd >= 0 || errno != ENOENT || depth > kDeepest) return fd;
  std::string parent, name;
  SplitLastName(path, &parent, &name);
  if (name.empty()) return -1;
  int parentFd = OpenOrMake(parent, depth + 1);
  if (parentFd < 0) return -1;
  fd = OpenOrMakeOwnFolderIn(parentFd, parent, name, O_RDONLY, nullptr);
  close(parentFd);
  return fd;
}

}  // namespace

int OpenOrMakeOwnFolderIn(int parentFd, const std::string& parentPath, const std::string& name, int flags,
                          std::string* reason) {
  const std::string path = (parentPath == "/" ? "" : parentPath) + "/" + name;
  flags |= O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(parentFd, name.c_str(), flags);
  if (fd >= 0) return fd;
  if (errno != ENOENT) {
    Say(reason, Why(path, errno));
    return -1;
  }
  struct stat st {};
  // Asked only once the folder is known to be missing: one that exists is opened whoever owns the
  // parent.
  if (fstat(parentFd, &st) != 0 || st.st_uid != geteuid()) {
    Say(reason, parentPath + " is not the user's own");
    return -1;
  }
  bool made = mkdirat(parentFd, name.c_str(), 0700) == 0;
  // EEXIST means another process made it since the first open; the open below then takes that one.
  if (!made && errno != EEXIST) {
    Say(reason, Why(path, errno));
    return -1;
  }
  if (made) fchmodat(parentFd, name.c_str(), 0700, 0);
  fd = openat(parentFd, name.c_str(), flags);
  if (fd < 0) Say(reason, Why(path, errno));
  return fd;
}

bool IsPrivateFolder(int fd, const std::string& path, std::string* reason) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    Say(reason, path + " is not the user's own");
    return false;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    Say(reason, path + " is writable by others");
    return false;
  }
  return true;
}

void SplitLastName(const std::string& path, std::string* folder, std::string* name) {
  // "/a/b//" gives end 4 and slash 2, so "/a" and "b"; "/" gives "/" and an empty name, which the
  // callers here refuse.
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
  int fd = OpenOrMakeOwnFolderIn(parentFd, parent, name, O_RDONLY, nullptr);
  close(parentFd);
  if (fd < 0) return -1;
  if (!IsPrivateFolder(fd, path, nullptr)) {
    close(fd);
    return -1;
  }
  return fd;
}
