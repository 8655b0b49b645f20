// Opening the configuration file: its lines are run as the user's commands,
// so a file anyone else could have written is refused before it is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "run/config_file.h"
#include "run/config_io.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "screens/presentation.h"

namespace {

const int kUserSearchLength = 49;  // "Searching for user-defined Configuration File ..."

std::string CannotOpenLine() {
  return " Missing Specified Configuration File:  " + Cp437FromOutside(ConfigFullPath());
}

// Why the opened file is not to be run; "" when it may be. A symbolic link
// was followed by the open, so this is the file it reaches.
std::string Distrust(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // A root-owned file is not taken by another user either: the day could
  // not be marked on it.
  if (st.st_uid != geteuid()) return "owned by another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    return "writable by group or others (chmod go-w " + Cp437FromOutside(ConfigFullPath()) + ")";
  return "";
}

}  // namespace

std::string ConfigFullPath() { return ExpandFileSpec(State.ConfigPath, P().CurrentDir()); }

void OpenConfigFile() {
  // O_NONBLOCK: a FIFO or a device named as the file never blocks the open.
  int fd = open(State.ConfigPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (State.UserConfigGiven) WipeLine(kUserSearchLength);
  if (fd < 0) ErrorExit(2, CannotOpenLine(), "");

  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    ErrorExit(2, CannotOpenLine(), "");
  }
  std::string refusal = Distrust(st);
  if (!refusal.empty()) {
    close(fd);
    ErrorExit(2, CannotOpenLine(), "  Not trusted: " + refusal);
  }

  State.ConfigFile = fd;
  State.ConfigDev = static_cast<unsigned long long>(st.st_dev);
  State.ConfigIno = static_cast<unsigned long long>(st.st_ino);
  ResetConfigReader();
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) FatalError(std::strerror(errno));
  // Before its stamp is read or touched.
  CheckConfigLines(fd);
}
