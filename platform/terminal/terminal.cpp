// The terminal's owner: the start, the writes and the give-back. The modes
// live in tty_modes, the signals in signal_state.
#include "platform/terminal/terminal.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/signal_state.h"
#include "platform/terminal/tty_modes.h"

namespace {

int g_outFd = 1;
// A pipe whose reader has gone takes nothing more: later output is dropped
// without trying.
bool g_outGone = false;
volatile sig_atomic_t g_givenBack = 0;

}  // namespace

bool PlainTextOutput(int outFd) {
  if (!isatty(outFd)) return true;
  const char* term = getenv("TERM");
  return term == nullptr || term[0] == '\0' || std::strcmp(term, "dumb") == 0;
}

void TerminalStart(int keyFd, int outFd) {
  g_outFd = outFd;
  g_givenBack = 0;
  ModesStart(keyFd, outFd);
  SignalsStart();
}

void TerminalGiveBack() {
  if (g_givenBack) return;
  g_givenBack = 1;
  ModesGiveBack();
}

void TerminalSetEndMove(const std::string& bytes) { ModesSetEndMove(bytes.data(), bytes.size()); }

void TerminalWrite(const std::string& bytes) {
  const char* data = bytes.data();
  size_t size = bytes.size();
  while (size > 0 && !g_outGone) {
    ssize_t n = write(g_outFd, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        TerminalCheckSignals();
        continue;
      }
      if (errno == EAGAIN) {
        pollfd pfd{g_outFd, POLLOUT, 0};
        poll(&pfd, 1, 100);
        TerminalCheckSignals();
        continue;
      }
      // A closed pipe, a terminal gone, a full disk: this output is lost,
      // and the day's tasks do not depend on who reads the screen.
      if (errno == EPIPE) g_outGone = true;
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}
