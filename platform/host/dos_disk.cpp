// Free and total bytes of a file system, and where it is mounted: by
// statmount where the kernel has it, else from /proc/self/mountinfo.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/host/dos_disk.h"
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

// The kernel's statx record, which the C library's headers give without the
// mount id, and the statmount call, which they do not have at all.
struct StatxTime {
  int64_t sec;
  uint32_t nsec;
  int32_t reserved;
};
struct KernelStatx {
  uint32_t mask, blksize;
  uint64_t attributes;
  uint32_t nlink, uid, gid;
  uint16_t mode, spare0;
  uint64_t ino, size, blocks, attributesMask;
  StatxTime atime, btime, ctime, mtime;
  uint32_t rdevMajor, rdevMinor, devMajor, devMinor;
  uint64_t mountId;
  uint64_t spare[13];
};
static_assert(offsetof(KernelStatx, mountId) == 0x90 && sizeof(KernelStatx) == 0x100);

constexpr unsigned kStatxMountId = 0x1000;        // the id /proc/self/mountinfo shows
constexpr unsigned kStatxMountIdUnique = 0x4000;  // the one statmount takes (6.8 on)

struct MountIdRequest {
  uint32_t size;
  uint32_t spare;
  uint64_t mountId;
  uint64_t param;
};
constexpr uint64_t kStatmountMountPoint = 0x10;
// What statmount returns before its strings: the fields wanted here, at
// their places; the strings start after the fixed part.
constexpr size_t kStatmountMaskAt = 8;
constexpr size_t kStatmountPointAt = 108;
constexpr size_t kStatmountStrings = 512;
#if defined(SYS_statmount)
constexpr long kStatmountCall = SYS_statmount;
#elif defined(__alpha__) || defined(__mips__)
constexpr long kStatmountCall = -1;  // numbered apart there: mountinfo serves
#else
constexpr long kStatmountCall = 457;  // the same on every other architecture
#endif

bool StatxOf(const std::string& dir, unsigned want, KernelStatx* sx) {
  *sx = KernelStatx{};
  return syscall(SYS_statx, AT_FDCWD, dir.c_str(), 0, want, sx) == 0;
}

// The mount point statmount gives for a unique mount id; "" on any failure
// (an older kernel, a filter that refuses the call), which mountinfo covers.
std::string StatmountPoint(uint64_t mountId) {
  if (kStatmountCall < 0) return "";
  MountIdRequest req{sizeof(MountIdRequest), 0, mountId, kStatmountMountPoint};
  std::vector<char> buf(kStatmountStrings + PATH_MAX);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (syscall(kStatmountCall, &req, buf.data(), buf.size(), 0) == 0) {
      uint64_t mask = 0;
      uint32_t at = 0;
      std::memcpy(&mask, buf.data() + kStatmountMaskAt, sizeof mask);
      std::memcpy(&at, buf.data() + kStatmountPointAt, sizeof at);
      if (!(mask & kStatmountMountPoint) || kStatmountStrings + at >= buf.size()) return "";
      const char* point = buf.data() + kStatmountStrings + at;
      return std::string(point, strnlen(point, buf.size() - kStatmountStrings - at));
    }
    if (errno != EOVERFLOW) return "";
    buf.resize(kStatmountStrings + (1u << 16));
  }
  return "";
}

struct MountLine {
  uint64_t id = 0;
  unsigned major = 0, minor = 0;
  std::string point;
};

// "major:minor", read without the scanf family (its code and its pages are
// more than the rest of a start needs).
bool ReadDevice(std::string_view device, unsigned* major, unsigned* minor) {
  const char* end = device.data() + device.size();
  auto [colon, e1] = std::from_chars(device.data(), end, *major);
  if (e1 != std::errc() || colon == end || *colon != ':') return false;
  auto [rest, e2] = std::from_chars(colon + 1, end, *minor);
  return e2 == std::errc() && rest == end;
}

// Each line of mountinfo: "id parent major:minor root point ...".
template <typename Visit>
void EachMount(const std::string& info, Visit visit) {
  std::string_view all(info);
  while (!all.empty()) {
    size_t eol = all.find('\n');
    std::string_view line = all.substr(0, eol);
    all.remove_prefix(eol == std::string_view::npos ? all.size() : eol + 1);
    size_t pos = 0;
    std::string_view fields[5];
    for (auto& f : fields) f = NextField(line, &pos);
    if (fields[4].empty()) continue;
    MountLine m;
    if (!ReadDevice(fields[2], &m.major, &m.minor)) continue;
    std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), m.id);
    m.point = Unescape(std::string(fields[4]));
    visit(m);
  }
}

// Without a mount id: the longest mount of the same device that holds the
// path; on file systems whose devices do not match their mount entries
// (btrfs subvolumes), the longest mount that holds the path at all.
std::string MountByDevice(const std::string& info, const std::string& dir, unsigned major, unsigned minor) {
  std::string path = RealPath(dir);
  if (path.empty()) return "/";
  std::string best, bestAnyDevice;
  EachMount(info, [&](const MountLine& m) {
    if (!HoldsPath(m.point, path)) return;
    if (m.point.size() > bestAnyDevice.size()) bestAnyDevice = m.point;
    if (m.major == major && m.minor == minor && m.point.size() > best.size()) best = m.point;
  });
  if (!best.empty()) return best;
  if (!bestAnyDevice.empty()) return bestAnyDevice;
  return "/";
}

// From mountinfo: the mount of that id, so both ways name the same mount.
std::string MountFromInfo(const std::string& dir, uint64_t mountId, unsigned major, unsigned minor) {
  std::string info = ReadSmallFile("/proc/self/mountinfo");
  if (info.empty()) return "/";
  std::string found;
  if (mountId != 0) {
    EachMount(info, [&](const MountLine& m) {
      if (m.id == mountId) found = m.point;
    });
  }
  return found.empty() ? MountByDevice(info, dir, major, minor) : found;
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
  KernelStatx sx;
  if (!StatxOf(dir, kStatxMountIdUnique, &sx)) {
    // No such directory, or no statx (refused by a filter): stat tells which.
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) return "/";
    return MountFromInfo(dir, 0, major(st.st_dev), minor(st.st_dev));
  }
  uint64_t oldId = 0;
  if (sx.mask & kStatxMountIdUnique) {
    std::string point = StatmountPoint(sx.mountId);
    if (!point.empty()) return point;
    KernelStatx old;
    if (StatxOf(dir, kStatxMountId, &old) && (old.mask & kStatxMountId)) oldId = old.mountId;
  } else if (sx.mask & kStatxMountId) {
    oldId = sx.mountId;  // a kernel before the unique id
  }
  return MountFromInfo(dir, oldId, sx.devMajor, sx.devMinor);
}
