// The user and group databases, read from /etc/passwd and /etc/group: the
// program is linked statically and makes no NSS look-ups, so a user known
// only to a directory service has no entry here (the callers then take the
// safe side: no private group, no folder of the user's own).
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct UserEntry {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;  // the primary group
  std::string home;
};
struct GroupEntry {
  std::string name;
  gid_t gid = 0;
  std::vector<std::string> members;
};

// The entry of uid; false when the file has none (or cannot be read).
bool LookUpUser(uid_t uid, UserEntry* user, const char* passwdFile = "/etc/passwd");
// The entry of gid; false when the file has none (or cannot be read).
bool LookUpGroup(gid_t gid, GroupEntry* group, const char* groupFile = "/etc/group");
// True when gid is the private group of uid: the user's primary group, named
// as the user, with no member but the user and no other account's primary
// group. Never where the name service takes users or groups from another
// source than these files (and systemd's), which could add a member.
// root: put before the user-record folders (tests).
bool IsPrivateGroup(uid_t uid, gid_t gid, const char* passwdFile = "/etc/passwd",
                    const char* groupFile = "/etc/group", const char* nsswitchFile = "/etc/nsswitch.conf",
                    const std::string& root = "");
// True when nsswitch.conf, read as the C library reads it, takes passwd and
// group from the files alone, or from systemd while it holds no user records
// (*.group, *.membership in its userdb folders under root) that could add a
// member; also when it is missing, as the C library then reads the files.
bool UsersFromFilesOnly(const char* nsswitchFile = "/etc/nsswitch.conf", const std::string& root = "");
