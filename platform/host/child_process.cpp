#include "platform/host/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

// Waits for the child; the owner of the terminal looks at each signal that
// cuts the wait short, and at each stop of the task's group (a Ctrl-Z stops
// the program with it, as a job-control shell does).
int WaitForChild(const TaskHandOver& handOver, pid_t child) {
  int status = -1;
  for (;;) {
    if (waitpid(child, &status, WUNTRACED) < 0) {
      if (errno != EINTR) return -1;
      handOver.interrupted();
      continue;
    }
    if (!WIFSTOPPED(status)) return status;
    handOver.stopped(child);
  }
}

int g_lastStatus = -1;

}  // namespace

int LastTaskStatus() { return g_lastStatus; }

int RunCommand(const std::string& path, const std::string& line, const TaskHandOver& handOver) {
  handOver.before();
  // Everything the child needs is made before the fork.
  char dashC[] = "-c";
  char* argv[] = {const_cast<char*>(path.c_str()), dashC, const_cast<char*>(line.c_str()), nullptr};
  char** env = environ;
  // vfork: the task starts without copying the program, so launching one
  // costs no more than the shell's own fork and exec. Every signal stays
  // blocked until the child's one call, so no handler runs in the child
  // before it could know it is one; from then on the handlers see that they
  // run in a child and act as the default would. The exec puts every
  // caught signal back to its default (SIGINT, SIGQUIT and SIGPIPE are
  // caught, never ignored, for this), and what the program was started to
  // ignore stays ignored. SIGTERM and SIGHUP wait until the child is known,
  // so they reach it.
  sigset_t all, none, old;
  sigfillset(&all);
  sigemptyset(&none);
  const int tty = handOver.terminalForTask();
  const bool termIgnored = handOver.ignoredAtStart(SIGTERM);
  const bool chldIgnored = handOver.ignoredAtStart(SIGCHLD);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigprocmask(SIG_BLOCK, &all, &old);
  pid_t child = vfork();
  if (child == 0) {
    // Its own group, the terminal's foreground before anything of it runs
    // (SIGTTOU is blocked, so the change is allowed from outside the
    // foreground). The parent resumes only once the child has called exec
    // or ended, so the group is always made by then: the parent's own
    // setpgid would only be refused (EACCES after the exec).
    setpgid(0, 0);
    if (tty >= 0) tcsetpgrp(tty, getpid());
    // SIGTERM is the program's even when it was started ignored; the task
    // still inherits the ignoring.
    if (termIgnored) sigaction(SIGTERM, &ignore, nullptr);
    // Likewise SIGCHLD, which the program takes back to wait for its tasks.
    if (chldIgnored) sigaction(SIGCHLD, &ignore, nullptr);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path.c_str(), argv, env);
    _exit(127);  // a task that cannot start is not reported
  }
  if (child > 0) handOver.started(child);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  int status = child > 0 ? WaitForChild(handOver, child) : -1;
  g_lastStatus = status;
  handOver.after();
  return status;
}
