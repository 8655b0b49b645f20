#include "platform/host/access_list.h"

#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/host/user_db.h"

namespace {

// POSIX list tags and the write permission.
constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20;
constexpr uint16_t kWrite = 0x02;

// NFSv4 entry types, flags and the access bits that change a file's lines
// (or a folder's entries).
constexpr uint32_t kAllow = 0, kAlarm = 3;  // allow, deny, audit, alarm
constexpr uint32_t kInheritOnly = 0x08;
constexpr uint32_t kWriteData = 0x02, kAppendData = 0x04;

uint32_t Little(std::string_view b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}

uint32_t Big(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// getxattrat(2), Linux 6.13 on: an attribute of the entry at a path from a
// folder's descriptor, which may be an O_PATH one.
constexpr long kGetxattratCall = 464;
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

// An attribute of a folder open with O_PATH, which the f* calls refuse: as
// "." from the folder, where the kernel has that call and the user may
// search the folder, else through its name in /proc (a slower look-up,
// four names long). The first way's failures other than the answers below
// are asked again the second way, which decides.
ssize_t FolderAttribute(int fd, const char* name, void* into, size_t size) {
  static bool noAtCall = false;
  if (!noAtCall) {
    XattrArgs args{reinterpret_cast<uintptr_t>(into), static_cast<uint32_t>(size), 0};
    long got = syscall(kGetxattratCall, fd, ".", 0, name, &args, sizeof args);
    if (got >= 0 || errno == ENODATA || errno == ENOTSUP || errno == ERANGE) return got;
    if (errno == ENOSYS) noAtCall = true;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  return getxattr(path.c_str(), name, into, size);
}

// 1: the list was read into *bytes; 0: there is none; -1: it cannot be read.
int ReadList(int fd, bool opath, const char* name, std::string* bytes) {
  auto get = [&](void* into, size_t size) {
    return opath ? FolderAttribute(fd, name, into, size) : fgetxattr(fd, name, into, size);
  };
  for (int tries = 0; tries < 4; ++tries) {
    ssize_t size = get(nullptr, 0);
    if (size < 0) return errno == ENODATA || errno == ENOTSUP ? 0 : -1;
    bytes->assign(static_cast<size_t>(size), '\0');
    ssize_t got = get(bytes->data(), bytes->size());
    if (got >= 0) {
      bytes->resize(static_cast<size_t>(got));
      return 1;
    }
    if (errno == ENODATA || errno == ENOTSUP) return 0;
    if (errno != ERANGE) return -1;  // ERANGE: it grew between the two looks
  }
  return -1;
}

}  // namespace

ListWrites ParsePosixAccessList(std::string_view bytes) {
  ListWrites w;
  if (bytes.size() < 4 || (bytes.size() - 4) % 8 != 0 || Little(bytes, 0, 4) != 2) {
    w.malformed = true;
    return w;
  }
  for (size_t at = 4; at < bytes.size(); at += 8) {
    uint32_t tag = Little(bytes, at, 2);
    bool write = (Little(bytes, at + 2, 2) & kWrite) != 0;
    switch (tag) {
      case kUserObj:
      case kMask:  // limits the named entries only as long as no one changes it
        break;
      case kUser:
      case kGroup:
      case kOther:
        w.othersWrite |= write;
        break;
      case kGroupObj:
        w.groupWrite |= write;
        break;
      default:
        w.malformed = true;
    }
  }
  return w;
}

ListWrites ParseNfs4AccessList(std::string_view bytes) {
  ListWrites w;
  if (bytes.size() < 4) {
    w.malformed = true;
    return w;
  }
  uint32_t count = Big(bytes, 0);
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (bytes.size() - at < 16) {
      w.malformed = true;
      return w;
    }
    uint32_t type = Big(bytes, at), flags = Big(bytes, at + 4), mask = Big(bytes, at + 8);
    uint32_t length = Big(bytes, at + 12);
    at += 16;
    size_t padded = (static_cast<size_t>(length) + 3) / 4 * 4;
    if (length > bytes.size() - at || padded > bytes.size() - at || type > kAlarm) {
      w.malformed = true;
      return w;
    }
    std::string_view who = bytes.substr(at, length);
    at += padded;
    // A deny entry only takes away, and an inherited-only one is for what is
    // made in a folder, not for the folder.
    if (type != kAllow || (flags & kInheritOnly) != 0 || (mask & (kWriteData | kAppendData)) == 0) continue;
    if (who == "OWNER@") continue;
    if (who == "GROUP@")
      w.groupWrite = true;
    else
      w.othersWrite = true;  // EVERYONE@, a named user or a named group
  }
  if (at != bytes.size()) w.malformed = true;
  return w;
}

bool WritableThroughAccessList(int fd, bool opath, gid_t group) {
  struct Kind {
    const char* name;
    ListWrites (*parse)(std::string_view);
  };
  const Kind kinds[] = {{"system.posix_acl_access", ParsePosixAccessList}, {"system.nfs4_acl", ParseNfs4AccessList}};
  std::string bytes;
  bool groupWrite = false;
  for (const Kind& kind : kinds) {
    int found = ReadList(fd, opath, kind.name, &bytes);
    if (found < 0) return true;
    if (found == 0) continue;
    ListWrites w = kind.parse(bytes);
    if (w.malformed || w.othersWrite) return true;
    groupWrite |= w.groupWrite;
  }
  // The group file is read only for a list that needs it.
  return groupWrite && !IsPrivateGroup(geteuid(), group);
}
