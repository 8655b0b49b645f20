// The walk behind OpenByTrustedPath. Each step takes one entry from a folder
// the walk holds open, and the folder is checked for that entry before it is
// taken: a folder once checked cannot be swapped afterwards, a symbolic link
// is read from the very folder it was found in, and the file is opened from
// there too. No check by name can be raced.
#include "platform/host/trusted_path.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>

#include "platform/host/access_list.h"
#include "platform/host/dos_paths.h"
#include "platform/host/user_db.h"

namespace {

constexpr int kMaxLinks = 40;  // the kernel's own bound

struct Walk {
  int dir = -1;  // the folder reached, held open (O_PATH)
  struct stat dirStat {};
  std::string dirPath;           // its path, with no link in it
  std::deque<std::string> rest;  // the components still to take
  int links = 0;
  std::string* reason = nullptr;
  std::string* distrust = nullptr;
};

// The components of text put before those still to take. A "." is kept: it
// makes the component before it one that must be a folder ("name/").
void PutFirst(const std::string& text, std::deque<std::string>* rest) {
  std::deque<std::string> parts;
  size_t start = 0;
  for (size_t end; start <= text.size(); start = end + 1) {
    end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    if (end == text.size() && end > 0 && text[end - 1] == '/') parts.push_back(".");
  }
  rest->insert(rest->begin(), parts.begin(), parts.end());
}

// In /proc a missing entry is a descriptor that is not open (/proc/self/fd/3,
// /dev/stdin), not a missing file: its reason is worth telling.
bool InProc(int dir) {
  struct statfs fs {};
  return dir >= 0 && fstatfs(dir, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

bool Fail(Walk& w, int err, int closing = -1) {
  if (closing >= 0) close(closing);
  *w.reason = err == ENOENT && !InProc(w.dir) ? "" : std::strerror(err);
  return false;
}

void Enter(Walk& w, int fd, const struct stat& st, const std::string& path) {
  if (w.dir >= 0) close(w.dir);
  w.dir = fd;
  w.dirStat = st;
  w.dirPath = path;
}

// Opens name (relative to from) as a folder to stand in.
bool EnterFolder(Walk& w, int from, const char* name, const std::string& path) {
  int fd = openat(from, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return Fail(w, errno, fd);
  Enter(w, fd, st, path);
  return true;
}

std::string Child(const std::string& dir, const std::string& name) { return (dir == "/" ? "" : dir) + "/" + name; }

std::string Parent(const std::string& dir) {
  size_t cut = dir.find_last_of('/');
  return cut == 0 || cut == std::string::npos ? "/" : dir.substr(0, cut);
}

// The link's target, read from the link itself; its components come next.
bool Follow(Walk& w, int link, const struct stat& st) {
  if (++w.links > kMaxLinks) return Fail(w, ELOOP);
  // Links in /proc tell no size: room for the longest path then.
  size_t room = st.st_size > 0 ? static_cast<size_t>(st.st_size) : PATH_MAX;
  std::string target(room + 1, '\0');
  ssize_t n = readlinkat(link, "", target.data(), target.size());
  if (n < 0) return Fail(w, errno);
  // Changed since its size was read: links are never rewritten in place.
  if (static_cast<size_t>(n) >= target.size()) return Fail(w, ELOOP);
  if (n == 0) return Fail(w, ENOENT);
  target.resize(static_cast<size_t>(n));
  PutFirst(target, &w.rest);
  if (target[0] == '/') return EnterFolder(w, AT_FDCWD, "/", "/");
  return true;
}

// Why the folder at path (held open as dir) is not to be trusted with its
// entry name, owned by entryOwner; "" when it may be.
std::string FolderDistrust(int dir, const struct stat& folder, const std::string& path, const std::string& name,
                           uid_t entryOwner) {
  uid_t me = geteuid();
  if (folder.st_uid != me && folder.st_uid != 0) return "folder " + path + " is owned by another user";
  // In a sticky folder no one else can rename or remove an entry the user or
  // root owns, whoever may write the folder: nothing more is asked of it.
  const bool sticky = (folder.st_mode & S_ISVTX) != 0;
  if (sticky && (entryOwner == me || entryOwner == 0)) return "";
  bool others = (folder.st_mode & S_IWOTH) != 0;
  // The group file is read only for a folder that needs it.
  bool group = (folder.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(me, folder.st_gid);
  // The mode bits say it first, with their own advice.
  bool listed = !others && !group && WritableThroughAccessList(dir, true, folder.st_gid);
  if (!others && !group && !listed) return "";
  // Another user's entry there: taking write from the folder is no advice
  // (it is /tmp).
  if (sticky) return "folder " + path + " is writable by others, and " + name + " in it is another user's";
  if (listed) return "folder " + path + " is writable by others through an access list (setfacl -b " + path + ")";
  const char* bits = others && group ? "go-w" : others ? "o-w" : "g-w";
  return "folder " + path + " is writable by others (chmod " + bits + " " + path + ")";
}

// The folder's entry name: a folder to enter, a link to follow, or the file
// at the end of the path (opened into *fd).
bool Step(Walk& w, const std::string& name, int* fd) {
  int entry = openat(w.dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (entry < 0 || fstat(entry, &st) != 0) return Fail(w, errno, entry);
  std::string why = FolderDistrust(w.dir, w.dirStat, w.dirPath, name, st.st_uid);
  if (!why.empty()) {
    close(entry);
    *w.distrust = why;
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    // A descriptor's name in /proc (/dev/stdin's end) that leads to a pipe or
    // a socket reads as no path at all: the kernel's own look says what it
    // is, to be refused as not a regular file. Files and folders are walked.
    if (w.rest.empty() && InProc(w.dir)) {
      int probe = openat(w.dir, name.c_str(), O_PATH | O_CLOEXEC);
      struct stat reached {};
      if (probe >= 0 && fstat(probe, &reached) == 0 && !S_ISREG(reached.st_mode) && !S_ISDIR(reached.st_mode)) {
        close(entry);
        *fd = probe;
        return true;
      }
      if (probe >= 0) close(probe);
    }
    bool followed = Follow(w, entry, st);
    close(entry);
    return followed;
  }
  if (S_ISDIR(st.st_mode)) {
    Enter(w, entry, st, Child(w.dirPath, name));
    return true;
  }
  close(entry);
  if (!w.rest.empty()) return Fail(w, ENOTDIR);
  *fd = openat(w.dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (*fd < 0) return Fail(w, errno);
  struct stat opened {};
  if (fstat(*fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    close(*fd);
    *fd = -1;
    return Fail(w, EAGAIN);  // replaced by its owner between two looks
  }
  return true;
}

}  // namespace

int OpenByTrustedPath(const std::string& path, std::string* reason, std::string* distrust) {
  Walk w;
  w.reason = reason;
  w.distrust = distrust;
  if (path.empty()) {
    Fail(w, ENOENT);
    return -1;
  }
  // A relative name starts from the current folder, whose own folders up to
  // the root count as well.
  PutFirst(path[0] == '/' ? path : WorkingDirectory() + "/" + path, &w.rest);
  bool going = EnterFolder(w, AT_FDCWD, "/", "/");
  int fd = -1;
  while (going && fd < 0) {
    if (w.rest.empty()) {
      // The path ends on a folder ("..", "name/"): opened as it is, to be
      // refused as not a regular file.
      fd = openat(w.dir, ".", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) Fail(w, errno);
      break;
    }
    std::string name = w.rest.front();
    w.rest.pop_front();
    if (name == ".") continue;
    if (name == "..")
      going = EnterFolder(w, w.dir, "..", Parent(w.dirPath));
    else
      going = Step(w, name, &fd);
  }
  if (w.dir >= 0) close(w.dir);
  return fd;
}
