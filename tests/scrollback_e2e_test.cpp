// What the tasks printed stays to be read: each clear after a task sends the
// task's rows up into the terminal's scroll-back first, so after the run the
// user scrolls up and finds every task's lines, once each and in order,
// whether or not the terminal keeps a cleared screen of its own accord.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/terminal/escapes.h"
#include "tests/support/e2e_run.h"
#include "tests/support/pty_session.h"
#include "tests/support/tmux_pane.h"

namespace {

using e2e::Dir;

// Three tasks of two lines each; every line the tasks print starts "task-".
const char kTasks[] = "echo task-1-a; echo task-1-b\necho task-2-a; echo task-2-b\necho task-3-a; echo task-3-b\n";
const std::vector<std::string> kPrinted = {"task-1-a", "task-1-b", "task-2-a", "task-2-b", "task-3-a", "task-3-b"};

// The rows that hold a task's line, in order.
std::vector<std::string> TaskRows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string row; std::getline(in, row);)
    if (row.rfind("task-", 0) == 0) rows.push_back(row);
  return rows;
}

struct TmuxCase {
  const char* name;
  const char* conf;    // the tmux option tried
  const char* header;  // lines 1 to 4 of the file
  const char* before;  // a line before the second task
};

class TasksInTmux : public ::testing::TestWithParam<TmuxCase> {};

TEST_P(TasksInTmux, EveryTasksLinesAreInTheHistoryOnceInOrder) {
  const TmuxCase& c = GetParam();
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  std::string tasks = kTasks;
  tasks.insert(tasks.find("echo task-2"), c.before);
  e2e::WriteDue(cfg, std::string(c.header) + tasks);
  tmuxpane::TmuxPane pane(dir, c.conf);
  ASSERT_TRUE(pane.Start("COMSPEC=/bin/sh '" + std::string(TARNWICK_BINARY) + "' '" + cfg + "' /D /W"))
      << "tmux could not start";
  if (std::string(c.before) == "*PAUSE*\n") {
    ASSERT_TRUE(tmuxpane::Eventually([&] { return pane.Screen(false).find("any key") != std::string::npos; }))
        << pane.Screen(false);
    ASSERT_TRUE(pane.Keys("Enter"));
  }
  ASSERT_TRUE(tmuxpane::Eventually([&] { return pane.ExitCode() >= 0; }, 30000)) << pane.Screen(false);
  EXPECT_EQ(pane.ExitCode(), 0);
  const std::string history = pane.History();
  EXPECT_EQ(TaskRows(history), kPrinted) << history;
  EXPECT_NE(pane.Screen(false).find("TarnWick v3.14 Finished!"), std::string::npos) << "the summary stays on screen";
  EXPECT_EQ(pane.Bytes().find("\x1b[3J"), std::string::npos) << "the scroll-back is never erased";
  if (std::string(c.conf).find("off") != std::string::npos) {
    EXPECT_EQ(history.find("Running Task #"), std::string::npos) << "the program's own screens are erased as before";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, TasksInTmux,
    ::testing::Values(
        // As xterm, urxvt and kitty: a cleared screen is gone.
        TmuxCase{"ScrollOnClearOff", "set -g scroll-on-clear off\n", "# Daily\n\n\n\n", ""},
        // tmux's default keeps a cleared screen itself: still once each.
        TmuxCase{"ScrollOnClearOn", "set -g scroll-on-clear on\n", "# Daily\n\n\n\n", ""},
        // No clear between two tasks: they share a screen, kept at the next.
        TmuxCase{"NoClearBetween", "set -g scroll-on-clear off\n", "# Daily\n\n\n\n", "*NOCLEAR*\n"},
        TmuxCase{"AllNoClear", "set -g scroll-on-clear off\n", "# Daily\n*ALLNOCLEAR*\n\n\n", ""},
        // A pause prompt after a task goes up with the task's lines.
        TmuxCase{"PausedBetween", "set -g scroll-on-clear off\n", "# Daily\n\n\n\n", "*PAUSE*\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The line feeds are counted by the terminal's rows, not the model's (which
// has 25 at least): on a terminal of 20 rows every line is kept once.
TEST(TasksOnASmallTerminal, EveryTasksLinesAreInTheScrollBackOnceInOrder) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, std::string("# Daily\n\n\n\n") + kTasks);
  PtyOptions o;
  o.args = {cfg, "/D", "/W"};
  o.cwd = dir.path;
  o.rows = 20;
  o.setEnv = {{"COMSPEC", "/bin/sh"}};
  PtySession s(o);
  ExitStatus st = s.WaitForExit(30000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.code, 0);
  std::string kept;
  for (const std::string& row : s.Term().ScrollBack()) kept += row + "\n";
  EXPECT_EQ(TaskRows(kept), kPrinted) << kept;
  EXPECT_EQ(TaskRows(s.ScreenText()), std::vector<std::string>{}) << "the screen is the summary's";
  // One run of line feeds at each clear after a task (before tasks 2 and 3,
  // and the summary's), each after the after-task reset; the terminal's
  // output processing makes every line feed CR LF.
  std::string feeds = "\x1b[0m";
  for (int i = 0; i < 20; ++i) feeds += "\r\n";
  const std::string& out = s.Output();
  int runs = 0;
  size_t previous = 0;
  for (size_t at = out.find(feeds); at != std::string::npos; at = out.find(feeds, at + feeds.size())) {
    ++runs;
    size_t reset = out.rfind(esc::kModesAfterTask, at);
    EXPECT_TRUE(reset != std::string::npos && reset >= previous) << "the after-task reset comes first";
    previous = at + feeds.size();
  }
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(out.find("\x1b[3J"), std::string::npos);
}

}  // namespace
