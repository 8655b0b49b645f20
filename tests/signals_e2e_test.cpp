// A stop from outside, on the real program in a pseudo-terminal: while a
// task runs the terminal is the task's, so a stop leaves its mode alone; at
// the ask menu a stop gives the terminal back until the program is continued
// and draws again. The ending signals, at each place, are in
// ending_signals_e2e_test.cpp.
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

using e2e::Dir;

// The words of `stty -a` say whether a mode is on ("icanon") or off ("-icanon").
bool SttyHas(const std::string& stty, const std::string& word) {
  size_t at = 0;
  while ((at = stty.find(word, at)) != std::string::npos) {
    bool startOk = at == 0 || stty[at - 1] == ' ' || stty[at - 1] == '\n';
    size_t end = at + word.size();
    bool endOk = end == stty.size() || stty[end] == ' ' || stty[end] == '\n' || stty[end] == ';';
    if (startOk && endOk) return true;
    at = end;
  }
  return false;
}

// *ALLNOCLEAR* spares the running-task boxes and their waits.
const char kHeader[] = "*ALLNOCLEAR*\n\n\n\n";

// A stop sent to the program while a task runs is passed on to the task's
// group, and the program stops once the group has; a continue sent to the
// program continues the group too.
TEST(StopDuringTask, LeavesTheTasksTerminalModeAloneAndTheRunCompletes) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  const std::string mode = dir / "mode";
  e2e::WriteDue(cfg, std::string(kHeader) + "echo TASK' 'READY; sleep 2; stty -a > " + mode + "\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText("TASK READY", 15000)) << s.ScreenText();
  // Into the sleep: a stop while the task's shell is starting it (between
  // its vfork and the exec) leaves that shell unable to stop.
  s.Pump(300);
  ASSERT_EQ(kill(-s.Pid(), SIGTSTP), 0);
  ASSERT_TRUE(s.WaitForStop());
  EXPECT_TRUE(IsCookedMode(s.TermiosNow()));
  ASSERT_EQ(kill(-s.Pid(), SIGCONT), 0);
  s.Pump(100);
  // Continued while the task runs: the program leaves the terminal alone.
  EXPECT_TRUE(IsCookedMode(s.TermiosNow()));
  ExitStatus st = s.WaitForExit(10000);
  ASSERT_TRUE(st.ended);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  const std::string stty = e2e::Read(mode);
  ASSERT_FALSE(stty.empty()) << "the task did not finish";
  EXPECT_TRUE(SttyHas(stty, "icanon")) << stty;
  EXPECT_TRUE(SttyHas(stty, "echo")) << stty;
  EXPECT_TRUE(SttyHas(stty, "isig")) << stty;
  EXPECT_FALSE(SttyHas(stty, "-icanon")) << stty;
  EXPECT_TRUE(s.Term().Contains("1 TarnWick Task(s) Done.")) << s.ScreenText();
  ExpectTerminalGivenBack(s);
}

const char kMenuTitle[] = "What do you want to do?";

TEST(StopAtAskMenu, GivesTheTerminalBackThenDrawsTheMenuAgainAndKeysStillWork) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "*ASK*\n\n\n\ntouch " + dir / "ran" + "\n");
  const timespec before = e2e::Mtime(cfg);
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText(kMenuTitle, 10000)) << s.ScreenText();
  s.WaitQuiet(100, 2000);

  s.Signal(SIGTSTP);
  ASSERT_TRUE(s.WaitForStop());
  s.WaitQuiet(100, 1000);
  // Stopped: the shell has the terminal as it was found.
  ExpectTerminalGivenBack(s);
  // The shell draws over the screen meanwhile.
  s.Term().Feed("\x1b[0m\x1b[H\x1b[2J$ jobs\r\n[1]+  Stopped  tarnwick\r\n$ fg\r\n");
  ASSERT_FALSE(s.Term().Contains(kMenuTitle));

  s.Signal(SIGCONT);
  ASSERT_TRUE(s.WaitForText(kMenuTitle, 5000)) << "not drawn again:\n" << s.ScreenText();
  s.WaitQuiet(100, 2000);
  EXPECT_FALSE(s.Term().Contains("Stopped")) << s.ScreenText();
  EXPECT_TRUE(s.Term().Contains("Abort")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForMouse()) << "the mouse is read again";
  EXPECT_FALSE(IsCookedMode(s.TermiosNow())) << "raw mode is back";
  // The menu still takes its keys: 4 is Abort.
  s.Send("4");
  ASSERT_TRUE(s.WaitForText("Datestamp Not Updated!", 5000)) << s.ScreenText();
  ExitStatus st = s.WaitForExit(5000);
  ASSERT_TRUE(st.ended);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
  ExpectTerminalGivenBack(s);
}

}  // namespace
