// The signal state machine behind terminal.h, and its half of the terminal's
// interface (the waits, the checks, a task's hand-over): handlers only note
// what came (and pass the ending ones on to a running task's group); the
// waits and writes act on it, so the run logic never sees a signal.
#pragma once
#include <signal.h>
#include <sys/types.h>

// One sigaction per handled signal; the old one goes back where the program
// was started to ignore the signal (or a sanitizer has a handler of its own).
// Without all, only the signals whose default would do otherwise than the
// program (SIGINT, SIGPIPE): a start that takes no terminal and goes no
// further than the already-run banner ends the same either way, so the rest
// wait for SignalsTakeAll (the run goes on, or waits; a task starts).
void SignalsStart(bool all);
void SignalsTakeAll();

// Around a task: the terminal back in the mode found, default colours and
// cursor visible; SIGINT and SIGQUIT ignored; every other ending signal
// passed on to the task's group, and acted on once it ends. After it, the
// foreground and the renderer's modes taken back and raw mode again; a
// signal that came meanwhile ends the program now, by that signal.
void TerminalBeforeTask();
void TerminalTaskStarted(pid_t child);
// The controlling terminal when the program's group is its foreground (the
// task's group is to have it), -1 otherwise.
int TerminalForTask();
// The task's group was stopped: the terminal taken back and the program
// stopped too; when continued, the terminal and a continue to the group.
void TerminalTaskStopped(pid_t child);
// An ending signal has come and not yet been acted on.
bool TerminalEndPending();
// The wait for the task was interrupted by a signal: a stop stops the
// program with its task and leaves the terminal's mode to the task.
void TerminalDuringTask();
void TerminalAfterTask();
// True when the program was started with the signal ignored: it stays
// ignored for the program and for its tasks.
bool TerminalIgnoredAtStart(int sig);
// The signals the program ignores, once it has taken all it handles; null
// before. Every other signal is at its default or caught, and an exec puts
// a caught one back to its default: a task need reset only these.
const sigset_t* TerminalIgnoredSignals();
// True once at the start and after each SIGWINCH: the size is to be read.
bool TerminalTakeResize();
// The main loop's check for a signal that must end the run (set by handlers).
void TerminalCheckSignals();
// A read of the key terminal found it hung up: ends the program as its
// SIGHUP does (where SIGHUP was not ignored at the start).
void TerminalHungUp();

// Sleeps until fd is readable (fd < 0: only the time) or timeoutMs passes
// (timeoutMs < 0: no limit); true when fd is readable (or at its end).
// Signals that come meanwhile are dealt with here: one that ends the
// program ends it, a stop stops it, and after a continue the redraw hook runs.
bool TerminalWaitFor(int fd, int timeoutMs);
// Called after the program was continued (raw mode is back): redraw.
void TerminalSetRedrawHook(void (*hook)());
// Called from a wait after a SIGWINCH (not during a task): repaint.
void TerminalSetResizeHook(void (*hook)());
// Called once with the signal when one ends the program, before the
// give-back (the plain-text mode writes its last screen here, the record
// its last lines).
void TerminalSetExitHook(void (*hook)(int sig));
// Called from a handler when a second ending signal ends the program on the
// spot, before the give-back; must be async-signal-safe.
void TerminalSetUrgentHook(void (*hook)());
