// Real files for tests: private temporary directories, files written with
// an exact mode and read back whole, and modification times set.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace testfiles {

// A mkdtemp template for this name under $TMPDIR, or /tmp when that is unset.
inline std::string UnderTmpdir(const std::string& name) {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/" + name;
}

// Makes a directory from a mkdtemp template; its path with no links in it,
// "" when it cannot be made (errno says why).
inline std::string MakeTempDir(std::string templ) {
  if (!mkdtemp(templ.data())) return "";
  char* real = realpath(templ.c_str(), nullptr);
  if (real) {
    templ = real;
    free(real);
  }
  return templ;
}

// A directory of the test's own (0700), removed with all it holds at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& templ) : path(MakeTempDir(templ)) {
    if (path.empty()) {
      ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
      return;
    }
    chmod(path.c_str(), 0700);
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string path;
};

// Writes the file (its missing parents made) with exactly this mode; the
// umask plays no part.
inline void WriteFile(const std::string& path, const std::string& content, mode_t mode = 0600) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path << ": " << std::strerror(errno);
}

// The whole file, "" when it cannot be read.
inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// Sets the modification time to the second; the access time is left alone.
inline void SetMtime(const std::string& path, time_t when) {
  struct timespec times[2] = {};
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = when;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path << ": " << std::strerror(errno);
}

// Gives the file a group that is not its owner's private group, so that its
// group write bit counts as someone else's; false where only root could.
inline bool GiveSharedGroup(const std::string& path) {
  return geteuid() == 0 && chown(path.c_str(), static_cast<uid_t>(-1), 65534) == 0;
}

// Noon of the local day before today: a day back by the date whatever the
// length of the day between (on a 25-hour day "24 hours ago" can be today).
inline time_t NoonYesterday() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  tm.tm_mday -= 1;
  tm.tm_hour = 12;
  tm.tm_min = tm.tm_sec = 0;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

// A private configuration file (0600) whose tasks are due: both its times
// set to noon of yesterday.
inline void WriteDue(const std::string& path, const std::string& content) {
  WriteFile(path, content);
  struct timespec times[2] = {};
  times[0].tv_sec = times[1].tv_sec = NoonYesterday();
  EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path << ": " << std::strerror(errno);
}

// The same as dir/TARNWICK.CFG, the name the default search finds.
inline std::string WriteDueConfig(const std::string& dir, const std::string& text) {
  std::string path = dir + "/TARNWICK.CFG";
  WriteDue(path, text);
  return path;
}

}  // namespace testfiles
