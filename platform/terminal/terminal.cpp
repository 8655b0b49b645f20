// The terminal's owner: the start, the writes and the give-back. The modes
// live in tty_modes, the signals in signal_state.
#include "platform/terminal/terminal.h"

#include <cerrno>

#include "platform/terminal/signal_state.h"
#include "platform/terminal/tty_modes.h"
#include "platform/terminal/write_fully.h"

namespace {

int g_outFd = 1;
// A pipe whose reader has gone takes nothing more: later output is dropped
// without trying.
bool g_outGone = false;

}  // namespace

void TerminalStart(int keyFd, int outFd) {
  g_outFd = outFd;
  ModesStart(keyFd, outFd);
  SignalsStart(ModesHaveTerminal());
}

void TerminalStart(int keyFd, int outFd, ModesKnown known) {
  g_outFd = outFd;
  ModesStart(keyFd, outFd, &known);
  SignalsStart(ModesHaveTerminal());
}

void TerminalGiveBack() { ModesGiveBackOnce(); }

void TerminalSetEndMove(const std::string& bytes) { ModesSetEndMove(bytes.data(), bytes.size()); }

void TerminalWrite(const std::string& bytes) {
  if (g_outGone) return;
  // A closed pipe, a terminal gone, a full disk: this output is lost, and
  // the day's tasks do not depend on who reads the screen.
  if (WriteFully(g_outFd, bytes.data(), bytes.size(), TerminalCheckSignals) == EPIPE) g_outGone = true;
}
