// Signals outside the keyboard's reach, on the real program's own screens:
// at the ask menu, at a pause prompt and while a second start waits for the
// run lock, each gives the terminal back as it was found and leaves the
// cursor on a fresh row below the screen before the program ends by it.
// While a task runs they go to the task's group first.
#include <signal.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/fixtures/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

using e2e::Dir;

const char kMenuTitle[] = "What do you want to do?";
const char kPausePrompt[] = "to continue or";
const char kWaiting[] = "Waiting for another TarnWick run to finish";

enum class Place { kAskMenu, kPausePrompt, kLockWait };

struct PlaceCase {
  Place place;
  int sig;
};

std::string CaseName(const PlaceCase& c) {
  const char* place = c.place == Place::kAskMenu ? "AskMenu" : c.place == Place::kPausePrompt ? "PausePrompt" : "LockWait";
  return std::string(place) + "_" + sigabbrev_np(c.sig);
}

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << CaseName(c); }

class EndingSignalAt : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(EndingSignalAt, TheTerminalIsGivenBackWithTheCursorBelowTheScreen) {
  const PlaceCase& c = GetParam();
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  if (c.place == Place::kPausePrompt)
    e2e::WriteDue(cfg, "# Pause\n*ALLNOCLEAR*\n\n\n*PAUSE*\necho task one\ntouch " + dir / "ran" + "\n");
  else
    e2e::WriteDue(cfg, "*ASK*\n\n\n\ntouch " + dir / "ran" + "\n");
  const timespec stamp = e2e::Mtime(cfg);

  // A first start held at the ask menu holds the run lock.
  std::unique_ptr<PtySession> holder;
  if (c.place == Place::kLockWait) {
    holder = std::make_unique<PtySession>(StartInDir(dir.path, {"/D", "/W"}));
    ASSERT_TRUE(holder->WaitForText(kMenuTitle, 10000)) << holder->ScreenText();
  }
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  const char* shown = c.place == Place::kAskMenu ? kMenuTitle : c.place == Place::kPausePrompt ? kPausePrompt : kWaiting;
  ASSERT_TRUE(s.WaitForText(shown, 15000)) << s.ScreenText();
  s.WaitQuiet(100, 2000);
  s.Signal(c.sig);

  ExitStatus st = s.WaitForExit(5000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_FALSE(st.exited) << "exit code " << st.code;
  EXPECT_EQ(st.signal, c.sig);
  EXPECT_TRUE(s.Term().Contains(shown)) << "nothing cleared at the end";
  ExpectOnAFreshRow(s);
  ExpectTerminalGivenBack(s);
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  if (c.place != Place::kPausePrompt) {
    EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), stamp)) << "nothing marked";
  }

  if (holder) {
    holder->Send("\x1b");  // the first start leaves its menu: nothing runs
    ExitStatus first = holder->WaitForExit(10000);
    EXPECT_TRUE(first.exited);
    EXPECT_EQ(first.code, 0);
    EXPECT_FALSE(e2e::Exists(dir / "ran"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignalAt,
    ::testing::Values(PlaceCase{Place::kAskMenu, SIGUSR1}, PlaceCase{Place::kAskMenu, SIGALRM},
                      PlaceCase{Place::kAskMenu, SIGTERM}, PlaceCase{Place::kPausePrompt, SIGUSR1},
                      PlaceCase{Place::kPausePrompt, SIGALRM}, PlaceCase{Place::kPausePrompt, SIGTERM},
                      PlaceCase{Place::kLockWait, SIGUSR1}, PlaceCase{Place::kLockWait, SIGALRM},
                      PlaceCase{Place::kLockWait, SIGTERM}),
    [](const auto& info) { return CaseName(info.param); });

class EndingSignalDuringTask : public ::testing::TestWithParam<int> {};

// Passed on to the task's whole group, as SIGTERM and SIGHUP are: the task
// ends by it (its sleep with it), then the program ends by the signal before
// the next task.
TEST_P(EndingSignalDuringTask, IsPassedOnToTheTasksGroupThenEndsTheProgram) {
  const int sig = GetParam();
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# Held\n*ALLNOCLEAR*\n\n\necho TASK' 'READY; sleep 3; echo done > " + dir / "done" + "\ntouch " +
                         dir / "second" + "\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText("TASK READY", 15000)) << s.ScreenText();
  s.Signal(sig);
  ExitStatus st = s.WaitForExit(2500);
  ASSERT_TRUE(st.ended) << "the task was not ended with the program:\n" << s.ScreenText();
  EXPECT_FALSE(st.exited) << "exit code " << st.code;
  EXPECT_EQ(st.signal, sig);
  EXPECT_FALSE(e2e::Exists(dir / "done")) << "the task ran to its end";
  EXPECT_FALSE(e2e::Exists(dir / "second")) << "no task after the signal";
  ExpectOnAFreshRow(s);
  ExpectTerminalGivenBack(s);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalDuringTask, ::testing::Values(SIGUSR1, SIGALRM, SIGXCPU),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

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
