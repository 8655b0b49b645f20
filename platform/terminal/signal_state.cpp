// The handlers note what came; the waits, the writes and the task's wait act
// on it. A second ending signal that comes before the program got to the
// first ends it from the handler itself.
#include "platform/terminal/signal_state.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/terminal/tty_modes.h"

namespace {

// What a signal does to the program.
enum class Kind : uint8_t {
  kDefault,   // left at its default (SIGCHLD, SIGURG, the terminal's stops)
  kPassOn,    // SIGTERM, SIGHUP: ends the program; a running task gets it first
  kQuiet,     // SIGINT, SIGQUIT: ends the program; ignored while a task runs
  kEnding,    // every other whose default ends a process: ends the program;
              // a running task gets it first too
  kFault,     // the program's own fault: ends it at once
  kStop,      // SIGTSTP
  kContinue,  // SIGCONT
  kResize,    // SIGWINCH
  kDrop,      // SIGPIPE: output that goes nowhere is dropped, the run goes on
};

Kind KindOf(int sig) {
  switch (sig) {
    case SIGTERM:
    case SIGHUP:
      return Kind::kPassOn;
    case SIGINT:
    case SIGQUIT:
      return Kind::kQuiet;
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS:
      return Kind::kFault;
    case SIGTSTP:
      return Kind::kStop;
    case SIGCONT:
      return Kind::kContinue;
    case SIGWINCH:
      return Kind::kResize;
    case SIGPIPE:
      return Kind::kDrop;
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGVTALRM:
    case SIGPROF:
    case SIGIO:
    case SIGXCPU:
    case SIGXFSZ:
#ifdef SIGPWR
    case SIGPWR:
#endif
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
      return Kind::kEnding;
    default:
      return sig >= SIGRTMIN && sig <= SIGRTMAX ? Kind::kEnding : Kind::kDefault;
  }
}

Kind g_kind[NSIG] = {};
bool g_foundIgnored[NSIG] = {};
sigset_t g_ignoredNow;  // valid once every handled signal is taken
pid_t g_pid = 0;
struct sigaction g_handler {};

// The wake-up pipe, made by the first wait: a handler writes a byte so that
// a wait sees at once that a signal came.
int g_wakeRead = -1;
volatile sig_atomic_t g_wakeWrite = -1;

volatile sig_atomic_t g_endSignal = 0;  // the signal the program is to end by
volatile sig_atomic_t g_stopPending = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_resized = 1;
volatile sig_atomic_t g_repaint = 0;  // a resize came: the screen to be drawn whole
volatile sig_atomic_t g_inTask = 0;
volatile sig_atomic_t g_child = 0;  // the running task, leader of its own group
volatile sig_atomic_t g_ending = 0;
void (*g_redrawHook)() = nullptr;
void (*g_resizeHook)() = nullptr;
void (*g_exitHook)(int sig) = nullptr;
void (*g_urgentHook)() = nullptr;

void SetDefault(int sig) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigaction(sig, &sa, nullptr);
}

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Async-signal-safe: dies by the signal (SIGINT: exit code 255).
[[noreturn]] void DieBy(int sig) {
  if (sig == SIGINT) _exit(255);
  SetDefault(sig);
  Unblock(sig);
  kill(g_pid, sig);
  _exit(128 + sig);
}

[[noreturn]] void EndBySignal(int sig) {
  g_ending = 1;
  if (g_exitHook != nullptr) {
    void (*hook)(int) = g_exitHook;
    g_exitHook = nullptr;
    hook(sig);
  }
  ModesGiveBackOnce();
  DieBy(sig);
}

void Wake() {
  if (g_wakeWrite >= 0) {
    ssize_t n = write(g_wakeWrite, "s", 1);
    (void)n;
  }
}

// Outside a task: noted for the program to end by; a second one ends it now.
void NoteEnding(int sig) {
  if (g_endSignal != 0) {
    g_ending = 1;
    if (g_urgentHook != nullptr) g_urgentHook();
    ModesGiveBackOnce();
    DieBy(sig);
  }
  g_endSignal = sig;
}

// To the task's whole group: a subshell or a pipeline of it ends too, not
// only its shell.
void PassOn(int sig) {
  pid_t task = static_cast<pid_t>(g_child);
  if (task > 0 && kill(-task, sig) != 0) kill(task, sig);
}

// A fault of the program itself (not one sent by another process) cannot
// wait for anything.
bool OwnFault(const siginfo_t* info) { return info == nullptr || info->si_code > 0 || info->si_pid == g_pid; }

