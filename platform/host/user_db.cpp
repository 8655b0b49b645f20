/*
 * Finds users and groups by numeric id in colon-separated text files, and decides from them
 * whether a group belongs to one user alone. LookUpUser and LookUpGroup share FindEntry, which
 * reads the file again on each call, so nothing is kept between calls. IsPrivateGroup builds on
 * both, then scans the passwd file once more and asks UsersFromFilesOnly last; the first condition
 * that fails gives false.
 */
#include "platform/host/user_db.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/host/small_file.h"

namespace {

std::vector<std::string> SplitOn(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(sep, start);
    // Empty fields are kept, so ann:x:1000:1000::/home/ann: gives seven, and empty text gives one
    // empty part, never an empty list.
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// A decimal id field; false for anything else (an empty or signed field).
bool ParseId(const std::string& field, unsigned long* id) {
  if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return false;
  *id = std::strtoul(field.c_str(), nullptr, 10);
  return true;
}

// The fields of the first line whose third field is id, with at least
// minFields fields.
bool FindEntry(const char* path, unsigned long id, size_t minFields, std::vector<std::string>* fields) {
  for (const std::string& line : SplitOn(ReadSmallFile(path), '\n')) {
    std::vector<std::string> f = SplitOn(line, ':');
    unsigned long lineId = 0;
    // The size check comes first so that f[2] exists; the callers ask for 7 and 4 fields, which
    // also covers the later ones they read.
    if (f.size() >= minFields && ParseId(f[2], &lineId) && lineId == id) {
      *fields = std::move(f);
      return true;
    }
  }
  return false;
}

// The file's text; true with "" when there is no such file, false when it
// is there but cannot be read.
bool ReadSmallFileIfThere(const char* path, std::string* text) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // Only a missing file passes as empty text; a refusal such as EACCES gives false, and
  // UsersFromFilesOnly then answers false.
  if (fd < 0) return errno == ENOENT;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text->append(buf, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

}  // namespace

bool LookUpUser(uid_t uid, UserEntry* user, const char* passwdFile) {
  std::vector<std::string> f;
  unsigned long gid = 0;
  if (!FindEntry(passwdFile, uid, 7, &f) || !ParseId(f[3], &gid)) return false;
  user->name = f[0];
  user->uid = uid;
  user->gid = static_cast<gid_t>(gid);
  user->home = f[5];
  return true;
}

bool LookUpGroup(gid_t gid, GroupEntry* group, const char* groupFile) {
  std::vector<std::string> f;
  if (!FindEntry(groupFile, gid, 4, &f)) return false;
  group->name = f[0];
  group->gid = gid;
  group->members.clear();
  // Splitting an empty field would give one member with an empty name, which IsPrivateGroup would
  // take for another user.
  if (!f[3].empty()) group->members = SplitOn(f[3], ',');
  return true;
}

bool UsersFromFilesOnly(const char* nsswitchFile) {
  std::string text;
  if (!ReadSmallFileIfThere(nsswitchFile, &text)) return false;
  for (std::string line : SplitOn(text, '\n')) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string> words;
    for (size_t at = 0; (at = line.find_first_not_of(" \t", at)) != std::string::npos;) {
      size_t end = line.find_first_of(" \t", at);
      words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
      // After the last word this is npos, from where the next search finds nothing and the loop
      // ends.
      at = end;
    }
    if (words.empty() || (words[0] != "passwd:" && words[0] != "group:")) continue;
    for (size_t i = 1; i < words.size(); ++i) {
      const std::string& source = words[i];
      if (source[0] == '[') {  // an action such as [NOTFOUND=return], to its closing bracket
        while (i < words.size() && words[i].back() != ']') ++i;
        // i now rests on the word that closes the action, perhaps not the one that opened it; the
        // for loop steps past it.
        continue;
      }
      if (source != "files" && source != "systemd") return false;
    }
  }
  return true;
}

bool IsPrivateGroup(uid_t uid, gid_t gid, const char* passwdFile, const char* groupFile, const char* nsswitchFile) {
  UserEntry user;
  GroupEntry group;
  if (!LookUpUser(uid, &user, passwdFile) || user.gid != gid) return false;
  if (!LookUpGroup(gid, &group, groupFile) || group.name != user.name) return false;
  for (const std::string& member : group.members)
    if (member != user.name) return false;
  // A member by primary group is listed in the passwd file alone.
  for (const std::string& line : SplitOn(ReadSmallFile(passwdFile), '\n')) {
    std::vector<std::string> f = SplitOn(line, ':');
    unsigned long lineUid = 0, lineGid = 0;
    // With uid 1000 and gid 1000, a line with uid 1001 and primary gid 1000 gives false; a second
    // name for uid 1000 does not.
    if (f.size() >= 4 && ParseId(f[3], &lineGid) && lineGid == gid && !(ParseId(f[2], &lineUid) && lineUid == uid))
      return false;
  }
  return UsersFromFilesOnly(nsswitchFile);
}
