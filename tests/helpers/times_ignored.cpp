// Runs a program on which every change of a file's times reports success
// and changes nothing, as some FUSE file systems do:
//   times_ignored PROGRAM ARGS...
#include "tests/helpers/calls_answered.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: times_ignored PROGRAM [ARGS...]\n");
    return 125;
  }
  // An errno of 0: the call is not made and returns 0.
  return RunWithCallsAnswered("times_ignored",
                              {
                                  {SYS_utimensat, 0},
#ifdef SYS_utimes
                                  {SYS_utimes, 0},
#endif
#ifdef SYS_utime
                                  {SYS_utime, 0},
#endif
#ifdef SYS_futimesat
                                  {SYS_futimesat, 0},
#endif
                              },
                              argv + 1);
}
