/*
 * Opens a record file for reading in two steps: the folder first, then the file by name inside
 * that open folder. The folder is closed again before the file's own checks, which need only its
 * descriptor.
 */
#include "platform/host/record_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/host/own_folder.h"

namespace {

int OpenFolder(const RecordPlace& place) {
  // A link is refused only for the default folder; one the user named may be a link.
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (place.ownFolder ? O_NOFOLLOW : 0);
  int dir = open(place.folder.c_str(), flags);
  if (dir >= 0 && place.ownFolder && !IsPrivateFolder(dir, place.folder, nullptr)) {
    close(dir);
    return -1;
  }
  return dir;
}

}  // namespace

int OpenRecordToRead(const RecordPlace& place, bool older) {
  if (place.folder.empty() || place.name.empty()) return -1;
  int dir = OpenFolder(place);
  if (dir < 0) return -1;
  std::string name = older ? place.name + ".1" : place.name;
  struct stat st {};
  int fd = -1;
  // Looked at before the open, so no device is ever opened.
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
    fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  close(dir);
  // Looked at again through the descriptor, since the name may have changed hands between look and
  // open.
  if (fd >= 0 && (fstat(fd, &st) != 0 || !RecordFileOwnAlone(st))) {
    close(fd);
    return -1;
  }
  return fd;
}
