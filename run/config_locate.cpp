// Finding the configuration file: the one named on the command line, or the
// default file in the current directory or along PATH.
#include <string>

#include "platform/host/dos_paths.h"
#include "platform/platform.h"
#include "run/config_file.h"
#include "run/error_exit.h"
#include "run/run_state.h"
#include "run/search_messages.h"
#include "screens/presentation.h"

namespace {

// POSIX names are case-sensitive: the default name in its two usual spellings.
const char* const kDefaultSpellings[] = {"TARNWICK.CFG", "tarnwick.cfg"};

// The first spelling of the default name that names a file (not a
// directory) in this PATH entry; "" when neither does.
std::string LookIn(const std::string& entry) {
  for (const char* name : kDefaultSpellings) {
    std::string candidate = SearchCandidate(entry, name);
    if (IsFoundFile(candidate)) return candidate;
  }
  return "";
}

// The current directory first, then each ":"-separated PATH entry in order
// (an empty entry is the current directory).
std::string FindDefaultFile() {
  std::string hit = LookIn("");
  if (!hit.empty()) return hit;
  std::string path = ThePlatform().GetEnv("PATH");
  if (path.empty()) return "";
  size_t start = 0;
  while (true) {
    size_t end = path.find(':', start);
    std::string entry = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    hit = LookIn(entry);
    if (!hit.empty()) return hit;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

}  // namespace

ConfigRefusal FindConfigFile() {
  // The named file is opened as typed; it is never searched for.
  if (!State.UserConfigGiven) {
    std::string hit = FindDefaultFile();
    if (hit.empty()) return {3, " Configuration File (TARNWICK.CFG) not found in current dir or PATH!", ""};
    State.ConfigPath = hit;
  }
  // Nothing is cut: a shortened name would name another file.
  PathParts parts = SplitPath(State.ConfigPath);
  State.ConfigDir = parts.dir;
  State.ConfigName = parts.name;
  State.ConfigExt = parts.ext;
  State.ConfigPath = State.ConfigDir + State.ConfigName + State.ConfigExt;
  return {};
}

void LocateConfigFile() {
  SearchMessage(State.UserConfigGiven ? kUserSearch : kDefaultSearch);
  ConfigRefusal refusal = FindConfigFile();
  if (!State.UserConfigGiven) WipeSearchMessage(static_cast<int>(sizeof kDefaultSearch - 1));
  if (refusal.code != 0) ErrorExit(refusal.code, refusal.line1, refusal.line2);
}
