/* The floor of running tasks: COUNT times, vfork and exec `/bin/sh -c :` and
   wait for it. What a task runner adds per task is measured against this.
   A second argument adds, one at a time, what TarnWick's task start does
   besides: "masked" blocks every signal across the vfork (the child
   unblocks them before the exec), "checked" looks for the command processor
   before each task as the per-line check does (a stat of /bin/sh, the
   processor's own folder asked first, and whether this user may execute
   it), "both" does the two. "append FILE"
   writes a 78-byte line to FILE, opened with O_APPEND, after each task: the
   least a record of each task can cost; "checked-append FILE" makes the
   fstat the record makes before each line as well. */
#include <fcntl.h>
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
  int record = -1;
  int statFirst = strcmp(mode, "checked-append") == 0;
  if ((statFirst || strcmp(mode, "append") == 0) && argc > 3)
    record = open(argv[3], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  static const char line[79] =
      "/home/me/TARNWICK.CFG\ttask 1\texit 0\t00:00:00.00\t:\t2026-12-25 08:00:00 a line.\n";
  char here[PATH_MAX + 4] = "sh";
  if (checked && getcwd(here, PATH_MAX)) strcat(here, "/sh");
  char* args[] = {"/bin/sh", "-c", ":", NULL};
  struct stat st;
  for (int i = 0; i < count; ++i) {
    if (checked && (stat("/bin/sh", &st) != 0 || faccessat(AT_FDCWD, "/bin/sh", X_OK, AT_EACCESS) != 0))
      stat(here, &st);
    if (!RunOne(args)) return 1;
    if (record >= 0 && statFirst && fstat(record, &st) != 0) return 1;
    if (record >= 0 && write(record, line, 78) != 78) return 1;
  }
  return 0;
}
