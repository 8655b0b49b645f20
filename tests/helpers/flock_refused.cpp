// Runs a program on which every flock call fails with the given error, as on
// a file system that refuses the lock (a network file system and a read-only
// descriptor, say):  flock_refused ENOLCK|EBADF|ENOSYS PROGRAM ARGS...
#include <cerrno>
#include <cstring>

#include "tests/helpers/calls_answered.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: flock_refused ERRNO PROGRAM [ARGS...]\n");
    return 125;
  }
  unsigned err = std::strcmp(argv[1], "EBADF") == 0   ? EBADF
                 : std::strcmp(argv[1], "ENOSYS") == 0 ? ENOSYS
                                                       : ENOLCK;
  return RunWithCallsAnswered("flock_refused", {{SYS_flock, err}}, argv + 2);
}
