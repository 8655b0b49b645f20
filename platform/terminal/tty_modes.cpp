#include "platform/terminal/tty_modes.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal/escapes.h"
#include "platform/terminal/plain_output.h"
#include "platform/terminal/write_fully.h"

namespace {

int g_keyFd = 0;
int g_outFd = 1;
bool g_plain = true;
volatile sig_atomic_t g_givenBack = 0;
// The give-back and the after-task reset: made at the start, so that a
// signal handler only writes them, one write each.
struct ModeReset {
  char bytes[128];
  size_t size = 0;
};
ModeReset g_giveBack;
ModeReset g_afterTask;

void MakeModeReset(ModeReset* reset, const char* modes, size_t size) {
  std::memcpy(reset->bytes, modes, size);
  reset->size = size;
}
bool g_haveTermios = false;
termios g_found{};
termios g_raw{};

// The terminal whose foreground a task may take, and the program's group.
int g_ttyFd = -1;
pid_t g_pgrp = 0;
// The program may take the foreground back after a task: it had it at
// start, and the shell gave it back after the last stop.
bool g_hadForeground = false;
bool g_mayReclaim = false;
// The running task's group was given the foreground by the program.
bool g_handed = false;
// Neither standard stream is a terminal: the controlling terminal, looked
// for once, at the first task.
bool g_ttyLooked = false;

// Two places for the cursor's way to a fresh row, so that a handler always
// reads a whole one while the other is being written.
struct EndMove {
  char bytes[kEndMoveMax];
  size_t size = 0;
};
EndMove g_endMoves[2];
volatile sig_atomic_t g_endMoveIndex = 0;

// SIGTTOU blocked: a process outside the foreground group that changes the
// terminal is stopped by it.
void BlockTtou(sigset_t* old) {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, old);
}

// The drain before the change may be cut short by a signal: tried again.
void SetTermios(const termios& t) {
  if (!g_haveTermios) return;
  while (tcsetattr(g_keyFd, TCSADRAIN, &t) != 0 && errno == EINTR) {
  }
}

void WriteModeReset(const ModeReset& reset) {
  if (!g_plain) WriteFully(g_outFd, reset.bytes, reset.size);
}

void WriteGiveBackString() { WriteModeReset(g_giveBack); }

}  // namespace

void ModesStart(int keyFd, int outFd, const ModesKnown* known) {
  g_givenBack = 0;
  g_keyFd = keyFd;
  g_outFd = outFd;
  g_plain = known != nullptr ? known->plainOutput : PlainTextOutput(outFd);
  static_assert(sizeof esc::kModesAfterTask <= sizeof ModeReset::bytes);
  static_assert(sizeof esc::kGiveBack <= sizeof ModeReset::bytes);
  MakeModeReset(&g_giveBack, esc::kGiveBack, sizeof esc::kGiveBack - 1);
  MakeModeReset(&g_afterTask, esc::kModesAfterTask, sizeof esc::kModesAfterTask - 1);
  // Keys known not to come from a terminal have no modes to read.
  if ((known == nullptr || known->keysFromTerminal) && tcgetattr(keyFd, &g_found) == 0) {
    g_haveTermios = true;
    g_ttyFd = keyFd;
    g_raw = g_found;
    // No line editing, no echo, no signal keys, no flow control: Ctrl-C,
    // Ctrl-\ and Ctrl-Z are keys like any other. Output processing stays,
    // and so does ICRNL: an Enter typed ahead of a task reaches it as the
    // line end its read waits for (the decoder takes CR and LF as Enter).
    g_raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    g_raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | INLCR | IGNCR | BRKINT | ISTRIP);
    g_raw.c_cc[VMIN] = 1;
    g_raw.c_cc[VTIME] = 0;
    SetTermios(g_raw);
  } else if (!g_plain) {
    g_ttyFd = outFd;
  }
  g_pgrp = getpgrp();
  if (g_ttyFd >= 0) {
    g_ttyLooked = true;
    g_hadForeground = tcgetpgrp(g_ttyFd) == g_pgrp;
    g_mayReclaim = g_hadForeground;
  }
}

bool ModesHaveTerminal() { return g_ttyFd >= 0; }

void ModesRaw() { SetTermios(g_raw); }

void ModesFound() {
  WriteGiveBackString();
  SetTermios(g_found);
}

void ModesGiveBack() {
  // Ended from the background (a job sent on with bg, then killed): the
  // terminal still gets back what only the program changed.
  const bool background = g_ttyFd >= 0 && tcgetpgrp(g_ttyFd) != g_pgrp;
  sigset_t old;
  if (background) BlockTtou(&old);
  WriteGiveBackString();
  if (!g_plain) {
    const EndMove& move = g_endMoves[g_endMoveIndex];
    WriteFully(g_outFd, move.bytes, move.size);
  }
  SetTermios(g_found);
  if (background) sigprocmask(SIG_SETMASK, &old, nullptr);
}

void ModesGiveBackOnce() {
  if (g_givenBack) return;
  g_givenBack = 1;
  ModesGiveBack();
}

int ModesTaskTerminal() {
  if (!g_ttyLooked) {
    // Standard output to a pipe or a file, standard input not a terminal:
    // the program may still be a job in a terminal's foreground.
    g_ttyLooked = true;
    g_ttyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  g_handed = g_ttyFd >= 0 && tcgetpgrp(g_ttyFd) == g_pgrp;
  return g_handed ? g_ttyFd : -1;
}

void ModesHandTo(pid_t group) {
  if (!g_handed) return;
  sigset_t old;
  BlockTtou(&old);
  tcsetpgrp(g_ttyFd, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void ModesTakeForeground() {
  if (g_ttyFd < 0 || !(g_handed || g_mayReclaim) || tcgetpgrp(g_ttyFd) == g_pgrp) return;
  sigset_t old;
  BlockTtou(&old);
  tcsetpgrp(g_ttyFd, g_pgrp);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void ModesHandAgain(pid_t group) {
  g_handed = g_ttyFd >= 0 && tcgetpgrp(g_ttyFd) == g_pgrp;
  ModesHandTo(group);
}

void ModesNoteContinued() {
  if (g_hadForeground) g_mayReclaim = tcgetpgrp(g_ttyFd) == g_pgrp;
}

void ModesAfterTask(bool rawAgain) {
  bool reclaim = g_ttyFd >= 0 && (g_mayReclaim || g_handed) && tcgetpgrp(g_ttyFd) != g_pgrp;
  g_handed = false;
  sigset_t old;
  if (reclaim) {
    // The task's group has the foreground (given to it, or taken by the
    // task and left so): taken back as a shell does, or the next change of
    // mode would stop the program.
    BlockTtou(&old);
    tcsetpgrp(g_ttyFd, g_pgrp);
  }
  WriteModeReset(g_afterTask);
  if (rawAgain) SetTermios(g_raw);
  if (reclaim) sigprocmask(SIG_SETMASK, &old, nullptr);
}

void ModesSetEndMove(const char* bytes, size_t size) {
  if (size > kEndMoveMax) size = kEndMoveMax;
  int next = 1 - g_endMoveIndex;
  std::memcpy(g_endMoves[next].bytes, bytes, size);
  g_endMoves[next].size = size;
  g_endMoveIndex = next;
}
