// The terminal's modes: the termios found and raw mode on the key terminal,
// the foreground process group, and the bytes that give the terminal back.
// Everything here but ModesStart is async-signal-safe.
#pragma once
#include <cstddef>

// Records what the terminal is like and sets raw mode on the key terminal.
void ModesStart(int keyFd, int outFd);
// Raw mode again (the foreground first, when a task took it).
void ModesRaw();
// The termios found, default colours, cursor visible, mouse off: for a task
// or a stop. The cursor stays where it is.
void ModesFound();
// The same, with the cursor put on a fresh row below everything drawn.
void ModesGiveBack();
// After a task: the foreground taken back when the program had it at start,
// the modes the renderer relies on re-established, and raw mode again
// unless the program is about to end.
void ModesAfterTask(bool rawAgain);
// The program was continued after a stop: it may take the foreground back
// after a task only while the shell keeps giving it to the program.
void ModesNoteContinued();
// Where the cursor goes at the give-back; at most kEndMoveMax bytes.
constexpr size_t kEndMoveMax = 24;
void ModesSetEndMove(const char* bytes, size_t size);
