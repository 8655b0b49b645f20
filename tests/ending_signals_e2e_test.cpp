// Signals from outside, on the real program in a pseudo-terminal: one table
// of signal x place. On the program's own screens (the ask menu, a pause
// prompt, the wait for another run's lock) an ending signal gives the
// terminal back as it was found, with the cursor on a fresh row below the
// screen, and then ends the program by it (SIGINT: exit code 255). While a
// task runs the terminal is the task's: SIGTERM and SIGHUP reach the task
// first, SIGINT and SIGQUIT are ignored, and every other ending signal goes
// to the task's whole group too.
#include <signal.h>
#include <time.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_names.h"
#include "tests/support/e2e_run.h"
#include "tests/support/ending_signals.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

using e2e::Dir;
using testsignals::SignalName;

const char kMenuTitle[] = "What do you want to do?";
const char kMenuTopic[] = "Execute TarnWick Tasks";
const char kPausePrompt[] = "to continue or";
const char kTaskReady[] = "TASK READY";

enum class Place { kAskMenu, kPausePrompt, kLockWait, kDuringTask };

// What the program does with the signal.
enum class Outcome {
  kEndsByIt,        // the terminal given back, then ended by the signal
  kExits255,        // the terminal given back, then exit code 255
  kReachesTheTask,  // passed on to the task, then ended by it
  kIgnored,         // the run goes on to its end
  kEndsTheTask,     // passed on to the task's group, which it ends untrapped; then ended by it
};

struct SignalCase {
  Place place;
  int sig;
  Outcome outcome;
  std::string what;  // the case's name
};

const char* PlaceName(Place p) {
  switch (p) {
    case Place::kAskMenu: return "AskMenu";
    case Place::kPausePrompt: return "PausePrompt";
    case Place::kLockWait: return "LockWait";
    case Place::kDuringTask: return "DuringTask";
  }
  return "";
}

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::kEndsByIt: return "EndsByIt";
    case Outcome::kExits255: return "Exits255";
    case Outcome::kReachesTheTask: return "ReachesTheTask";
    case Outcome::kIgnored: return "Ignored";
    case Outcome::kEndsTheTask: return "EndsTheTask";
  }
  return "";
}

SignalCase At(Place place, int sig, Outcome outcome) {
  return {place, sig, outcome, std::string(PlaceName(place)) + " " + SignalName(sig) + " " + OutcomeName(outcome)};
}

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.what; }

// On the program's own screens: every ending signal at the ask menu, a few
// at the other screens; while a task runs, one case of each way.
std::vector<SignalCase> Table() {
  std::vector<SignalCase> t;
  for (int sig : testsignals::EveryEndingSignal())
    t.push_back(At(Place::kAskMenu, sig, sig == SIGINT ? Outcome::kExits255 : Outcome::kEndsByIt));
  for (Place place : {Place::kPausePrompt, Place::kLockWait})
    for (int sig : {SIGUSR1, SIGALRM, SIGTERM}) t.push_back(At(place, sig, Outcome::kEndsByIt));
  for (int sig : {SIGTERM, SIGHUP}) t.push_back(At(Place::kDuringTask, sig, Outcome::kReachesTheTask));
  for (int sig : {SIGINT, SIGQUIT}) t.push_back(At(Place::kDuringTask, sig, Outcome::kIgnored));
  for (int sig : {SIGUSR1, SIGALRM, SIGXCPU}) t.push_back(At(Place::kDuringTask, sig, Outcome::kEndsTheTask));
  return t;
}

bool IsRaw(const termios& t) { return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO) && !(t.c_lflag & ISIG); }

