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
// O_NOFOLLOW: nothing is written through a symbolic link. Read as well, for
// the first line's form and the last byte.
constexpr int kOpenFlags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int kLockTries = 20;  // a millisecond each: a turn-over takes far less
// Enough of the first line for its form: the time, a tab and the path's start.
constexpr size_t kFormBytes = 32;

bool Absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string Joined(std::string folder, const std::string& rest) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + (folder == "/" ? "" : "/") + rest;
}

// Only a file of the user's alone that the user can write takes the
// record: anything else may belong to someone, and a read-only one is an
// older file a turn-over closed.
bool FitForRecord(const struct stat& st) { return RecordFileOwnAlone(st) && (st.st_mode & S_IWUSR) != 0; }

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

// True also where the file cannot be read; *size: its size then.
bool LastByteEndsALine(int fd, off_t* size) {
  struct stat st {};
  char last = '\n';
  *size = -1;
  if (fstat(fd, &st) != 0) return true;
  *size = st.st_size;
  return st.st_size == 0 || pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n';
}

// A line left cut (by a start that was killed, or by a full disk that
// another program hit) is ended, so that the next line stands apart. A long
// line that another start is writing at this moment may show a part of it
// for a few microseconds: only a tail that stays as it is for a moment is
// ended, and under the lock, so that two starts do not both end it.
void EndLastLine(int fd) {
  off_t size, later;
  if (LastByteEndsALine(fd, &size) || !LockBriefly(fd)) return;
  timespec moment{0, 2 * 1000 * 1000};
  nanosleep(&moment, nullptr);
  if (!LastByteEndsALine(fd, &later) && later == size) {
    ssize_t ignored = write(fd, "\n", 1);
    (void)ignored;
  }
  flock(fd, LOCK_UN);
}

// The file already under the name, when it is fit for the record; -1
// otherwise, with *missing set when there is none.
int OpenExisting(int dir, const std::string& name, bool* missing) {
  *missing = false;
  struct stat st {};
  // Looked at before the open as well, so no device is ever opened.
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    *missing = errno == ENOENT;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) return -1;
  int fd = openat(dir, name.c_str(), kOpenFlags);
  if (fd < 0) {
    *missing = errno == ENOENT;
    return -1;
  }
  char head[kFormBytes];
  ssize_t got = fstat(fd, &st) == 0 && FitForRecord(st) ? pread(fd, head, sizeof head, 0) : -1;
  if (got <= 0 || !HasRecordForm(std::string_view(head, static_cast<size_t>(got)))) {
    close(fd);
    return -1;
  }
  EndLastLine(fd);
  return fd;
}

