// Runs a program on which every read of an extended attribute fails with
// EIO, as on a file system whose access lists cannot be read:
//   xattr_refused PROGRAM ARGS...
#include <cerrno>

#include "tests/helpers/calls_answered.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xattr_refused PROGRAM [ARGS...]\n");
    return 125;
  }
  return RunWithCallsAnswered(
      "xattr_refused", {{SYS_getxattr, EIO}, {SYS_lgetxattr, EIO}, {SYS_fgetxattr, EIO}, {kGetxattratCall, EIO}},
      argv + 1);
}
