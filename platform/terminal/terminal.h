// The terminal: raw mode, the give-back on every way out, and the terminal's
// hand-over to a task. The one owner of termios and of the signal handlers.
#pragma once
#include <string>
#include <sys/types.h>

// Records the terminal's state, sets raw mode on the key terminal and
// installs the signal handlers. Safe to call when nothing is a terminal.
void TerminalStart(int keyFd, int outFd);
// Termios as found, default colours, cursor visible, mouse off, output
// flushed. Idempotent; async-signal-safe.
void TerminalGiveBack();
// Sends bytes to the terminal (everything the renderer makes passes here).
void TerminalWrite(const std::string& bytes);
// Around a task: the terminal back in the mode found, default colours and
// cursor visible; SIGINT and SIGQUIT ignored; SIGTERM and SIGHUP passed on
// to the task. After it, raw mode again; a signal that came meanwhile ends
// the program now, by that signal.
void TerminalBeforeTask();
void TerminalTaskStarted(pid_t child);
void TerminalAfterTask();
// Runs path -c line in the foreground, waits for it; its wait status, -1
// when it could not be started.
int RunCommand(const std::string& path, const std::string& line);
// A SIGCONT came: raw mode is back; the caller redraws from the model.
bool TerminalTakeRedraw();
// The main loop's check for a signal that must end the run (set by handlers).
void TerminalCheckSignals();

// True when output to outFd is plain text: not a terminal, or TERM unset,
// empty or "dumb" (a terminal that cannot place the cursor).
bool PlainTextOutput(int outFd);
// Sleeps until fd is readable (fd < 0: only the time) or timeoutMs passes
// (timeoutMs < 0: no limit); true when fd is readable (or at its end).
// Signals that come meanwhile are dealt with here: one that ends the
// program ends it, a stop stops it, and after a continue the redraw hook runs.
bool TerminalWaitFor(int fd, int timeoutMs);
// Called after the program was continued (raw mode is back): redraw.
void TerminalSetRedrawHook(void (*hook)());
// Called once when a signal ends the program, before the give-back (the
// plain-text mode writes its last screen here).
void TerminalSetExitHook(void (*hook)());