// One write of the line, again only when a signal cut it short before any
// byte went: a line is never written in two parts. What write returned.
ssize_t WriteOnce(int fd, const std::string& line) {
  ssize_t n;
  do {
    n = write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  return n;
}

bool LineWrittenAtOnce(int fd, const std::string& line) { return WriteOnce(fd, line) == static_cast<ssize_t>(line.size()); }

enum class Made { kWithLine, kTaken, kFailed };

// A new file under the name with this line in it, made only where nothing is
// (no file, no link) and 0600 exactly whatever the umask. It is made
// unnamed, given its line and then named, so that no other start ever finds
// it empty (an empty file is not taken); where the file system cannot make
// unnamed files it is made by name and written at once.
Made MakeNew(int dir, const std::string& name, const std::string& line, int* fdOut) {
  int fd = openat(dir, ".", O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (fchmod(fd, 0600) != 0 || !LineWrittenAtOnce(fd, line)) {
      close(fd);
      return Made::kFailed;
    }
    if (linkat(AT_FDCWD, self, dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      *fdOut = fd;
      return Made::kWithLine;
    }
    bool taken = errno == EEXIST;
    close(fd);
    if (taken) return Made::kTaken;
  }
  fd = openat(dir, name.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return errno == EEXIST ? Made::kTaken : Made::kFailed;
  if (fchmod(fd, 0600) != 0 || !LineWrittenAtOnce(fd, line)) {
    // Not left behind empty, where it would keep every later record out.
    struct stat made {}, named {};
    if (fstat(fd, &made) == 0 && fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        made.st_ino == named.st_ino && made.st_dev == named.st_dev)
      unlinkat(dir, name.c_str(), 0);
    close(fd);
    return Made::kFailed;
  }
  *fdOut = fd;
  return Made::kWithLine;
}

void Stop(RecordFile* record) {
  if (record->fd >= 0) close(record->fd);
  if (record->dir >= 0) close(record->dir);
  record->fd = -1;
  record->dir = -1;
}

// The file under the name, made with this line where there is none; false
// when there is none to be had. *written: the line is in it already.
bool TakeByName(RecordFile* record, const std::string& line, bool* written) {
  *written = false;
  record->turnOverTried = false;
  // Twice: another start may make the file between the look and the making.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool missing = false;
    record->fd = OpenExisting(record->dir, record->name, &missing);
    if (record->fd >= 0) return true;
    if (!missing) return false;
    switch (MakeNew(record->dir, record->name, line, &record->fd)) {
      case Made::kWithLine:
        *written = true;
        return true;
      case Made::kTaken:
        continue;
      case Made::kFailed:
        return false;
    }
  }
  return false;
}

// Under the file's own lock, and only while the name still names the file
// and it is still open for lines (another start may have turned it over
// meanwhile): NAME becomes NAME.1 and the file is made read-only, which
// tells every start still writing into it to go on under the name. True
// when the lines go on in the file under the name: this one was turned
// over, now or before.
bool TurnOver(const RecordFile& record) {
  if (!LockBriefly(record.fd)) return false;
  struct stat opened {}, named {};
  bool gone = fstat(record.fd, &opened) != 0 || !FitForRecord(opened) ||
              fstatat(record.dir, record.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
              opened.st_dev != named.st_dev || opened.st_ino != named.st_ino;
  if (!gone && opened.st_size > kRecordTurnOverBytes &&
      renameat(record.dir, record.name.c_str(), record.dir, (record.name + ".1").c_str()) == 0) {
    fchmod(record.fd, 0400);
    gone = true;
  }
  flock(record.fd, LOCK_UN);
  return gone;
}

// A write cut short by a full disk: the cut part is taken back while it is
// still the file's end, so that no part of a line is ever left.
void TakeBackCut(int fd, ssize_t written) {
  off_t end = lseek(fd, 0, SEEK_CUR);
  struct stat st {};
  if (end >= written && fstat(fd, &st) == 0 && st.st_size == end) {
    int ignored = ftruncate(fd, end - written);
    (void)ignored;
  }
}

}  // namespace

bool RecordFileOwnAlone(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool HasRecordForm(std::string_view text) {
  static constexpr std::string_view kTime = "0000-00-00T00:00:00+00:00\t";
  if (text.size() < kTime.size() + 2) return false;
  for (size_t i = 0; i < kTime.size(); ++i) {
    char want = kTime[i], got = text[i];
    bool fits = want == '0' ? got >= '0' && got <= '9' : want == '+' ? got == '+' || got == '-' : got == want;
    if (!fits) return false;
  }
  std::string_view path = text.substr(kTime.size());
  return path[0] == '/' || (path[0] == '-' && path[1] == '\t');
}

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

bool OpenRecord(const RecordPlace& place, RecordFile* record) {
  CloseRecord(record);
  if (place.folder.empty() || place.name.empty()) return false;
  record->dir = place.ownFolder ? OpenOwnFolder(place.folder)
                                : open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (record->dir < 0) return false;
  record->name = place.name;
  record->turnOverTried = false;
  bool missing = false;
  record->fd = OpenExisting(record->dir, record->name, &missing);
  if (record->fd < 0 && !missing) {
    Stop(record);
    return false;
  }
  return true;
}

void AppendRecord(RecordFile* record, const std::string& line) {
  if (record->dir < 0 || line.empty()) return;
  if (record->fd >= 0) {
    struct stat st {};
    if (fstat(record->fd, &st) != 0) return Stop(record);
    // Removed (a turn-over replaced the older file) or closed by a
    // turn-over: the line goes to the file under the name.
    bool gone = st.st_nlink == 0 || (st.st_mode & S_IWUSR) == 0;
    if (!gone && st.st_size > kRecordTurnOverBytes && !record->turnOverTried) {
      record->turnOverTried = true;
      gone = TurnOver(*record);
    }
    if (gone) {
      close(record->fd);
      record->fd = -1;
    }
  }
  if (record->fd < 0) {
    bool written = false;
    if (!TakeByName(record, line, &written)) return Stop(record);
    if (written) return;
  }
  ssize_t n = WriteOnce(record->fd, line);
  if (n == static_cast<ssize_t>(line.size())) return;
  // A full disk: nothing more this run, so no cut line is ever continued.
  if (n > 0) TakeBackCut(record->fd, n);
  Stop(record);
}

void CloseRecord(RecordFile* record) { Stop(record); }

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
