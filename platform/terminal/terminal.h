// The terminal: raw mode, the give-back on every way out, and the terminal's
// hand-over to a task. The one owner of termios and of the signal handlers
// (termios and the foreground in tty_modes, the signals in signal_state).
// Here the start, the writes and the give-back; the waits and a task's
// hand-over are signal_state's, and come with this header.
#pragma once
#include <string>

#include "platform/terminal/signal_state.h"
#include "platform/terminal/tty_modes.h"

// Records the terminal's state, sets raw mode on the key terminal and
// installs the signal handlers. Safe to call when nothing is a terminal.
void TerminalStart(int keyFd, int outFd);
// The same where the descriptors were already asked what they are.
void TerminalStart(int keyFd, int outFd, ModesKnown known);
// Termios as found, default colours, cursor visible, mouse off, the cursor
// on a fresh row below what was drawn, output flushed. Idempotent;
// async-signal-safe.
void TerminalGiveBack();
// Where the give-back puts the cursor: the renderer's way to a fresh row
// below everything drawn (at most 24 bytes).
void TerminalSetEndMove(const std::string& bytes);
// Sends bytes to the terminal (everything the renderer makes passes here).
// A write that fails (a closed pipe, a terminal gone) drops the output; the
// run goes on.
void TerminalWrite(const std::string& bytes);
