// The terminal is given back clean on every way out: each ending signal (on
// the terminal probe here; on the program at each of its places in
// ending_signals_e2e_test.cpp), a stop and continue, a normal end. Checked
// in a pseudo-terminal, on the settings, the cursor and the colours the user
// is left with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/ending_signals.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

bool IsRaw(const termios& t) { return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO) && !(t.c_lflag & ISIG); }

// Waits until the settings of the terminal are raw (or cooked again).
bool WaitForMode(PtySession& s, bool raw, int timeoutMs = 5000) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (IsRaw(s.TermiosNow()) == raw) return true;
    s.Pump(20);
  }
  return false;
}

// What the user must be left with.
void ExpectGivenBack(PtySession& s) {
  EXPECT_TRUE(SameTermios(s.TermiosBefore(), s.TermiosNow())) << "the settings found at start";
  EXPECT_TRUE(s.CursorVisible());
  CellLook pen = s.Term().PenLook();
  EXPECT_TRUE(pen.fgDefault && pen.bgDefault && !pen.blink && !pen.bold && !pen.reverse) << "default colours";
  EXPECT_EQ(s.Term().MouseMode(), 0) << "mouse reporting off";
}

struct TempDir : testfiles::ScratchDir {
  TempDir() : ScratchDir("/tmp/tarnwick-term-XXXXXX") {}
};

PtyOptions Probe(const std::string& mode = "wait") {
  PtyOptions o;
  o.program = TERMINAL_PROBE;
  o.args = {mode};
  return o;
}

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, ProbeGivesTheTerminalBackAndEndsAsTheSignalSays) {
  const int sig = GetParam();
  PtySession s(Probe());
  ASSERT_TRUE(s.WaitForText("ready"));
  ASSERT_TRUE(WaitForMode(s, true)) << "raw mode while the program runs";
  EXPECT_FALSE(s.CursorVisible());
  EXPECT_EQ(s.Look(14, 5).fg, 12);
  s.Signal(sig);
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  if (sig == SIGINT) {
    EXPECT_TRUE(st.exited);
    EXPECT_EQ(st.code, 255);
  } else {
    EXPECT_FALSE(st.exited);
    EXPECT_EQ(st.signal, sig) << "the parent sees the signal";
  }
  ExpectGivenBack(s);
  EXPECT_TRUE(s.Term().Contains("probe screen")) << "nothing cleared at exit";
  // The probe's blue screen fills every row: it moves up one for the shell.
  EXPECT_EQ(s.Term().ScrolledLines(), 1);
  ExpectOnAFreshRow(s);
}

// Every catchable signal whose default ends a process, sent from outside.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::ValuesIn(testsignals::EveryEndingSignal()),
                         [](const auto& info) { return testsignals::SignalName(info.param); });

TEST(OwnFault, AnAbortGivesTheTerminalBackBeforeTheProgramDies) {
  PtySession s(Probe());
  ASSERT_TRUE(s.WaitForText("ready"));
  ASSERT_TRUE(WaitForMode(s, true));
  s.Send("a");  // the probe calls abort()
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_FALSE(st.exited);
  EXPECT_EQ(st.signal, SIGABRT);
  ExpectOnAFreshRow(s);
  ExpectGivenBack(s);
}

TEST(StopAndContinue, StopGivesTheTerminalBackContinueTakesItAndRedraws) {
  PtySession s(Probe());
  ASSERT_TRUE(s.WaitForText("ready"));
  ASSERT_TRUE(WaitForMode(s, true));
  s.Signal(SIGTSTP);
  ASSERT_TRUE(s.WaitForStop()) << "stopped as by default";
  s.Pump(100);
  EXPECT_TRUE(SameTermios(s.TermiosBefore(), s.TermiosNow())) << "the shell gets its terminal back";
  EXPECT_TRUE(s.CursorVisible());
  // The shell writes over the screen while the program is stopped.
  s.Term().Feed("\x1b[0m\x1b[H\x1b[2J$ jobs\r\n[1]+  Stopped\r\n");
  ASSERT_FALSE(s.Term().Contains("probe screen"));
  s.Signal(SIGCONT);
  ASSERT_TRUE(s.WaitForText("probe screen")) << "drawn again from the model";
  // The cursor is hidden after the redraw, which may come in a later write.
  s.WaitQuiet();
  EXPECT_TRUE(s.Term().Contains("ready"));
  EXPECT_EQ(s.Look(14, 5).fg, 12);
  EXPECT_FALSE(s.Term().Contains("Stopped"));
  EXPECT_FALSE(s.CursorVisible());
  EXPECT_TRUE(WaitForMode(s, true)) << "raw mode back";
  // And it still works, and still ends cleanly.
  s.Send("x");
  EXPECT_TRUE(s.WaitForText("key 120"));
  s.Send("q");
  ExitStatus st = s.WaitForExit();
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  ExpectGivenBack(s);
}

