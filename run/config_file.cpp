// The configuration file's close.
#include "run/config_file.h"

#include <string>

#include "platform/host/files.h"
#include "run/config_io.h"
#include "run/error_exit.h"
#include "run/run_state.h"

void CloseConfigFile() {
  int fd = State.ConfigFile;
  if (fd < 0) return;
  // Forgotten first: the fatal report's own end must not close it again.
  State.ConfigFile = -1;
  ResetConfigReader();
  std::string reason;
  if (!CloseFile(fd, &reason)) FatalError(reason);
}
