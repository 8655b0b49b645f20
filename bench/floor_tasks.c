/* The floor of running tasks: COUNT times, vfork and exec `/bin/sh -c :` and
   wait for it. What a task runner adds per task is measured against this. */
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/* One task; a function of its own, so nothing of the caller's frame lives
   across the vfork. */
static __attribute__((noinline)) int RunOne(char** args) {
  pid_t pid = vfork();
  if (pid == 0) {
    execve(args[0], args, environ);
    _exit(127);
  }
  int status;
  return pid > 0 && waitpid(pid, &status, 0) == pid;
}

int main(int argc, char** argv) {
  int count = argc > 1 ? atoi(argv[1]) : 300;
  char* args[] = {"/bin/sh", "-c", ":", NULL};
  for (int i = 0; i < count; ++i)
    if (!RunOne(args)) return 1;
  return 0;
}
