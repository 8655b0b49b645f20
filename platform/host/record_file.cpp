#include "platform/host/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/host/dos_clock.h"
#include "platform/host/own_folder.h"
#include "platform/host/user_db.h"

namespace {

// O_NONBLOCK: a FIFO put where the file should be never holds up the open;
// O_NOFOLLOW: nothing is written through a symbolic link.
constexpr int kAppendFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int kLockTries = 20;  // a millisecond each: a turn-over takes far less

bool Absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string Joined(std::string folder, const std::string& rest) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + (folder == "/" ? "" : "/") + rest;
}

// Only a regular file of the user's own, with no other name, that no one
// else can write, takes the record: anything else may belong to someone.
bool FitForRecord(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1 &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int OpenIn(int dir, const std::string& name) {
  struct stat st {};
  // Looked at before the open as well, so no device is ever opened.
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) return -1;
  int fd = openat(dir, name.c_str(), kAppendFlags | O_CREAT | O_EXCL, 0600);
  bool made = fd >= 0;
  if (!made && errno == EEXIST) fd = openat(dir, name.c_str(), kAppendFlags);
  if (fd < 0) return -1;
  if (made) fchmod(fd, 0600);  // 0600 exactly, whatever the umask
  if (fstat(fd, &st) != 0 || !FitForRecord(st)) {
    close(fd);
    return -1;
  }
  return fd;
}

// An exclusive lock on the file, tried for a few milliseconds at most.
bool LockBriefly(int fd) {
  for (int i = 0; i < kLockTries; ++i) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    timespec ms{0, 1000 * 1000};
    nanosleep(&ms, nullptr);
  }
  return false;
}

// Starts on different configuration files share the record but not a run
// lock: under the file's own lock, and only while the name still names the
// file that was opened (another start may have turned it over meanwhile).
int TurnOver(int dir, const std::string& name, int fd) {
  if (LockBriefly(fd)) {
    struct stat opened {}, named {};
    if (fstat(fd, &opened) == 0 && fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino && opened.st_size > kRecordTurnOverBytes)
      renameat(dir, name.c_str(), dir, (name + ".1").c_str());
    flock(fd, LOCK_UN);
  }
  close(fd);
  return OpenIn(dir, name);
}

}  // namespace

RecordPlace RecordPlaceFrom(bool logSet, const std::string& log, const std::string& stateHome,
                            const std::string& home) {
  RecordPlace place;
  if (logSet && log.empty()) return place;
  // A relative path is ignored, as the XDG rules ignore one: it would put
  // the record wherever the shell happened to be.
  if (logSet && Absolute(log) && log.back() != '/') {
    SplitLastName(log, &place.folder, &place.name);
    return place;
  }
  std::string base = Absolute(stateHome) ? stateHome : Absolute(home) ? Joined(home, ".local/state") : "";
  if (base.empty()) return place;
  place.folder = Joined(base, "tarnwick");
  place.name = "tarnwick.log";
  place.ownFolder = true;
  return place;
}

RecordPlace RecordPlaceHere() {
  const char* log = std::getenv("TARNWICK_LOG");
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string homeDir = home ? home : "";
  UserEntry user;
  if (!Absolute(homeDir) && LookUpUser(geteuid(), &user)) homeDir = user.home;
  return RecordPlaceFrom(log != nullptr, log ? log : "", stateHome ? stateHome : "", homeDir);
}

int OpenRecord(const RecordPlace& place) {
  if (place.folder.empty() || place.name.empty()) return -1;
  int dir = place.ownFolder ? OpenOwnFolder(place.folder)
                            : open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  int fd = OpenIn(dir, place.name);
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > kRecordTurnOverBytes) fd = TurnOver(dir, place.name, fd);
  close(dir);
  return fd;
}

void AppendRecord(int fd, const std::string& line) {
  if (fd < 0 || line.empty()) return;
  ssize_t n;
  do {
    n = write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  // A full disk may take part of a line: ended, so the next one stands apart.
  if (n > 0 && static_cast<size_t>(n) < line.size() && line.back() == '\n') {
    ssize_t ignored = write(fd, "\n", 1);
    (void)ignored;
  }
}

void AppendLocalTimeIso8601(std::string* out) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm tm {};
  LocalTm(now.tv_sec, &tm);
  int offset = static_cast<int>(tm.tm_gmtoff / 60) % (100 * 60);
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  // By hand rather than snprintf: one is made for every line of the record.
  char buf[] = "0000-00-00T00:00:00+00:00";
  auto put = [&buf](int at, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10) buf[at + i] = static_cast<char>('0' + value % 10);
  };
  put(0, tm.tm_year + 1900, 4);
  put(5, tm.tm_mon + 1, 2);
  put(8, tm.tm_mday, 2);
  put(11, tm.tm_hour, 2);
  put(14, tm.tm_min, 2);
  put(17, tm.tm_sec, 2);
  buf[19] = sign;
  put(20, offset / 60, 2);
  put(23, offset % 60, 2);
  out->append(buf, sizeof buf - 1);
}
