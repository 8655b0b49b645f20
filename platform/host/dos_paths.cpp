// Search candidates, file-spec expansion and splitting.
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host/dos_paths.h"

bool IsFoundFile(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string WhyNotRunnable(const std::string& path) {
  struct stat st {};
  if (path.empty()) return std::strerror(ENOENT);
  if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
  // A folder, a FIFO or a device is refused by exec as a file without the
  // right to run it is.
  if (!S_ISREG(st.st_mode)) return std::strerror(EACCES);
  if (faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) return std::strerror(errno);
  return "";
}

std::string SearchCandidate(const std::string& entry, const std::string& name) {
  if (entry.empty()) return name;
  if (entry.back() == '/') return entry + name;
  return entry + "/" + name;
}

// Resolved by the text alone: symbolic links are not followed, and ".." at
// the root stays at the root.
std::string ExpandFileSpec(const std::string& spec, const std::string& cwd) {
  bool absolute = !spec.empty() && spec[0] == '/';
  // With no current directory to put before it, a relative spec names
  // nothing that can be shown as a path: it stays as it was given.
  if (!absolute && cwd.empty()) return spec;
  std::string base = cwd[0] != '/' ? "/" + cwd : cwd;
  std::string full = absolute ? spec : base + "/" + spec;
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!part.empty() && part != ".") {
      names.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : names) out += "/" + part;
  bool trailingSlash = spec.empty() || spec.back() == '/';
  if (out.empty() || trailingSlash) out += "/";
  return out;
}

PathParts SplitPath(const std::string& path) {
  PathParts parts;
  size_t slash = path.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  parts.dir = path.substr(0, nameStart);
  size_t dot = path.find('.', nameStart);
  if (dot == std::string::npos) {
    parts.name = path.substr(nameStart);
  } else {
    parts.name = path.substr(nameStart, dot - nameStart);
    parts.ext = path.substr(dot);
  }
  return parts;
}

// A directory that has been removed, or one outside the process's root
// (which reads as "(unreachable)..."), has no path: "", never "/", which
// would name another directory.
std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (true) {
    if (getcwd(buffer.data(), buffer.size())) {
      std::string dir(buffer.data());
      return !dir.empty() && dir[0] == '/' ? dir : "";
    }
    if (errno != ERANGE || buffer.size() > (1u << 20)) return "";
    buffer.resize(buffer.size() * 2);
  }
}
