// Environment lookups.
#include <sys/stat.h>

#include <cstdlib>

#include "platform/host/dos_env.h"
#include "platform/host/dos_paths.h"

std::string EnvValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

}  // namespace

// Every POSIX system has /bin/sh, as every DOS system had COMSPEC set.
std::string CommandProcessorPath(const std::string& comspecValue, const std::string& pathValue) {
  if (comspecValue.empty()) return "/bin/sh";
  if (comspecValue.find('/') != std::string::npos) return comspecValue;
  // Empty and relative entries mean the current directory, which someone
  // else may own: they are passed over.
  const std::string dirs = pathValue.empty() ? "/usr/bin:/bin" : pathValue;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string entry = dirs.substr(start, end - start);
    if (!entry.empty() && entry[0] == '/') {
      const std::string candidate = SearchCandidate(entry, comspecValue);
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return comspecValue;
}
