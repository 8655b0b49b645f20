/*
 * Reads a file piece by piece to its end; a read that fails midway keeps what came before.
 */
#include "platform/host/small_file.h"

#include <fcntl.h>
#include <unistd.h>

std::string ReadSmallFile(const char* path) {
  std::string text;
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return text;
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}
