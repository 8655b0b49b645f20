/* The floor of running tasks: COUNT times, vfork and exec `/bin/sh -c :` and
   wait for it. What a task runner adds per task is measured against this.
   A second argument adds, one at a time, what TarnWick's task start does
   besides: "masked" blocks every signal across the vfork (the child
   unblocks them before the exec), "checked" looks for the command processor
   before each task as the per-line check does (the bare name in the current
   directory, then /bin/sh), "both" does the two. */
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static int masked, checked;

/* One task; a function of its own, so nothing of the caller's frame lives
   across the vfork. */
static __attribute__((noinline)) int RunOne(char** args) {
  sigset_t all, none, old;
  if (masked) {
    sigfillset(&all);
    sigemptyset(&none);
    sigprocmask(SIG_BLOCK, &all, &old);
  }
  pid_t pid = vfork();
  if (pid == 0) {
    if (masked) sigprocmask(SIG_SETMASK, &none, NULL);
    execve(args[0], args, environ);
    _exit(127);
  }
  if (masked) sigprocmask(SIG_SETMASK, &old, NULL);
  int status;
  return pid > 0 && waitpid(pid, &status, 0) == pid;
}

int main(int argc, char** argv) {
  int count = argc > 1 ? atoi(argv[1]) : 300;
  const char* mode = argc > 2 ? argv[2] : "";
  masked = strcmp(mode, "masked") == 0 || strcmp(mode, "both") == 0;
  checked = strcmp(mode, "checked") == 0 || strcmp(mode, "both") == 0;
  char here[PATH_MAX + 4] = "sh";
  if (checked && getcwd(here, PATH_MAX)) strcat(here, "/sh");
  char* args[] = {"/bin/sh", "-c", ":", NULL};
  struct stat st;
  for (int i = 0; i < count; ++i) {
    if (checked && stat(here, &st) != 0) stat("/bin/sh", &st);
    if (!RunOne(args)) return 1;
  }
  return 0;
}
