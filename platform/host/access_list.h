// Access lists: the mode bits are not the whole story of who can write a
// file or a folder. A POSIX list (setfacl) can give another user or group
// write while ls shows only the list's mask in the group bits, and an NFSv4
// list can give it to anyone at all.
#pragma once
#include <sys/types.h>

#include <string_view>

// What one list says about writing.
struct ListWrites {
  bool malformed = false;   // not a list of its kind: taken as one that cannot be read
  bool othersWrite = false; // a named user or group, or everyone, may write (or append)
  bool groupWrite = false;  // the owning group may write
};

// system.posix_acl_access: a little-endian version 2 header of 4 bytes,
// then entries of 8 bytes: tag (2), permissions (2), id (4).
ListWrites ParsePosixAccessList(std::string_view bytes);
// system.nfs4_acl: XDR, big-endian: a count, then per entry its type, flags,
// access mask and the principal as a length-prefixed string padded to 4.
ListWrites ParseNfs4AccessList(std::string_view bytes);

// True when the lists of the open descriptor let anyone but its owner write
// it: a named entry with write, write for an owning group that is not the
// user's private group, or a list that cannot be read for another reason
// than its absence. An O_PATH descriptor (opath), which fgetxattr refuses,
// must be a folder's: it is read as "." from it, or through its
// /proc/self/fd name.
bool WritableThroughAccessList(int fd, bool opath, gid_t group);
