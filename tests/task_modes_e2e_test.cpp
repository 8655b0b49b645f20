// A task may leave the terminal changed: a scroll region, origin mode, the
// alternate screen, insert mode, autowrap off, another character set, or its
// own process group in the foreground. The program's next screens stand
// where they belong, the run ends without a stop, and the shell after it
// gets a terminal that scrolls and writes as a terminal should.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

using e2e::Dir;

// *ALLNOCLEAR* spares the running-task boxes and their waits.
const char kHeader[] = "# Modes\n*ALLNOCLEAR*\n\n\n";

// The summary box of two tasks, in its place: rows 10 to 15 from column
// 26, the count on row 12 at column 30, on blue.
std::string CellsAt(PtySession& s, int col, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += s.CellText(col + i, row);
  return text;
}

void ExpectSummaryInPlace(PtySession& s) {
  EXPECT_EQ(CellsAt(s, 30, 12, 24), "2 TarnWick Task(s) Done.") << s.ScreenText();
  EXPECT_EQ(CellsAt(s, 30, 13, 24), "TarnWick v3.14 Finished!");
  EXPECT_EQ(s.Look(30, 12).bg, 1);
  EXPECT_EQ(s.CellText(26, 10), "\u2554") << "the box's corner";
  EXPECT_FALSE(s.Term().AltScreen()) << "drawn on the main screen";
}

// What the shell finds after the end, tried the way a shell would use it.
void ExpectASaneTerminalForTheShell(PtySession& s) {
  VirtualTerminal& t = s.Term();
  EXPECT_FALSE(t.AltScreen());
  t.Feed("\x1b[1;1H" + std::string(81, 'w'));
  EXPECT_EQ(t.CellText(1, 2), "w") << "autowrap on";
  t.Feed("\x1b[3;1Hxyz\x1b[3;1HA");
  EXPECT_EQ(t.RowText(3).substr(0, 3), "Ayz") << "insert mode off";
  t.Feed("\x1b[4;1Hqx");
  EXPECT_EQ(t.RowText(4).substr(0, 2), "qx") << "the ASCII set";
  // Lines written at the bottom scroll the whole screen.
  t.Feed("\x1b[" + std::to_string(t.Rows()) + ";1H");
  for (int i = 0; i < t.Rows() + 5; ++i) t.Feed("\r\nline");
  for (int row = 1; row <= t.Rows(); ++row) ASSERT_EQ(t.RowText(row), "line") << "row " << row << ":\n" << t.ScreenText();
}

struct LeftMode {
  const char* name;
  const char* bytes;  // what the task writes, in printf's notation
};

class TaskLeavesAMode : public ::testing::TestWithParam<LeftMode> {};

TEST_P(TaskLeavesAMode, TheSummaryStandsInPlaceAndTheShellGetsItsTerminal) {
  const LeftMode& c = GetParam();
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, std::string(kHeader) + "printf '" + c.bytes + "'\n" +
                         "i=0; while [ $i -lt 30 ]; do echo second $i; i=$((i+1)); done\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ExitStatus st = s.WaitForExit(30000);
  ASSERT_TRUE(st.ended) << "state " << s.ProcessState() << "\n" << s.ScreenText();
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  ExpectSummaryInPlace(s);
  ExpectOnAFreshRow(s);
  ExpectTerminalGivenBack(s);
  ExpectASaneTerminalForTheShell(s);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TaskLeavesAMode,
    ::testing::Values(LeftMode{"ScrollRegion", "\\033[5;10r"}, LeftMode{"OriginMode", "\\033[5;10r\\033[?6h"},
                      LeftMode{"AlternateScreen", "\\033[?1049h\\033[2J"}, LeftMode{"InsertMode", "\\033[4h"},
                      LeftMode{"AutowrapOff", "\\033[?7l"}, LeftMode{"LineDrawingG0", "\\033(0"},
                      LeftMode{"LineDrawingShiftedIn", "\\033)0\\016"}),
    [](const auto& info) { return std::string(info.param.name); });

// Modes that change what the terminal sends or shows, left on by a task:
// off again before the pause prompt after it, and off when the run ends,
// so a paste never reaches the shell as ESC [ 200 ~ and its keys are its own.
struct InputMode {
  const char* name;
  const char* on;   // what the task writes, in printf's notation
  const char* off;  // what turns it off, as sent
};
void PrintTo(const InputMode& c, std::ostream* os) { *os << c.name; }

class TaskLeavesAnInputMode : public ::testing::TestWithParam<InputMode> {};

TEST_P(TaskLeavesAnInputMode, ItIsOffForThePausePromptAndAfterTheEnd) {
  const InputMode& c = GetParam();
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, std::string(kHeader) + "*PAUSE*\nprintf 'TASK\\n" + c.on + "'\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText("to continue or", 20000)) << s.ScreenText();
  s.WaitQuiet(100, 2000);
  const std::string atPrompt = s.Output();
  const size_t task = atPrompt.find("TASK");
  ASSERT_NE(task, std::string::npos);
  const size_t off = atPrompt.find(c.off, task);
  const size_t prompt = atPrompt.find("continue", task);
  ASSERT_NE(off, std::string::npos) << "left on for the pause prompt";
  EXPECT_LT(off, prompt) << "turned off only after the prompt";
  s.Send("x");
  ExitStatus st = s.WaitForExit(20000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.code, 0);
  const std::string& all = s.Output();
  const size_t lastOff = all.rfind(c.off);
  EXPECT_GT(lastOff, atPrompt.size()) << "not turned off at the end";
  ExpectOnAFreshRow(s);
  ExpectTerminalGivenBack(s);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TaskLeavesAnInputMode,
    ::testing::Values(InputMode{"BracketedPaste", "\\033[?2004h", "\x1b[?2004l"},
                      InputMode{"FocusReports", "\\033[?1004h", "\x1b[?1004l"},
                      InputMode{"Utf8Mouse", "\\033[?1000h\\033[?1005h", "\x1b[?1005l"},
                      InputMode{"KeypadApplication", "\\033=", "\x1b>"},
                      InputMode{"CursorKeysApplication", "\\033[?1h", "\x1b[?1l"},
                      InputMode{"ReverseVideo", "\\033[?5h", "\x1b[?5l"}),
    [](const auto& info) { return std::string(info.param.name); });

