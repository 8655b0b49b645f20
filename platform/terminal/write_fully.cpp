/*
 * Repeats write until no bytes are left, sorting a signal, a full descriptor and a real failure by
 * errno.
 */
#include "platform/terminal/write_fully.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

int WriteFully(int fd, const char* data, size_t size, void (*waited)()) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) {
      if (waited != nullptr) waited();
      continue;
    }
    // Without waited, EAGAIN is not retried: it falls through and is returned as the error.
    if (n < 0 && errno == EAGAIN && waited != nullptr) {
      pollfd pfd{fd, POLLOUT, 0};
      poll(&pfd, 1, 100);
      waited();
      continue;
    }
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

bool WriteWhole(int fd, const std::string& text) { return WriteFully(fd, text.data(), text.size()) == 0; }