void Note(int sig, const siginfo_t* info) {
  switch (g_kind[sig]) {
    case Kind::kPassOn:
      if (g_inTask) {
        // The terminal is the task's: it gets the signal, and the program
        // ends by it once the task has ended.
        PassOn(sig);
        g_endSignal = sig;
        break;
      }
      NoteEnding(sig);
      break;
    case Kind::kQuiet:
      if (!g_inTask) NoteEnding(sig);
      break;
    case Kind::kFault:
      if (OwnFault(info)) {
        g_ending = 1;
        ModesGiveBackOnce();
        DieBy(sig);
      }
      [[fallthrough]];
    case Kind::kEnding:
      if (!g_inTask) {
        NoteEnding(sig);
      } else {
        PassOn(sig);
        if (g_endSignal == 0) g_endSignal = sig;
      }
      break;
    case Kind::kStop:
      // During a task the stop is the task's group's, as a shell passes it
      // to its job; the wait sees the group stop and stops the program.
      if (g_inTask)
        PassOn(SIGTSTP);
      else
        g_stopPending = 1;
      break;
    case Kind::kContinue:
      if (!g_inTask) g_continued = 1;
      break;
    case Kind::kResize:
      // The wait wakes to repaint, also while a key is awaited.
      g_resized = 1;
      g_repaint = 1;
      break;
    default:
      return;
  }
  Wake();
}

void OnSignal(int sig, siginfo_t* info, void*) {
  int savedErrno = errno;
  if (getpid() != g_pid) {
    // A task between vfork and exec, in the program's memory: the signal
    // does to it what it does to a task.
    SetDefault(sig);
    kill(getpid(), sig);
  } else {
    Note(sig, info);
  }
  errno = savedErrno;
}

// A stop from outside: the terminal given back, stopped as by default; when
// continued, raw mode back and the screen to be drawn again.
void StopNow() {
  ModesGiveBack();
  SetDefault(SIGTSTP);
  Unblock(SIGTSTP);
  kill(g_pid, SIGTSTP);
  // Continued.
  sigaction(SIGTSTP, &g_handler, nullptr);
  ModesNoteContinued();
  ModesRaw();
  g_continued = 1;
}

void DrainWake() {
  char buf[64];
  while (g_wakeRead >= 0 && read(g_wakeRead, buf, sizeof buf) > 0) {
  }
}

void MakeWakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_wakeRead = fds[0];
  g_wakeWrite = fds[1];
}

// Ends the program for a pending ending signal (outside a task).
void CheckEndSignal() {
  if (g_endSignal != 0 && !g_inTask && !g_ending) EndBySignal(g_endSignal);
}

int MsLeft(const timespec& start, int timeoutMs) {
  if (timeoutMs < 0) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
  return elapsed >= timeoutMs ? 0 : static_cast<int>(timeoutMs - elapsed);
}

}  // namespace

namespace {

bool g_allTaken = false;

void TakeSignal(int sig, Kind kind) {
  struct sigaction old {};
  if (sigaction(sig, &g_handler, &old) != 0) return;
  g_kind[sig] = kind;
  bool ignored = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
  g_foundIgnored[sig] = ignored;
  // A signal the program was started to ignore (a job started in the
  // background by a script) stays ignored, for it and its tasks; SIGTERM
  // is always taken. A fault handler already there (a sanitizer's) stays.
  bool oldStays = (ignored && sig != SIGTERM) ||
                  (kind == Kind::kFault && ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL));
  if (oldStays) sigaction(sig, &old, nullptr);
  if (oldStays && ignored) sigaddset(&g_ignoredNow, sig);
}

// SIGINT's exit code and SIGPIPE's dropped output differ from what the
// system does by default, and so does SIGTERM where it came ignored.
void TakeTheFew() {
  TakeSignal(SIGINT, Kind::kQuiet);
  TakeSignal(SIGPIPE, Kind::kDrop);
  struct sigaction old {};
  if (sigaction(SIGTERM, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
    TakeSignal(SIGTERM, Kind::kPassOn);
}

}  // namespace

void SignalsStart(bool all) {
  g_pid = getpid();
  sigemptyset(&g_ignoredNow);
  g_handler.sa_sigaction = OnSignal;
  // Everything blocked while a handler runs; no restart, so that a blocked
  // write or wait returns to look at what came.
  sigfillset(&g_handler.sa_mask);
  g_handler.sa_flags = SA_SIGINFO;
  if (all)
    SignalsTakeAll();
  else
    TakeTheFew();
}

void SignalsTakeAll() {
  if (g_allTaken) return;
  g_allTaken = true;
  for (int sig = 1; sig < NSIG; ++sig) {
    Kind kind = KindOf(sig);
    if (kind != Kind::kDefault && g_kind[sig] == Kind::kDefault) TakeSignal(sig, kind);
  }
  // Started with SIGCHLD ignored, the program could not wait for a task:
  // the kernel would reap it and its status would be lost. The program
  // takes the default; its tasks still inherit the ignoring.
  struct sigaction old {};
  if (sigaction(SIGCHLD, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) {
    g_foundIgnored[SIGCHLD] = true;
    struct sigaction chld {};
    chld.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &chld, nullptr);
  }
  // The signals the program leaves alone keep what it was started with:
  // looked at once, so a task's start need not look again.
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP || g_kind[sig] != Kind::kDefault) continue;
    if (sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
      sigaddset(&g_ignoredNow, sig);
  }
}