// The task's output stays where the task left it, the program's text after
// it comes below, and the next screen is whole again.
TEST(TaskLeavesAScrollRegion, TheProgramsTextAfterItScrollsTheWholeScreen) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, std::string(kHeader) + "*PAUSE*\nprintf '\\033[5;10r\\033[12;1Htask text\\n'\ntouch " +
                         dir / "second" + "\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText("to continue or", 20000)) << s.ScreenText();
  s.WaitQuiet(100, 2000);
  // The prompt follows the task's text, below the region it set.
  const int taskRow = RowWith(s, "task text");
  ASSERT_GT(taskRow, 10) << s.ScreenText();
  EXPECT_GT(RowWith(s, "to continue or"), taskRow);
  s.Send("x");
  ExitStatus st = s.WaitForExit(20000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.code, 0);
  EXPECT_TRUE(e2e::Exists(dir / "second"));
  ExpectSummaryInPlace(s);
  ExpectASaneTerminalForTheShell(s);
}

// Under a job-control shell a program outside the foreground group is
// stopped when it changes the terminal's mode: the program takes the
// foreground back first, as the shell would.
TEST(TaskTakesTheForeground, TheRunEndsWithoutAStop) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  const std::string after = dir / "after";
  e2e::WriteDue(cfg, std::string(kHeader) + TAKE_FOREGROUND + " " + dir / "took" + "\nstty -a > " + after + "\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ExitStatus st = s.WaitForExit(30000);
  ASSERT_TRUE(st.ended) << "state " << s.ProcessState() << "\n" << s.ScreenText();
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(e2e::Read(dir / "took"), "took the foreground\n");
  // The next task had the terminal in the mode found.
  const std::string stty = e2e::Read(after);
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  ExpectSummaryInPlace(s);
  ExpectOnAFreshRow(s);
  ExpectTerminalGivenBack(s);
}

// The same under a real interactive bash, which runs the program as a job
// of its own and stops it for good if it touches the terminal from outside
// the foreground.
TEST(TaskTakesTheForeground, UnderAnInteractiveBashTheJobEndsAndTheShellWritesBelow) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, std::string(kHeader) + TAKE_FOREGROUND + " " + dir / "took" + "\ntrue\n");
  PtyOptions o;
  o.program = "/bin/bash";
  o.args = {"--norc", "--noprofile", "-i"};
  o.cwd = dir.path;
  o.setEnv = {{"PS1", "$ "}, {"HISTFILE", "/dev/null"}};
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText("$", 10000)) << s.ScreenText();
  s.Send(std::string("'") + TARNWICK_BINARY + "' /D /W; echo \"ended $?\"; jobs\n");
  ASSERT_TRUE(s.WaitForText("ended 0", 30000)) << s.ScreenText();
  s.WaitQuiet(200, 3000);
  EXPECT_FALSE(s.Term().Contains("Stopped")) << s.ScreenText();
  EXPECT_EQ(e2e::Read(dir / "took"), "took the foreground\n");
  ExpectSummaryInPlace(s);
  // The shell's words come below the box, which is left whole.
  EXPECT_GT(RowWith(s, "ended 0"), 15) << s.ScreenText();
  s.Send("exit\n");
  EXPECT_TRUE(s.WaitForExit(5000).ended);
}

}  // namespace

// What a task printed stays on screen up to its pause prompt, with nothing
// stray around it; after the end the shell finds a blank row. No code a
// terminal may not know is sent: no 7-bit-controls selection (urxvt and st
// print its F) and no ?1047l (urxvt clears its main screen on it).
TEST(TaskOutput, StaysUpToThePausePromptWithNothingStrayAroundIt) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, std::string(kHeader) + "*PAUSE*\nprintf 'one\\ntwo\\nthree\\n'\necho four\n");
  PtySession s(StartInDir(dir.path, {"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText("to continue or", 20000)) << s.ScreenText();
  s.WaitQuiet(100, 2000);
  const int one = RowWith(s, "one");
  ASSERT_GT(one, 0) << s.ScreenText();
  EXPECT_EQ(s.RowText(one), "one");
  EXPECT_EQ(s.RowText(one + 1), "two");
  EXPECT_EQ(s.RowText(one + 2), "three");
  EXPECT_GT(RowWith(s, "to continue or"), one + 2) << s.ScreenText();
  EXPECT_EQ(s.RowText(one - 1).find('F'), std::string::npos) << s.ScreenText();
  s.Send("x");
  ExitStatus st = s.WaitForExit(20000);
  ASSERT_TRUE(st.ended) << s.ScreenText();
  EXPECT_EQ(st.code, 0);
  ExpectSummaryInPlace(s);
  ExpectOnAFreshRow(s);
  EXPECT_EQ(s.RowText(s.CursorRow()), "") << s.ScreenText();
  for (int row = s.CursorRow(); row <= s.Term().Rows(); ++row) EXPECT_EQ(s.RowText(row), "") << "row " << row;
  EXPECT_EQ(s.Output().find("\x1b F"), std::string::npos);
  EXPECT_EQ(s.Output().find("\x1b[?1047l"), std::string::npos);
  EXPECT_NE(s.Output().find("\x1b[?47l"), std::string::npos) << "the main screen is asked back";
}
