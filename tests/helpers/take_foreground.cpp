// A task that makes a process group of its own the terminal's foreground and
// ends without giving it back, as a program that runs jobs of its own may.
//   take_foreground FILE    writes "took the foreground" to FILE once it has
#include <signal.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  signal(SIGTTOU, SIG_IGN);
  if (setpgid(0, 0) != 0 || tcsetpgrp(0, getpgrp()) != 0) {
    std::perror("take_foreground");
    return 1;
  }
  std::FILE* note = argc > 1 ? std::fopen(argv[1], "w") : nullptr;
  if (note == nullptr) return 1;
  std::fputs("took the foreground\n", note);
  return std::fclose(note) == 0 ? 0 : 1;
}
