// Opening and closing the configuration file: its lines are run as the user's commands,
// so a file anyone else could have written, or one reached through a folder
// anyone else could have changed, is refused before it is read.
#include <string>

#include "platform/text/cp437.h"
#include "platform/host/dos_paths.h"
#include "platform/host/files.h"
#include "platform/host/trusted_path.h"
#include "platform/platform.h"
#include "run/config_file.h"
#include "run/config_path.h"
#include "run/config_reader.h"
#include "run/error_exit.h"
#include "run/run_state.h"
#include "run/search_messages.h"
#include "screens/presentation.h"

namespace {

const int kUserSearchLength = 49;  // "Searching for user-defined Configuration File ..."

std::string CannotOpenLine() {
  return " Missing Specified Configuration File:  " + Cp437FromOutside(ConfigFullPath());
}

// A missing file is said by the cannot-open line alone; any other reason
// (a permission, a descriptor's name that is not open) on a line of its own.
std::string WhyNotOpened(const std::string& reason) {
  return reason.empty() ? "" : "  Cannot open: " + Cp437FromOutside(reason);
}

// Why the opened file is not to be run; "" when it may be. A symbolic link
// was followed by the open, so this is the file it reaches.
std::string Distrust(const FileFacts& f) {
  if (!f.regular) return "not a regular file";
  // A root-owned file is not taken by another user either: the day could
  // not be marked on it.
  if (!f.ownedByUser) return "owned by another user";
  if (f.writableByOthers)
    return "writable by group or others (chmod go-w " + Cp437FromOutside(ConfigFullPath()) + ")";
  if (f.writableThroughList)
    return "writable by others through an access list (setfacl -b " + Cp437FromOutside(ConfigFullPath()) + ")";
  return "";
}

}  // namespace

ConfigRefusal OpenTrustedConfigFile() {
  // O_NONBLOCK: a FIFO or a device named as the file never blocks the open.
  std::string reason, folder;
  int fd = OpenByTrustedPath(ConfigOpenPath(), &reason, &folder);
  if (!folder.empty()) return {2, CannotOpenLine(), "  Not trusted: " + Cp437FromOutside(folder)};
  if (fd < 0) return {2, CannotOpenLine(), WhyNotOpened(reason)};

  FileFacts facts;
  if (!FactsOf(fd, &facts, &reason)) {
    std::string closing;
    CloseFile(fd, &closing);
    return {2, CannotOpenLine(), WhyNotOpened(reason)};
  }
  std::string refusal = Distrust(facts);
  if (!refusal.empty()) {
    CloseFile(fd, &reason);
    return {2, CannotOpenLine(), "  Not trusted: " + refusal};
  }

  State.ConfigFile = fd;
  State.ConfigDev = facts.dev;
  State.ConfigIno = facts.ino;
  ResetConfigReader();
  return {};
}

void CheckConfigFile() {
  std::string reason;
  if (!MakeBlocking(State.ConfigFile, &reason)) FatalError(reason);
  CheckConfigLines(State.ConfigFile);
}

void OpenConfigFile() {
  ConfigRefusal refusal = OpenTrustedConfigFile();
  if (State.UserConfigGiven) WipeSearchMessage(kUserSearchLength);
  if (refusal.code != 0) ErrorExit(refusal.code, refusal.line1, refusal.line2);
  // Before its stamp is read or touched.
  CheckConfigFile();
}

void CloseConfigFile() {
  int fd = State.ConfigFile;
  if (fd < 0) return;
  // Forgotten first: the fatal report's own end must not close it again.
  State.ConfigFile = -1;
  ResetConfigReader();
  std::string reason;
  if (!CloseFile(fd, &reason)) FatalError(reason);
}