// The configuration file that brings the program to the place. Its last
// task touches `ran`, so a run that went on too far shows.
std::string ConfigFor(Place place, const Dir& dir) {
  const std::string ran = "touch " + dir / "ran" + "\n";
  switch (place) {
    case Place::kAskMenu:
    case Place::kLockWait:
      return "# Signals\n*ASK*\n\n\n" + ran;
    case Place::kPausePrompt:
      return "# Pause\n*ALLNOCLEAR*\n\n\n*PAUSE*\necho task one\n" + ran;
    case Place::kDuringTask:
      // The task notes a signal passed on to it, and otherwise waits for the
      // test's go; at its end it notes whether the program still waits for
      // it (is still its parent). *ALLNOCLEAR* spares the task boxes' waits.
      return "# Signals\n*ALLNOCLEAR*\n\n\n"
             "trap 'echo TERM > " + dir / "marker" + "; exit 3' TERM; "
             "trap 'echo HUP > " + dir / "marker" + "; exit 3' HUP; "
             "echo TASK' 'READY; until [ -e " + dir / "go" + " ]; do sleep 0.05; done; "
             "grep -q \"^PPid:.$PPID\\$\" /proc/$$/status && echo done > " + dir / "done" + "\n" + ran;
  }
  return "";
}

// What the place shows; it stays on the screen when the program ends there.
std::vector<std::string> ShownAt(Place place) {
  switch (place) {
    case Place::kAskMenu: return {kMenuTitle, kMenuTopic};
    case Place::kPausePrompt: return {kPausePrompt};
    case Place::kLockWait: return {kWaitingForRun};
    case Place::kDuringTask: return {kTaskReady};
  }
  return {};
}

// The terminal as it was found, the pen at the default colours, and the
// cursor below the program's screen; the fresh row first, since the check
// of the colours writes on it.
void ExpectGivenBackBelowTheScreen(PtySession& s) {
  ExpectOnAFreshRow(s);
  CellLook pen = s.Term().PenLook();
  EXPECT_TRUE(pen.fgDefault && pen.bgDefault && !pen.blink && !pen.bold && !pen.reverse) << "default colours";
  ExpectTerminalGivenBack(s);
}

