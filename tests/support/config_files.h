// Real files for the configuration-file and datestamp tests: a private
// temporary directory made the current one for the test, files written with
// the mode asked for, and their stamps read and set.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/dos_filetime.h"
#include "platform/host/dos_paths.h"
#include "platform/host/lock.h"
#include "platform/display/screen.h"
#include "tests/support/golden.h"
#include "tests/support/screen_cells.h"
#include "tests/support/temp_files.h"

// Made the current directory for the test; the old one is current again at
// the end, before the directory goes.
class TempDir : public testfiles::ScratchDir {
 public:
  TempDir() : ScratchDir(testfiles::UnderTmpdir("tarnwick_cfg_XXXXXX")) {
    old_ = WorkingDirectory();
    if (chdir(path.c_str()) != 0) ADD_FAILURE() << "chdir: " << std::strerror(errno);
  }
  ~TempDir() {
    if (chdir(old_.c_str()) != 0) ADD_FAILURE() << "chdir back: " << std::strerror(errno);
  }

 private:
  std::string old_;
};

using testfiles::ReadWhole;
using testfiles::WriteFile;

// The file's stamp in the packed form, read by path.
inline uint32_t StampOf(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0xFFFFFFFF;
  uint32_t packed = ReadFileStamp(fd);
  close(fd);
  return packed;
}

inline void SetStamp(const std::string& path, const DosDate& date, const DosTime& time) {
  testfiles::SetMtime(path, UnixFromFat(PackFat(date, time)));
}

// Whether another start could take the run lock of this file now: it opens
// the file anew, as another start does, and tries the lock.
inline bool RunLockFree(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  RunLock other = OpenRunLock(fd);
  bool free = TryRunLock(&other) && other.missing.empty();
  ReleaseRunLock(&other);
  close(fd);
  return free;
}

// The screen row holding this text (UTF-8), 0 when none does.
inline int RowWith(const Screen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows; ++row)
    if (RowText(screen, row).find(text) != std::string::npos) return row;
  return 0;
}

#include <optional>

#include "tests/support/scripted_platform.h"

// Keeps the screen as it stood when the task runner first cleared it: the
// first checkpoint with the run message on it, so the screens of a due run
// can be looked at afterwards.
struct CapturingPlatform : ScriptedPlatform {
  std::optional<Screen> first;
  void ScreenCheckpoint(Screen& screen) override {
    ScriptedPlatform::ScreenCheckpoint(screen);
    if (!first && RowWith(screen, "TarnWick Tasks (Datestamp") != 0) first = screen;
  }
};