TEST(StopAndContinue, TarnWickAtTheMenuRedrawsItAndTakesTheMouseAgain) {
  TempDir dir;
  std::string cfg = testfiles::WriteDueConfig(dir.path, "# Stop and go\n*ASK*\n\n\necho ran > ran.txt\n");
  PtyOptions o;
  o.args = {cfg, "/D", "/W"};
  o.cwd = dir.path;
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText("Execute TarnWick Tasks"));
  s.WaitQuiet(300);
  s.Signal(SIGTSTP);
  ASSERT_TRUE(s.WaitForStop());
  s.Pump(100);
  EXPECT_TRUE(SameTermios(s.TermiosBefore(), s.TermiosNow()));
  EXPECT_EQ(s.Term().MouseMode(), 0);
  s.Term().Feed("\x1b[H\x1b[2J");
  s.Signal(SIGCONT);
  ASSERT_TRUE(s.WaitForText("Execute TarnWick Tasks"));
  EXPECT_TRUE(s.Term().Contains("Stop and go"));
  EXPECT_TRUE(WaitForMode(s, true));
  s.WaitQuiet(200);
  EXPECT_TRUE(s.WaitForMouse());
  s.Send("\x1b");  // Escape: leaves the menu, nothing runs
  ExitStatus st = s.WaitForExit();
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  ExpectGivenBack(s);
  EXPECT_FALSE(fs::exists(dir.path + "/ran.txt"));
}

TEST(SignalKeys, CtrlCCtrlBackslashAndCtrlZAreOrdinaryKeys) {
  PtySession s(Probe());
  ASSERT_TRUE(s.WaitForText("ready"));
  ASSERT_TRUE(WaitForMode(s, true));
  s.Send("\x03");
  EXPECT_TRUE(s.WaitForText("key 3"));
  s.Send("\x1c");
  EXPECT_TRUE(s.WaitForText("key 28"));
  s.Send("\x1a");
  EXPECT_TRUE(s.WaitForText("key 26"));
  EXPECT_TRUE(s.Running());
  EXPECT_EQ(s.ProcessState() == 'T', false);
  s.Send("q");
  EXPECT_EQ(s.WaitForExit().code, 0);
}

TEST(NormalEnd, HelpScreenLeavesTheTerminalAsFound) {
  PtyOptions o;
  o.args = {"/H"};
  PtySession s(o);
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  EXPECT_TRUE(s.Term().Contains("Usage:  tarnwick [CFG filename] [/R] [/D] [/W] [/H]"));
  EXPECT_EQ(s.Term().ScrolledLines(), 0);
  ExpectGivenBack(s);
}

TEST(NormalEnd, KeysFromAFileEndTheMenuAsEscape) {
  // Standard input not a terminal: no raw mode anywhere, the end of input
  // leaves the ask menu as Escape does.
  TempDir dir;
  std::string cfg = testfiles::WriteDueConfig(dir.path, "# From a file\n*ASK*\n\n\necho ran > ran.txt\n");
  std::ofstream(dir.path + "/keys") << "";
  PtyOptions o;
  o.args = {cfg, "/D", "/W"};
  o.cwd = dir.path;
  o.stdinPath = dir.path + "/keys";
  PtySession s(o);
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  EXPECT_FALSE(fs::exists(dir.path + "/ran.txt"));
  ExpectGivenBack(s);
}

TEST(BrokenPipe, OutputToAPipeWhoseReaderWentAwayIsDroppedAndTheRunGoesOn) {
  // tarnwick | head -3 from a terminal: raw mode is on the terminal the keys
  // come from; the screens after the reader has gone are lost, the day's
  // tasks are not.
  TempDir dir;
  std::string cfg = testfiles::WriteDueConfig(dir.path, "# Piped\n*ASK*\n\n\necho ran > ran.txt\n");
  std::string fifo = dir.path + "/out";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PtyOptions o;
  o.args = {cfg, "/D", "/W"};
  o.cwd = dir.path;
  o.stdoutPath = fifo;
  PtySession s(o);
  std::string out;
  for (int waited = 0; waited < 5000 && out.find("Execute TarnWick Tasks") == std::string::npos; waited += 20) {
    char buf[4096];
    ssize_t n = read(reader, buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
    s.Pump(20);
  }
  ASSERT_NE(out.find("Execute TarnWick Tasks"), std::string::npos) << "the menu's screen in plain text";
  ASSERT_TRUE(WaitForMode(s, true)) << "raw mode on the keyboard's terminal";
  close(reader);
  s.Send("\r");  // Execute: the next screens go to the broken pipe
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_TRUE(st.exited) << "ended by signal " << st.signal;
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(testfiles::ReadWhole(dir.path + "/ran.txt"), "ran\n");
  EXPECT_TRUE(SameTermios(s.TermiosBefore(), s.TermiosNow())) << "the settings found at start";
}

}  // namespace
