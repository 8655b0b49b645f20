// Signals from outside, on the real program in a pseudo-terminal: while a
// task runs the terminal is the task's, so a stop leaves its mode alone and
// SIGTERM or SIGHUP reach the task first; on the program's own screens an
// ending signal gives the terminal back before the program ends by it, and a
// stop gives it back until the program is continued and draws again.
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/e2e_run.h"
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

struct EndingCase {
  int sig;
  const char* name;
};

class EndingSignalDuringTask : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndingSignalDuringTask, ReachesTheTaskThenTheProgramEndsByItWithTheTerminalBack) {
  const EndingCase& c = GetParam();
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  const std::string marker = dir / "marker";
  // The task notes which signal it got, ends its own sleep, and ends.
  e2e::WriteDue(cfg, std::string(kHeader) + "trap 'echo TERM > " + marker + "; kill $!; exit 3' TERM; trap 'echo HUP > " +
                         marker + "; kill $!; exit 3' HUP; echo TASK' 'READY; sleep 30 & wait\n" + "touch " +
                         dir / "second" + "\n");
  const time_t started = time(nullptr);
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForText("TASK READY", 15000)) << s.ScreenText();
  // The task's terminal is in the mode the program found.
  EXPECT_TRUE(IsCookedMode(s.TermiosNow()));
  s.Signal(c.sig);

  ExitStatus st = s.WaitForExit(10000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_FALSE(st.exited) << "exit code " << st.code;
  EXPECT_EQ(st.signal, c.sig);
  EXPECT_EQ(e2e::Read(marker), std::string(c.name) + "\n");
  EXPECT_FALSE(e2e::Exists(dir / "second")) << "a task ran after the signal";
  // The stamp set before the task stays.
  EXPECT_GE(e2e::Mtime(cfg).tv_sec, started - 2);
  ExpectTerminalGivenBack(s);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalDuringTask,
                         ::testing::Values(EndingCase{SIGTERM, "TERM"}, EndingCase{SIGHUP, "HUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InterruptDuringTask, IsIgnoredByTheProgramAndTheRunCompletes) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, std::string(kHeader) + "echo TASK' 'READY; sleep 1; echo done > " + dir / "done" + "\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText("TASK READY", 15000)) << s.ScreenText();
  s.Signal(SIGINT);
  s.Signal(SIGQUIT);
  ExitStatus st = s.WaitForExit(10000);
  ASSERT_TRUE(st.ended);
  EXPECT_TRUE(st.exited) << "ended by signal " << st.signal;
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(e2e::Read(dir / "done"), "done\n");
  EXPECT_TRUE(s.Term().Contains("1 TarnWick Task(s) Done.")) << s.ScreenText();
  ExpectTerminalGivenBack(s);
}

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

struct AskMenuCase {
  int sig;
  const char* name;
  bool exits255;  // SIGINT ends with exit code 255, the others by the signal
};

class EndingSignalAtAskMenu : public ::testing::TestWithParam<AskMenuCase> {};

TEST_P(EndingSignalAtAskMenu, GivesTheTerminalBackAndRunsAndMarksNothing) {
  const AskMenuCase& c = GetParam();
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "*ASK*\n\n\n\ntouch " + dir / "ran" + "\n");
  const timespec before = e2e::Mtime(cfg);
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText(kMenuTitle, 10000)) << s.ScreenText();
  s.WaitQuiet(100, 2000);
  ASSERT_NE(s.Term().MouseMode(), 0) << "the menu reads the mouse";
  ASSERT_FALSE(IsCookedMode(s.TermiosNow()));
  s.Signal(c.sig);
  ExitStatus st = s.WaitForExit(5000);
  ASSERT_TRUE(st.ended);
  if (c.exits255) {
    EXPECT_TRUE(st.exited);
    EXPECT_EQ(st.code, 255);
  } else {
    EXPECT_FALSE(st.exited) << "exit code " << st.code;
    EXPECT_EQ(st.signal, c.sig);
  }
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
  // Nothing is cleared at the end: the menu stays where it was.
  EXPECT_TRUE(s.Term().Contains(kMenuTitle));
  ExpectTerminalGivenBack(s);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalAtAskMenu,
                         ::testing::Values(AskMenuCase{SIGINT, "INT", true}, AskMenuCase{SIGTERM, "TERM", false},
                                           AskMenuCase{SIGHUP, "HUP", false}, AskMenuCase{SIGQUIT, "QUIT", false}),
                         [](const auto& info) { return std::string(info.param.name); });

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
  EXPECT_NE(s.Term().MouseMode(), 0) << "the mouse is read again";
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
