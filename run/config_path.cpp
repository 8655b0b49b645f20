#include "run/config_path.h"

#include "platform/host/dos_paths.h"
#include "platform/platform.h"
#include "run/run_state.h"

std::string ConfigFullPath() { return ExpandFileSpec(State.ConfigPath, ThePlatform().CurrentDir()); }

std::string ConfigOpenPath() {
  const std::string& spec = State.ConfigPath;
  const std::string padded = "/" + spec + "/";
  // Without a ".." the kernel reaches the same file; the path is opened as
  // it stands.
  if (padded.find("/../") == std::string::npos) return spec;
  const bool absolute = !spec.empty() && spec[0] == '/';
  const std::string cwd = absolute ? "/" : WorkingDirectory();
  if (cwd.empty()) return spec;
  return ExpandFileSpec(spec, cwd);
}
