// Runs a program on a system whose kernel lacks getxattrat (before 6.13),
// so that a folder's access lists are read the older way:
//   no_getxattrat PROGRAM ARGS...
#include <cerrno>

#include "tests/helpers/calls_answered.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: no_getxattrat PROGRAM [ARGS...]\n");
    return 125;
  }
  return RunWithCallsAnswered("no_getxattrat", {{kGetxattratCall, ENOSYS}}, argv + 1);
}
