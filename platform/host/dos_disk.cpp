// Free and total bytes of a file system, and where it is mounted.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/host/dos.h"
#include "platform/host/small_file.h"

namespace {

int64_t Bytes(uint64_t blocks, uint64_t blockSize) {
  if (blockSize != 0 && blocks > static_cast<uint64_t>(INT64_MAX) / blockSize) return INT64_MAX;
  return static_cast<int64_t>(blocks * blockSize);
}

// The kernel writes blanks, tabs, newlines and backslashes in mount points
// as three octal digits after a backslash ("\040").
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool octal = true;
      for (size_t k = 1; k <= 3; ++k)
        if (field[i + k] < '0' || field[i + k] > '7') octal = false;
      if (octal) {
        out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// True when mount is path itself or a directory above it, by whole names
// ("/home" holds "/home/me", not "/homework").
bool HoldsPath(const std::string& mount, const std::string& path) {
  if (mount == "/") return !path.empty() && path[0] == '/';
  if (path.compare(0, mount.size(), mount) != 0) return false;
  return path.size() == mount.size() || path[mount.size()] == '/';
}

// The next blank-separated field of a line, advancing pos.
std::string_view NextField(std::string_view line, size_t* pos) {
  size_t start = line.find_first_not_of(' ', *pos);
  if (start == std::string_view::npos) {
    *pos = line.size();
    return {};
  }
  size_t end = line.find(' ', start);
  if (end == std::string_view::npos) end = line.size();
  *pos = end;
  return line.substr(start, end - start);
}

std::string RealPath(const std::string& dir) {
  char* resolved = realpath(dir.c_str(), nullptr);
  if (!resolved) return "";
  std::string out(resolved);
  free(resolved);
  return out;
}

}  // namespace

void DiskFigures(const std::string& dir, int64_t* freeBytes, int64_t* totalBytes) {
  struct statvfs fs {};
  if (dir.empty() || statvfs(dir.c_str(), &fs) != 0) {
    *freeBytes = -1;
    *totalBytes = -1;
    return;
  }
  *freeBytes = Bytes(fs.f_bavail, fs.f_frsize);
  *totalBytes = Bytes(fs.f_blocks, fs.f_frsize);
}

std::string MountPointOf(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return "/";
  std::string path = RealPath(dir);
  if (path.empty()) return "/";

  std::string info = ReadSmallFile("/proc/self/mountinfo");
  if (info.empty()) return "/";
  // The longest mount of the same device that holds the path; on file
  // systems whose devices do not match their mount entries (btrfs
  // subvolumes), the longest mount that holds the path at all.
  std::string best, bestAnyDevice;
  std::string_view all(info);
  while (!all.empty()) {
    size_t eol = all.find('\n');
    std::string_view line = all.substr(0, eol);
    all.remove_prefix(eol == std::string_view::npos ? all.size() : eol + 1);
    size_t pos = 0;
    std::string_view fields[5];
    for (auto& f : fields) f = NextField(line, &pos);
    if (fields[4].empty()) continue;
    std::string device(fields[2]);
    std::string mountPoint(fields[4]);
    unsigned maj = 0, min = 0;
    if (std::sscanf(device.c_str(), "%u:%u", &maj, &min) != 2) continue;
    mountPoint = Unescape(mountPoint);
    if (!HoldsPath(mountPoint, path)) continue;
    if (mountPoint.size() > bestAnyDevice.size()) bestAnyDevice = mountPoint;
    if (maj == major(st.st_dev) && min == minor(st.st_dev) && mountPoint.size() > best.size())
      best = mountPoint;
  }
  if (!best.empty()) return best;
  if (!bestAnyDevice.empty()) return bestAnyDevice;
  return "/";
}
