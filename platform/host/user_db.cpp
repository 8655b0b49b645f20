#include "platform/host/user_db.h"

#include <dirent.h>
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

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r'; }

// The sources of one line as the C library reads it: the database name,
// optional blanks, ':', then names, each action in brackets passed over
// (`files[NOTFOUND=return]ldap` is two sources). false when the line names
// another database or is not a line the library would take.
bool SourcesOf(const std::string& line, std::vector<std::string>* sources) {
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  size_t nameStart = at;
  while (at < line.size() && !IsBlank(line[at]) && line[at] != ':') ++at;
  const std::string name = line.substr(nameStart, at - nameStart);
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (at >= line.size() || line[at] != ':' || (name != "passwd" && name != "group")) return false;
  for (++at; at < line.size();) {
    if (IsBlank(line[at])) {
      ++at;
    } else if (line[at] == '[') {
      size_t close = line.find(']', at);
      at = close == std::string::npos ? line.size() : close + 1;
    } else {
      size_t start = at;
      while (at < line.size() && !IsBlank(line[at]) && line[at] != '[') ++at;
      sources->push_back(line.substr(start, at - start));
    }
  }
  return true;
}

bool EndsWith(const std::string& text, const char* tail) {
  const std::string t(tail);
  return text.size() > t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// systemd's user records can add a member to a group that /etc/group shows
// without it: it stands for the files only while there are none.
bool UserRecordsExist(const std::string& root) {
  for (const char* dir : {"/etc/userdb", "/run/userdb", "/run/host/userdb", "/usr/local/lib/userdb", "/usr/lib/userdb"}) {
    DIR* d = opendir((root + dir).c_str());
    if (d == nullptr) continue;
    bool found = false;
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (EndsWith(name, ".group") || EndsWith(name, ".membership")) found = true;
      if (found) break;
    }
    closedir(d);
    if (found) return true;
  }
  return false;
}

}  // namespace

bool UsersFromFilesOnly(const char* nsswitchFile, const std::string& root) {
  std::string text;
  if (!ReadSmallFileIfThere(nsswitchFile, &text)) return false;
  bool systemd = false;
  for (std::string line : SplitOn(text, '\n')) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string> sources;
    if (!SourcesOf(line, &sources)) continue;
    for (const std::string& source : sources) {
      if (source == "systemd")
        systemd = true;
      else if (source != "files")
        return false;
    }
  }
  return !systemd || !UserRecordsExist(root);
}

bool IsPrivateGroup(uid_t uid, gid_t gid, const char* passwdFile, const char* groupFile, const char* nsswitchFile,
                    const std::string& root) {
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
    if (f.size() >= 4 && ParseId(f[3], &lineGid) && lineGid == gid && !(ParseId(f[2], &lineUid) && lineUid == uid))
      return false;
  }
  return UsersFromFilesOnly(nsswitchFile, root);
}