const sigset_t* TerminalIgnoredSignals() { return g_allTaken ? &g_ignoredNow : nullptr; }

bool TerminalIgnoredAtStart(int sig) { return sig > 0 && sig < NSIG && g_foundIgnored[sig]; }

void TerminalCheckSignals() {
  CheckEndSignal();
  if (g_stopPending && !g_inTask) {
    g_stopPending = 0;
    if (!g_ending) StopNow();
  }
  if (g_continued && !g_inTask) {
    g_continued = 0;
    ModesRaw();
    if (g_redrawHook != nullptr) g_redrawHook();
  }
}

void TerminalHungUp() {
  // The SIGHUP the terminal sends may still be on its way: the run ends by
  // it all the same, never as if Escape had been pressed.
  if (!TerminalIgnoredAtStart(SIGHUP)) raise(SIGHUP);
  TerminalCheckSignals();
}

bool TerminalTakeResize() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

void TerminalSetRedrawHook(void (*hook)()) { g_redrawHook = hook; }
void TerminalSetResizeHook(void (*hook)()) { g_resizeHook = hook; }
void TerminalSetExitHook(void (*hook)(int sig)) { g_exitHook = hook; }
void TerminalSetUrgentHook(void (*hook)()) { g_urgentHook = hook; }
bool TerminalEndPending() { return g_endSignal != 0; }

bool TerminalWaitFor(int fd, int timeoutMs) {
  SignalsTakeAll();
  if (g_wakeRead < 0) MakeWakePipe();
  timespec start{};
  if (timeoutMs >= 0) clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    TerminalCheckSignals();
    // Here and not at every signal check: a repaint never starts inside a
    // write of the screen.
    if (g_repaint && !g_inTask && g_resizeHook != nullptr) {
      g_repaint = 0;
      g_resizeHook();
    }
    pollfd pfds[2];
    int n = 0;
    if (g_wakeRead >= 0) pfds[n++] = pollfd{g_wakeRead, POLLIN, 0};
    int fdIndex = -1;
    if (fd >= 0) {
      fdIndex = n;
      pfds[n++] = pollfd{fd, POLLIN, 0};
    }
    int r = poll(pfds, static_cast<nfds_t>(n), MsLeft(start, timeoutMs));
    if (r < 0) {
      if (errno == EINTR) continue;
      return fd >= 0;  // a poll that cannot work: let the read find out
    }
    if (g_wakeRead >= 0 && (pfds[0].revents & POLLIN)) {
      DrainWake();
      TerminalCheckSignals();
    }
    if (fdIndex >= 0 && pfds[fdIndex].revents != 0) return true;
    if (r == 0) return false;  // the time is up
  }
}

void TerminalBeforeTask() {
  SignalsTakeAll();
  TerminalCheckSignals();
  ModesFound();
  g_inTask = 1;
}

int TerminalForTask() { return ModesTaskTerminal(); }

void TerminalTaskStarted(pid_t child) {
  g_child = child;
  ModesHandTo(child);
  // A signal that came between the hand-over and the start reaches the task too.
  if (g_endSignal != 0) PassOn(g_endSignal);
}

// A stop reaches the task's group and shows in the wait.
void TerminalDuringTask() {}

// The task's group stopped: the terminal taken back from it, then the
// program stops as by default, so the shell that started it sees it stopped.
// Continued, it gives the terminal to the group again when the shell gave it
// to the program (fg, not bg), and continues the group.
// Started with stops ignored (no job control above it), or with an ending
// signal already passed on to the stopped group, it goes on at once: the
// task is not left stopped for good, and the signal can end it.
void TerminalTaskStopped(pid_t child) {
  ModesTakeForeground();
  if (!g_foundIgnored[SIGTSTP] && g_endSignal == 0) {
    SetDefault(SIGTSTP);
    Unblock(SIGTSTP);
    kill(g_pid, SIGTSTP);
    sigaction(SIGTSTP, &g_handler, nullptr);
  }
  ModesNoteContinued();
  ModesHandAgain(child);
  if (kill(-child, SIGCONT) != 0) kill(child, SIGCONT);
}

void TerminalAfterTask() {
  g_inTask = 0;
  g_child = 0;
  g_continued = 0;
  g_stopPending = 0;
  int sig = g_endSignal;
  ModesAfterTask(sig == 0);
  if (sig != 0) EndBySignal(sig);
}
