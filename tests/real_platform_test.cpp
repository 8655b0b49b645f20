// The real platform seen from outside: the terminal's colours and rows as
// the system line reports them, and the plain-text mode for output that is
// not a terminal.
#include "platform/real/real_platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/pty_session.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

struct TempDir : testfiles::ScratchDir {
  TempDir() : ScratchDir("/tmp/tarnwick-plat-XXXXXX") {}
};

// The cases fix an order of precedence. A known terminal with fewer than 8 colours gives 0, and so
// does NO_COLOR set to 1. After that truecolor or 24bit in COLORTERM gives 1 << 24, while another
// word such as yes is ignored. What remains is terminfo's own number, or 16 for an unknown
// terminal.
TEST(ColourCount, FromTheSettings) {
  struct Case {
    const char* noColor;
    const char* colorTerm;
    // Needed beside the number, because -1 occurs both ways: a known terminal with -1 has no
    // colours and gives 0, an unknown one with -1 gives 16.
    bool known;
    int terminfo;
    int want;
  } cases[] = {
      {"", "", true, 256, 256},       {"", "", true, 8, 8},          {"", "", true, 16, 16},
      {"", "", true, 2, 0},           {"", "", true, -1, 0},         {"", "", false, -1, 16},
      {"1", "", true, 256, 0},        {"1", "truecolor", true, 256, 0}, {"", "truecolor", true, 8, 1 << 24},
      {"", "24bit", false, -1, 1 << 24}, {"", "yes", true, 8, 8},
      // terminfo's "fewer than 8" wins over COLORTERM.
      {"", "truecolor", true, 2, 0},  {"", "24bit", true, -1, 0},  {"", "truecolor", true, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColourCountFrom(c.noColor, c.colorTerm, c.known, c.terminfo), c.want)
        << "NO_COLOR=" << c.noColor << " COLORTERM=" << c.colorTerm << " known=" << c.known << " colors=" << c.terminfo;
}

struct SystemLineCase {
  const char* name;
  std::string term;
  std::vector<std::pair<std::string, std::string>> env;
  int rows;
  // A part of row 1, not the whole row. The blank at the end of most of these texts closes the
  // mode number, so a longer number that begins alike does not match.
  const char* want;
};

class SystemLine : public ::testing::TestWithParam<SystemLineCase> {};

// With /H the program ends by itself without a key, so the row is read from the finished screen
// once the exit is known.
TEST_P(SystemLine, ShowsTheAdapterAndModeOfTheTerminal) {
  const SystemLineCase& c = GetParam();
  PtyOptions o;
  o.args = {"/H"};
  o.term = c.term;
  o.setEnv = c.env;
  o.rows = c.rows;
  PtySession s(o);
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  EXPECT_NE(s.RowText(1).find(c.want), std::string::npos) << s.RowText(1);
}

// The adapter follows from the colour count tested above: 256 or more shows VGA, 16 EGA, 8 CGA and
// 0 MONO, which also changes the mode to 7. Vt100TrueColor stays MONO because terminfo's lack of
// colours wins over COLORTERM. FortyRows keeps the colours and changes only the rows, and the mode
// number changes with them.
INSTANTIATE_TEST_SUITE_P(
    Terminals, SystemLine,
    ::testing::Values(SystemLineCase{"Xterm256", "xterm-256color", {}, 25, "on a VGA Monitor in Video Mode 3 "},
                      SystemLineCase{"Vt100", "vt100", {}, 25, "on a MONO Monitor in Video Mode 7 "},
                      SystemLineCase{"Xterm8", "xterm", {}, 25, "on a CGA Monitor in Video Mode 3 "},
                      SystemLineCase{"Unknown", "no-such-terminal-here", {}, 25, "on an EGA Monitor in Video Mode 3 "},
                      SystemLineCase{"NoColor", "xterm-256color", {{"NO_COLOR", "1"}}, 25, "on a MONO Monitor in Video Mode 7 "},
                      SystemLineCase{"EmptyNoColor", "xterm", {{"NO_COLOR", ""}}, 25, "on a CGA Monitor"},
                      SystemLineCase{"TrueColor", "xterm", {{"COLORTERM", "truecolor"}}, 25, "on a VGA Monitor"},
                      SystemLineCase{"Vt100TrueColor", "vt100", {{"COLORTERM", "truecolor"}}, 25,
                                     "on a MONO Monitor in Video Mode 7 "},
                      SystemLineCase{"FortyRows", "xterm-256color", {}, 40, "in Video Mode 259 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Monochrome, NoColourReachesTheTerminal) {
  PtyOptions o;
  o.args = {"/H"};
  o.setEnv = {{"NO_COLOR", "1"}};
  PtySession s(o);
  ASSERT_TRUE(s.WaitForExit().ended);
  // The title box is white on blue in colour: here it is bold and reverse.
  CellLook look = s.Look(1, 1);
  EXPECT_TRUE(look.fgDefault && look.bgDefault);
  EXPECT_TRUE(look.reverse);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      // ASSERT stops at the first coloured cell; otherwise one fault could report up to 2000
      // cells.
      CellLook l = s.Look(col, row);
      ASSERT_TRUE(l.fgDefault && l.bgDefault) << col << "," << row;
    }
}

// No line may have scrolled off the top: a screen laid out for another height than the terminal's
// 40 rows could push some away.
TEST(FortyRows, TheModelTakesTheTerminalsRows) {
  PtyOptions o;
  o.args = {"/H"};
  o.rows = 40;
  PtySession s(o);
  ASSERT_TRUE(s.WaitForExit().ended);
  EXPECT_EQ(s.Term().ScrolledLines(), 0);
}

// The terminal has 50 columns and 15 rows, less than the 80 by 25 layout. Drawing must cope with
// that without stopping the run, so the test looks at the task's file, the exit code and the
// restored terminal settings, not at the picture.
TEST(SmallTerminal, ClipsAndStillRunsTheTask) {
  TempDir dir;
  std::string cfg = testfiles::WriteDueConfig(dir.path, "# Small\n\n\n\necho done > done.txt\n");
  PtyOptions o;
  o.args = {cfg, "/D", "/W"};
  o.cwd = dir.path;
  o.cols = 50;
  o.rows = 15;
  // The task is a shell command, so the test names the shell itself and does not depend on the
  // caller's setting. done.txt is a relative name and lands in the working directory set above.
  o.setEnv = {{"COMSPEC", "/bin/sh"}};
  PtySession s(o);
  ExitStatus st = s.WaitForExit(30000);
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  EXPECT_TRUE(fs::exists(dir.path + "/done.txt"));
  EXPECT_TRUE(SameTermios(s.TermiosBefore(), s.TermiosNow()));
}

// Only standard output and input are redirected; the session's terminal is still there, so any
// byte that reaches it counts as a failure.
TEST(PlainText, OutputToAFileHasNoEscapesNoWaitsAndTheScreensInOrder) {
  TempDir dir;
  std::string cfg = testfiles::WriteDueConfig(dir.path, "# Plain run\n\n\n\necho TASK-OUTPUT\n");
  PtyOptions o;
  o.args = {cfg};
  o.cwd = dir.path;
  o.stdoutPath = dir.path + "/out.txt";
  o.stdinPath = "/dev/null";
  o.setEnv = {{"COMSPEC", "/bin/sh"}};
  // Taken before the program starts, so its start-up counts towards the 3 seconds as well. The
  // 30-second limit on the wait is longer, so a run that is merely slow fails on the time and not
  // as one that never ended.
  auto start = std::chrono::steady_clock::now();
  PtySession s(o);
  ExitStatus st = s.WaitForExit(30000);
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  EXPECT_LT(took, std::chrono::milliseconds(3000)) << "no waits in plain-text mode";
  EXPECT_EQ(s.BytesReceived(), 0u) << "nothing on standard error or the terminal: " << s.Output();
  std::string out = testfiles::ReadWhole(dir.path + "/out.txt");
  // The cast matters: the box characters are UTF-8 bytes above 0x7F, which are negative where char
  // is signed and would look like control codes.
  for (char c : out) ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "a control code in " << out;
  size_t title = out.find("TarnWick v3.14 - Daily Task Execution Control");
  size_t task = out.find("TASK-OUTPUT\n");
  size_t summary = out.find("1 TarnWick Task(s) Done.");
  // All three must be found before their order is compared, because npos is the largest value and
  // would make a missing text seem to come last. The order itself shows that the title is written
  // out before the task writes to the same file.
  ASSERT_NE(title, std::string::npos) << out;
  ASSERT_NE(task, std::string::npos) << out;
  ASSERT_NE(summary, std::string::npos) << out;
  EXPECT_LT(title, task);
  EXPECT_LT(task, summary);
  EXPECT_NE(out.find("on a MONO Monitor in Video Mode 7"), std::string::npos);
  // Rows end without trailing blanks, and a screen ends with one empty line.
  EXPECT_EQ(out.find(" \n"), std::string::npos);
  // (leading empty rows stay: the box of a running task is on row 11).
  EXPECT_EQ(out.substr(out.size() - 5), "\xe2\x95\x9d\n\n") << "the last screen's bottom row, then one empty line";
}

// Here the output is a terminal, so it is the terminal's type that must bring plain text.
TEST(PlainText, DumbTerminalGetsTextWithoutEscapes) {
  PtyOptions o;
  o.args = {"/H"};
  o.term = "dumb";
  PtySession s(o);
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  // The raw bytes are searched, not the rows of the screen, where an escape sequence would already
  // have been acted on and be gone.
  EXPECT_EQ(s.Output().find('\x1b'), std::string::npos);
  EXPECT_NE(s.Output().find("Usage:  tarnwick [CFG filename] [/R] [/D] [/W] [/H]"), std::string::npos);
  EXPECT_TRUE(SameTermios(s.TermiosBefore(), s.TermiosNow()));
}

// The search for the usage text is needed too: a program that printed nothing would also show no
// escapes.
TEST(PlainText, UnsetTermIsPlainToo) {
  PtyOptions o;
  o.args = {"/H"};
  o.term = "";
  PtySession s(o);
  ASSERT_TRUE(s.WaitForExit().ended);
  EXPECT_EQ(s.Output().find('\x1b'), std::string::npos);
  EXPECT_NE(s.Output().find("Usage:"), std::string::npos);
}

}  // namespace
