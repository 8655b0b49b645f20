// The terminal's owner. Signal handlers only note what came (and pass
// SIGTERM and SIGHUP on to a running task); the waits and writes act on it,
// so the run logic never sees a signal. A second ending signal that comes
// before the program got to the first ends it from the handler itself.
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/terminal/escapes.h"

extern char** environ;

namespace {

// The signals this program handles, and the fatal ones it gives the
// terminal back for before dying as it would have (SIGPIPE: the output is a
// pipe whose reader has gone, while the keys still come from the terminal).
constexpr int kHandled[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT};
constexpr int kFatal[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE};

int g_keyFd = 0;
int g_outFd = 1;
bool g_started = false;
bool g_plain = true;
bool g_haveTermios = false;
termios g_found{};
termios g_raw{};
int g_wake[2] = {-1, -1};
// Signals ignored when the program started stay ignored, for it and its tasks.
bool g_foundIgnored[NSIG] = {};

volatile sig_atomic_t g_endSignal = 0;  // SIGTERM, SIGHUP, SIGQUIT or SIGINT came
volatile sig_atomic_t g_stopPending = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_inTask = 0;
volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_ending = 0;
volatile sig_atomic_t g_givenBack = 0;
bool g_redraw = false;
void (*g_redrawHook)() = nullptr;
void (*g_exitHook)() = nullptr;

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: the terminal as the program found it.
void RestoreFound() {
  if (!g_plain) WriteAll(g_outFd, esc::kGiveBack, sizeof esc::kGiveBack - 1);
  if (g_haveTermios) tcsetattr(g_keyFd, TCSADRAIN, &g_found);
}

void SetRaw() {
  if (g_haveTermios) tcsetattr(g_keyFd, TCSADRAIN, &g_raw);
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  for (int s : kHandled) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = 0;  // no restart: a blocked write or wait returns to look at the flags
  sigaction(sig, &sa, nullptr);
}

void SetDisposition(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

// Async-signal-safe: dies by the signal (SIGINT: exit code 255).
[[noreturn]] void DieBy(int sig) {
  if (sig == SIGINT) _exit(255);
  SetDisposition(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void Wake() {
  if (g_wake[1] >= 0) {
    ssize_t n = write(g_wake[1], "s", 1);
    (void)n;
  }
}

void OnSignal(int sig) {
  int savedErrno = errno;
  switch (sig) {
    case SIGTERM:
    case SIGHUP:
      if (g_inTask) {
        // The terminal is the task's: it gets the signal, and the program
        // ends by it once the task has ended.
        if (g_child > 0) kill(static_cast<pid_t>(g_child), sig);
        g_endSignal = sig;
        break;
      }
      [[fallthrough]];
    case SIGINT:
    case SIGQUIT:
      if (g_endSignal != 0) {
        // The first one was never acted on: end now.
        g_ending = 1;
        TerminalGiveBack();
        DieBy(sig);
      }
      g_endSignal = sig;
      break;
    case SIGTSTP:
      g_stopPending = 1;
      break;
    case SIGCONT:
      if (!g_inTask) g_continued = 1;
      break;
    default:
      break;
  }
  Wake();
  errno = savedErrno;
}

void OnFatal(int sig) {
  TerminalGiveBack();
  DieBy(sig);
}

[[noreturn]] void EndBySignal(int sig) {
  g_ending = 1;
  if (g_exitHook != nullptr) {
    void (*hook)() = g_exitHook;
    g_exitHook = nullptr;
    hook();
  }
  TerminalGiveBack();
  DieBy(sig);
}

// A stop from outside: the terminal given back, stopped as by default; when
// continued, raw mode back and the screen to be drawn again.
void StopNow() {
  RestoreFound();
  SetDisposition(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued.
  Install(SIGTSTP, OnSignal);
  SetRaw();
  g_continued = 1;
}

void DrainWake() {
  char buf[64];
  while (g_wake[0] >= 0 && read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

// Ends the program for a pending ending signal (outside a task).
void CheckEndSignal() {
  if (g_endSignal != 0 && !g_inTask && !g_ending) EndBySignal(g_endSignal);
}

}  // namespace

bool PlainTextOutput(int outFd) {
  if (!isatty(outFd)) return true;
  const char* term = getenv("TERM");
  return term == nullptr || term[0] == '\0' || std::strcmp(term, "dumb") == 0;
}

void TerminalStart(int keyFd, int outFd) {
  g_keyFd = keyFd;
  g_outFd = outFd;
  g_plain = PlainTextOutput(outFd);
  g_givenBack = 0;
  if (isatty(keyFd) && tcgetattr(keyFd, &g_found) == 0) {
    g_haveTermios = true;
    g_raw = g_found;
    // No line editing, no echo, no signal keys, no flow control: Ctrl-C,
    // Ctrl-\ and Ctrl-Z are keys like any other. Output processing stays,
    // and so does ICRNL: an Enter typed ahead of a task reaches it as the
    // line end its read waits for (the decoder takes CR and LF as Enter).
    g_raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    g_raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | INLCR | IGNCR | BRKINT | ISTRIP);
    g_raw.c_cc[VMIN] = 1;
    g_raw.c_cc[VTIME] = 0;
    SetRaw();
  }
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_wake[0] = g_wake[1] = -1;
  }
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction old {};
    g_foundIgnored[sig] = sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
  }
  for (int sig : kHandled) {
    // A signal the program was started to ignore (a job started in the
    // background by a script) stays ignored; SIGTERM is always taken.
    if (g_foundIgnored[sig] && sig != SIGTERM) continue;
    Install(sig, OnSignal);
  }
  for (int sig : kFatal) {
    struct sigaction old {};
    // Only over the default action: a sanitizer's own handler stays.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) SetDisposition(sig, OnFatal);
  }
  g_started = true;
}

void TerminalGiveBack() {
  if (g_givenBack) return;
  g_givenBack = 1;
  RestoreFound();
}

void TerminalWrite(const std::string& bytes) {
  const char* data = bytes.data();
  size_t size = bytes.size();
  while (size > 0) {
    ssize_t n = write(g_outFd, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        CheckEndSignal();
        continue;
      }
      if (errno == EAGAIN) {
        pollfd pfd{g_outFd, POLLOUT, 0};
        poll(&pfd, 1, 100);
        CheckEndSignal();
        continue;
      }
      return;  // a terminal that went away: nothing more to show
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void TerminalCheckSignals() {
  CheckEndSignal();
  if (g_stopPending && !g_inTask) {
    g_stopPending = 0;
    if (!g_ending) StopNow();
  }
  if (g_continued && !g_inTask) {
    g_continued = 0;
    SetRaw();
    g_redraw = true;
    if (g_redrawHook != nullptr) {
      g_redraw = false;
      g_redrawHook();
    }
  }
}

bool TerminalTakeRedraw() {
  bool r = g_redraw;
  g_redraw = false;
  return r;
}

void TerminalSetRedrawHook(void (*hook)()) { g_redrawHook = hook; }
void TerminalSetExitHook(void (*hook)()) { g_exitHook = hook; }

bool TerminalWaitFor(int fd, int timeoutMs) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    TerminalCheckSignals();
    int left = -1;
    if (timeoutMs >= 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      int64_t elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
      left = static_cast<int>(timeoutMs - elapsed);
      if (left < 0) left = 0;
    }
    pollfd pfds[2];
    int n = 0;
    if (g_wake[0] >= 0) pfds[n++] = pollfd{g_wake[0], POLLIN, 0};
    int fdIndex = -1;
    if (fd >= 0) {
      fdIndex = n;
      pfds[n++] = pollfd{fd, POLLIN, 0};
    }
    int r = poll(pfds, static_cast<nfds_t>(n), left);
    if (r < 0) {
      if (errno == EINTR) continue;
      return fd >= 0;  // a poll that cannot work: let the read find out
    }
    if (g_wake[0] >= 0 && (pfds[0].revents & POLLIN)) {
      DrainWake();
      TerminalCheckSignals();
    }
    if (fdIndex >= 0 && pfds[fdIndex].revents != 0) return true;
    if (r == 0) return false;  // the time is up
  }
}

void TerminalBeforeTask() {
  TerminalCheckSignals();
  RestoreFound();
  SetDisposition(SIGINT, SIG_IGN);
  SetDisposition(SIGQUIT, SIG_IGN);
  // A stop while the task runs stops the program as well (the shell's job
  // control), and leaves the terminal's mode to the task.
  if (!g_foundIgnored[SIGTSTP]) SetDisposition(SIGTSTP, SIG_DFL);
  g_inTask = 1;
}

void TerminalTaskStarted(pid_t child) {
  g_child = child;
  // A signal that came between the hand-over and the start reaches the task too.
  if (g_endSignal == SIGTERM || g_endSignal == SIGHUP) kill(child, g_endSignal);
}

void TerminalAfterTask() {
  g_inTask = 0;
  g_child = 0;
  g_continued = 0;
  g_stopPending = 0;
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP}) {
    if (g_foundIgnored[sig])
      SetDisposition(sig, SIG_IGN);
    else if (g_started)
      Install(sig, OnSignal);
    else
      SetDisposition(sig, SIG_DFL);
  }
  if (g_endSignal != 0) EndBySignal(g_endSignal);
  SetRaw();
}

int RunCommand(const std::string& path, const std::string& line) {
  TerminalBeforeTask();
  // Everything the child needs is made before the fork.
  std::string dashC = "-c";
  std::vector<char*> argv{const_cast<char*>(path.c_str()), dashC.data(), const_cast<char*>(line.c_str()), nullptr};
  // vfork: the task starts without copying the program, so launching one
  // costs no more than the shell's own fork and exec. Every signal stays
  // blocked until the child has put the dispositions back, so none of the
  // program's handlers can run in the child, which shares its memory. The
  // task then starts with default dispositions (those the program was
  // started to ignore stay ignored) and nothing blocked.
  // SIGTERM and SIGHUP wait until the child is known, so they reach it.
  sigset_t all, none, old;
  sigfillset(&all);
  sigemptyset(&none);
  sigprocmask(SIG_BLOCK, &all, &old);
  char** env = environ;
  pid_t child = vfork();
  if (child == 0) {
    for (int sig : kHandled) SetDisposition(sig, g_foundIgnored[sig] ? SIG_IGN : SIG_DFL);
    for (int sig : kFatal) SetDisposition(sig, g_foundIgnored[sig] ? SIG_IGN : SIG_DFL);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path.c_str(), argv.data(), env);
    _exit(127);  // a task that cannot start is not reported
  }
  if (child > 0) TerminalTaskStarted(child);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  int status = -1;
  if (child > 0) {
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) {
        status = -1;
        break;
      }
    }
  }
  TerminalAfterTask();
  return status;
}
