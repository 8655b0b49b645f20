#include "run/config_path.h"

#include "platform/host/dos_paths.h"
#include "platform/platform.h"
#include "run/run_state.h"

std::string ConfigFullPath() { return ExpandFileSpec(State.ConfigPath, ThePlatform().CurrentDir()); }