class SignalAtPlace : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalAtPlace, GivesTheTerminalBackAndEndsOrGoesOnAsThePlaceSays) {
  const SignalCase& c = GetParam();
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, ConfigFor(c.place, dir));
  const timespec stamp = e2e::Mtime(cfg);
  const time_t started = time(nullptr);

  PtyOptions start = StartInDir(dir.path, {"/D", "/W"});
  start.setEnv = {{"COMSPEC", "/bin/sh"}};  // the task's traps and $PPID are the shell's

  // A first start held at the ask menu holds the run lock.
  std::unique_ptr<PtySession> holder;
  if (c.place == Place::kLockWait) {
    holder = std::make_unique<PtySession>(start);
    ASSERT_TRUE(holder->WaitForText(kMenuTitle, 10000)) << holder->ScreenText();
  }
  PtySession s(start);
  ASSERT_TRUE(s.Started());
  const std::vector<std::string> shown = ShownAt(c.place);
  ASSERT_TRUE(s.WaitForText(shown[0], 15000)) << s.ScreenText();
  if (c.place == Place::kDuringTask) {
    EXPECT_TRUE(IsCookedMode(s.TermiosNow())) << "the task has the terminal in the mode the program found";
    EXPECT_TRUE(s.CursorVisible());
  } else {
    s.WaitQuiet(100, 2000);
    EXPECT_TRUE(IsRaw(s.TermiosNow())) << "raw mode on the program's own screens";
  }
  if (c.place == Place::kAskMenu) {
    ASSERT_TRUE(s.WaitForMouse()) << "the menu reads the mouse";
  }

  s.Signal(c.sig);
  // The task ends when the test says so, or by the signal passed on to it.
  if (c.outcome == Outcome::kIgnored)
    testfiles::WriteFile(dir / "go", "");
  ExitStatus st = s.WaitForExit(10000);
  ASSERT_TRUE(st.ended) << s.ScreenText();

  if (c.outcome == Outcome::kExits255 || c.outcome == Outcome::kIgnored) {
    EXPECT_TRUE(st.exited) << "ended by signal " << st.signal;
    EXPECT_EQ(st.code, c.outcome == Outcome::kIgnored ? 0 : 255);
  } else {
    EXPECT_FALSE(st.exited) << "exit code " << st.code;
    EXPECT_EQ(st.signal, c.sig) << "the parent sees the signal";
  }
  if (c.outcome != Outcome::kIgnored) {
    for (const std::string& text : shown) EXPECT_TRUE(s.Term().Contains(text)) << "cleared at the end: " << text;
  }
  ExpectGivenBackBelowTheScreen(s);

  switch (c.outcome) {
    case Outcome::kEndsByIt:
    case Outcome::kExits255:
      EXPECT_FALSE(e2e::Exists(dir / "ran")) << "a task ran";
      if (c.place == Place::kPausePrompt) {
        EXPECT_GE(e2e::Mtime(cfg).tv_sec, started - 2) << "the stamp set before the tasks stays";
      } else {
        EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), stamp)) << "nothing marked";
      }
      break;
    case Outcome::kReachesTheTask:
      EXPECT_EQ(e2e::Read(dir / "marker"), SignalName(c.sig) + "\n") << "the task was told";
      EXPECT_FALSE(e2e::Exists(dir / "done"));
      break;
    case Outcome::kEndsTheTask:
      EXPECT_FALSE(e2e::Exists(dir / "marker"));
      EXPECT_FALSE(e2e::Exists(dir / "done")) << "the task ran to its end";
      break;
    case Outcome::kIgnored:
      EXPECT_FALSE(e2e::Exists(dir / "marker")) << "passed on to the task";
      EXPECT_EQ(e2e::Read(dir / "done"), "done\n") << "the task ran to its end, the program waiting for it";
      break;
  }
  if (c.place == Place::kDuringTask) {
    EXPECT_GE(e2e::Mtime(cfg).tv_sec, started - 2) << "the stamp set before the task stays";
    if (c.outcome == Outcome::kIgnored) {
      EXPECT_TRUE(e2e::Exists(dir / "ran")) << "the next task ran";
      EXPECT_TRUE(s.Term().Contains("2 TarnWick Task(s) Done.")) << s.ScreenText();
    } else {
      EXPECT_FALSE(e2e::Exists(dir / "ran")) << "a task ran after the signal";
      EXPECT_FALSE(s.Term().Contains("TarnWick Task(s) Done.")) << "the run went on to its summary";
    }
  }

  if (holder) {
    holder->Send("\x1b");  // the first start leaves its menu: nothing runs
    ExitStatus first = holder->WaitForExit(10000);
    EXPECT_TRUE(first.exited);
    EXPECT_EQ(first.code, 0);
    EXPECT_FALSE(e2e::Exists(dir / "ran"));
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtPlace, ::testing::ValuesIn(Table()), testnames::ByWhat());

// The ending screen of a terminal smaller than the program's 25 rows stands
// on its bottom row: the cursor goes below it all the same.
TEST(SmallTerminal, TheEndLeavesTheCursorBelowTheClippedScreen) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# Small\n*ALLNOCLEAR*\n\n\ntrue\n");
  PtyOptions o = StartInDir(dir.path, {"/D", "/W"});
  o.rows = 14;
  PtySession s(o);
  ExitStatus st = s.WaitForExit(20000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.code, 0);
  EXPECT_TRUE(s.Term().Contains("1 TarnWick Task(s) Done.")) << s.ScreenText();
  ExpectOnAFreshRow(s);
  ExpectTerminalGivenBack(s);
}

// The size is read again after SIGWINCH: on a terminal made smaller at the
// menu, the ending screen is clipped to it, never drawn over its last row,
// and the cursor still ends below it.
TEST(Resize, AtTheMenuTheEndFollowsTheNewSize) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "*ASK*\n\n\n\ntouch " + dir / "ran" + "\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText(kMenuTitle, 10000)) << s.ScreenText();
  s.WaitQuiet(100, 2000);
  s.Resize(80, 12);
  s.Pump(200);
  s.Send("4");  // Abort: the ending screen is drawn at the new size
  ExitStatus st = s.WaitForExit(10000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.code, 0);
  // Row 12 of the model, the description window's top, moved up one.
  EXPECT_NE(s.RowText(11).find("Configuration File (TARNWICK.CFG) Description"), std::string::npos) << s.ScreenText();
  ExpectOnAFreshRow(s);
  ExpectTerminalGivenBack(s);
}

}  // namespace
