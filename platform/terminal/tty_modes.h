// The terminal's modes: the termios found and raw mode on the key terminal,
// the foreground process group, and the bytes that give the terminal back.
// Everything here but ModesStart is async-signal-safe.
#pragma once
#include <sys/types.h>

#include <cstddef>

// What was already asked of the two descriptors at the start, so that it is
// not asked again.
struct ModesKnown {
  bool plainOutput;       // the output takes plain text (PlainTextOutput)
  bool keysFromTerminal;  // the keys' descriptor is a terminal
};
// Records what the terminal is like and sets raw mode on the key terminal.
void ModesStart(int keyFd, int outFd, const ModesKnown* known = nullptr);
// A terminal was found on either descriptor: it is the program's to give back.
bool ModesHaveTerminal();
// Raw mode again (the foreground first, when a task took it).
void ModesRaw();
// The termios found, default colours, cursor visible, mouse off: for a task
// or a stop. The cursor stays where it is.
void ModesFound();
// The same, with the cursor put on a fresh row below everything drawn.
void ModesGiveBack();
// The give-back at the program's end: once, by whichever way out comes
// first (an exit, a handler); ModesStart makes it due again.
void ModesGiveBackOnce();
// After a task: the foreground taken back when the program had it at start,
// the modes the renderer relies on re-established, and raw mode again
// unless the program is about to end.
void ModesAfterTask(bool rawAgain);
// The terminal a task's group is to have as its foreground: the
// controlling terminal when the program's own group is its foreground, else
// -1 (cron, a start with &).
int ModesTaskTerminal();
// That terminal's foreground to the task's group (when the program had it).
void ModesHandTo(pid_t group);
// The task's group stopped: the foreground back to the program's group.
void ModesTakeForeground();
// Continued: the foreground to the task's group again when the program's
// group has it (fg, not bg).
void ModesHandAgain(pid_t group);
// The program was continued after a stop: it may take the foreground back
// after a task only while the shell keeps giving it to the program.
void ModesNoteContinued();
// Where the cursor goes at the give-back; at most kEndMoveMax bytes.
constexpr size_t kEndMoveMax = 24;
void ModesSetEndMove(const char* bytes, size_t size);
