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
// Written by the child, which shares the program's memory until its exec,
// when the exec fails: the reason the task could not start.
volatile int g_startError = 0;

// Every catchable signal at its default in the task, whatever the program
// was started with: a SIGPIPE ignored by whoever started the program must
// not reach `yes | head -1`. In the child, whose handlers are its own copy.
// The exec puts every caught signal back to its default, so only the
// ignored ones need a call, where the program knows them (one that comes
// between the unblocking and the exec finds the program's handler, which
// sees it is not the program and does what the default does); otherwise
// every signal is set.
void DefaultSignals(const sigset_t* ignored) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP && (!ignored || sigismember(ignored, sig) == 1))
      sigaction(sig, &dfl, nullptr);
}

}  // namespace

int LastTaskStatus() { return g_lastStatus; }

int LastStartError() { return g_startError; }

TaskResult RunCommand(const std::string& path, const std::string& line, const TaskHandOver& handOver) {
  handOver.before();
  // Everything the child needs is made before the fork.
  char dashC[] = "-c";
  char* argv[] = {const_cast<char*>(path.c_str()), dashC, const_cast<char*>(line.c_str()), nullptr};
  char** env = environ;
  // vfork: the task starts without copying the program, so launching one
  // costs no more than the shell's own fork and exec. Every signal stays
  // blocked until the child's one call, so no handler runs in the child
  // before it could know it is one; the child then puts every signal back
  // to its default (the ignored ones by a call, the caught ones by the
  // exec). SIGTERM and SIGHUP wait until the child is known, so they reach
  // it.
  sigset_t all, none, old;
  sigfillset(&all);
  sigemptyset(&none);
  const int tty = handOver.terminalForTask();
  const sigset_t* ignored = handOver.ignoredSignals ? handOver.ignoredSignals() : nullptr;
  g_startError = 0;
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
    DefaultSignals(ignored);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path.c_str(), argv, env);
    // Seen by the parent once it resumes: the task did not start.
    g_startError = errno != 0 ? errno : ENOEXEC;
    _exit(127);
  }
  // The parent resumes once the child has called exec or ended: whether the
  // task started is known here.
  if (child < 0) g_startError = errno != 0 ? errno : EAGAIN;
  if (child > 0) handOver.started(child);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  TaskResult result;
  result.waitStatus = child > 0 ? WaitForChild(handOver, child) : -1;
  result.startError = g_startError;
  g_lastStatus = result.waitStatus;
  handOver.after();
  return result;
}
