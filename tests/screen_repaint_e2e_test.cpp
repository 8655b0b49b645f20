// The screen after a resize, and where the end leaves the cursor: a resize
// repaints the whole model at once, also while a key is awaited, but never
// a screen that holds a task's output; the end's fresh row lies below the
// last row that shows something, not below a cleared screen or a removed
// shadow, so nothing the program drew scrolls away.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

using e2e::Dir;

const char kMenuTitle[] = "What do you want to do?";

std::string CellsAt(PtySession& s, int col, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += s.CellText(col + i, row);
  return text;
}

// The menu's lower half as the model holds it: topics 3 and 4, its bottom
// row and its shadow on column 18 and row 25, in dark grey.
void ExpectMenuWhole(PtySession& s) {
  EXPECT_EQ(CellsAt(s, 26, 22, 15), "3  Quit & Updat") << s.ScreenText();
  EXPECT_EQ(CellsAt(s, 26, 23, 8), "4  Abort");
  EXPECT_EQ(s.Look(26, 24).bg, s.Look(26, 19).bg) << "the menu's bottom row";
  EXPECT_FALSE(s.Look(26, 24).bgDefault);
  EXPECT_FALSE(s.Look(60, 24).bgDefault);
  for (int row : {16, 20, 24, 25}) {
    EXPECT_EQ(s.CellText(18, row), "\u2588") << "the shadow on row " << row;
    EXPECT_EQ(s.Look(18, row).fg, 8);
  }
  for (int col = 18; col <= 58; ++col) ASSERT_EQ(s.CellText(col, 25), "\u2588") << "the shadow at column " << col;
}

TEST(Resize, AtTheMenuShrunkAndBackTheWholeScreenIsRepainted) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "*ASK*\n\n\n\ntouch " + dir / "ran" + "\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText(kMenuTitle, 10000)) << s.ScreenText();
  s.WaitQuiet(100, 2000);
  // The emulator drops what no longer fits; only a repaint brings it back.
  s.Resize(60, 20);
  s.WaitQuiet(200, 3000);
  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitForText("4  Abort", 5000)) << s.ScreenText();
  s.WaitQuiet(200, 3000);
  ExpectMenuWhole(s);
  EXPECT_EQ(s.CellText(80, 1), "\u2557") << "the title box's corner";
  // The menu still answers.
  s.Send("\x1b");
  ExitStatus st = s.WaitForExit(10000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.code, 0);
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
}

// A pause prompt after a task: the screen is the task's, and a resize
// leaves it as the task left it; the next clear draws the program's screen.
TEST(Resize, AtAPausePromptAfterATaskTheTasksOutputStays) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# Pause\n*ALLNOCLEAR*\n\n\n*PAUSE*\necho task' 'said' 'this\ntrue\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText("to continue or", 15000)) << s.ScreenText();
  s.WaitQuiet(100, 2000);
  const size_t before = s.BytesReceived();
  s.Resize(90, 30);
  s.WaitQuiet(300, 3000);
  EXPECT_TRUE(s.Term().Contains("task said this")) << s.ScreenText();
  EXPECT_TRUE(s.Term().Contains("to continue or")) << s.ScreenText();
  EXPECT_EQ(s.Output().find("\x1b[2J", before), std::string::npos) << "the task's screen was cleared";
  s.Send("x");
  ExitStatus st = s.WaitForExit(15000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.code, 0);
  EXPECT_TRUE(s.Term().Contains("2 TarnWick Task(s) Done.")) << s.ScreenText();
  ExpectOnAFreshRow(s);
}

// After Escape at the menu the banner ends on row 22 and the cursor stands
// at row 23: the menu's shadow on row 25 went with the menu, and the title
// box's top border stays on the screen.
TEST(FreshRow, AfterEscapeAtTheMenuTheCursorStandsAtRow23) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "*ASK*\n\n\n\ntrue\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText(kMenuTitle, 10000)) << s.ScreenText();
  s.WaitQuiet(100, 2000);
  s.Send("\x1b");
  ExitStatus st = s.WaitForExit(10000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(s.CursorRow(), 23) << s.ScreenText();
  EXPECT_EQ(s.Term().ScrolledLines(), 0) << s.ScreenText();
  EXPECT_EQ(s.CellText(1, 1), "\u2554") << "the title box's top border";
  ExpectOnAFreshRow(s);
  ExpectTerminalGivenBack(s);
}

// A command processor that does not exist: the report on a cleared screen
// ends on row 3, and the cursor stands at row 5, below its line breaks.
TEST(FreshRow, AfterTheExit5ReportTheCursorStandsAtRow5) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# Five\n\n\n\ntrue\n");
  PtyOptions o = StartInDir(dir.path, {"/D", "/W"});
  o.setEnv.push_back({"COMSPEC", dir / "no-such-shell"});
  PtySession s(o);
  ExitStatus st = s.WaitForExit(20000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.code, 5) << s.ScreenText();
  EXPECT_EQ(s.CursorRow(), 5) << s.ScreenText();
  EXPECT_EQ(s.Term().ScrolledLines(), 0) << s.ScreenText();
  EXPECT_NE(s.RowText(3).find("Check COMSPEC"), std::string::npos) << s.ScreenText();
  ExpectOnAFreshRow(s);
  ExpectTerminalGivenBack(s);
}

}  // namespace
