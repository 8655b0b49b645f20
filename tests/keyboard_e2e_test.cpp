// The keyboard end to end, in a pseudo-terminal and with piped input: what
// a terminal sends of its own accord never chooses at the menu, clicks in
// every mouse form do, any key answers a prompt, and keys typed ahead reach
// the task that reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

constexpr char kMenuTitle[] = "What do you want to do?";
constexpr char kPrompt[] = "TARNWICK:  Press <any key> to continue or <ESC> to abort . . .";
// The task that shows what it read: the line, in brackets.
constexpr char kReadTask[] = "read x; echo \"[$x]\" >> got.txt";

std::string OldPress(int col, int row) { return std::string("\x1b[M ") + char(32 + col) + char(32 + row); }
std::string OldRelease(int col, int row) { return std::string("\x1b[M#") + char(32 + col) + char(32 + row); }
std::string UrxvtPress(int col, int row) {
  return "\x1b[32;" + std::to_string(col) + ";" + std::to_string(row) + "M";
}
std::string UrxvtRelease(int col, int row) {
  return "\x1b[35;" + std::to_string(col) + ";" + std::to_string(row) + "M";
}
std::string OldClick(int col, int row) { return OldPress(col, row) + OldRelease(col, row); }
std::string UrxvtClick(int col, int row) { return UrxvtPress(col, row) + UrxvtRelease(col, row); }

// A configuration whose tasks are due, in a directory of its own.
struct DueRun {
  explicit DueRun(const std::string& body) {
    e2e::WriteDue(cfg, body);
    stampBefore = e2e::Mtime(cfg);
  }
  PtyOptions Options(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args{cfg};
    for (auto& a : extra) args.push_back(a);
    PtyOptions o = StartInDir(dir.path, args);
    o.unsetEnv = {"COMSPEC"};
    return o;
  }
  bool Marked() const { return !e2e::SameTime(e2e::Mtime(cfg), stampBefore); }
  std::string Got() const { return e2e::Exists(dir / "got.txt") ? e2e::Read(dir / "got.txt") : ""; }
  std::string Out() const { return e2e::Exists(dir / "out.txt") ? e2e::Read(dir / "out.txt") : ""; }

  e2e::Dir dir;
  std::string cfg = dir / "daily.cfg";
  timespec stampBefore{};
};

const std::string kMenuFile = std::string("#Menu\n*ASK*\n\n\n") + kReadTask + "\n";

// ---------------------------------------------------------------------------
// Clicks at the menu.

struct ClickCase {
  const char* name;
  bool old;   // the old form (mode 1000 alone), else urxvt's (1015)
  int topic;  // 1 Execute, 2 Batch Run, 3 Quit & Update, 4 Abort
  bool tasksRun, marked;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class MenuClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(MenuClick, OnATopicChoosesIt) {
  const ClickCase& c = GetParam();
  DueRun run(kMenuFile);
  PtySession s(run.Options());
  ASSERT_TRUE(s.WaitForText(kMenuTitle)) << s.ScreenText();
  const char* topics[] = {"Execute TarnWick Tasks", "Batch Run TarnWick Tasks", "Quit & Update", "Abort"};
  const int row = RowWith(s, topics[c.topic - 1]);
  ASSERT_EQ(row, 19 + c.topic) << s.ScreenText();
  std::string keys = c.old ? OldClick(30, row) : UrxvtClick(30, row);
  // Typed right after the click: the task's read gets it, and nothing of
  // the click's release.
  if (c.tasksRun) keys += "typed\r";
  s.Send(keys);
  ExitStatus end = s.WaitForExit(30000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(run.Got(), c.tasksRun ? "[typed]\n" : "");
  EXPECT_EQ(run.Marked(), c.marked);
  // Every mouse mode switched on is off again, 1015 included.
  const std::string& out = s.Output();
  for (const char* mode : {"1000", "1015", "1006"}) {
    size_t on = out.rfind(std::string("\x1b[?") + mode + "h");
    ASSERT_NE(on, std::string::npos) << mode;
    EXPECT_NE(out.find(std::string("\x1b[?") + mode + "l", on), std::string::npos) << mode;
  }
  ExpectTerminalGivenBack(s);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MenuClick,
    ::testing::Values(ClickCase{"OldExecute", true, 1, true, true}, ClickCase{"OldBatchRun", true, 2, true, false},
                      ClickCase{"OldQuitAndUpdate", true, 3, false, true}, ClickCase{"OldAbort", true, 4, false, false},
                      ClickCase{"UrxvtExecute", false, 1, true, true},
                      ClickCase{"UrxvtBatchRun", false, 2, true, false},
                      ClickCase{"UrxvtQuitAndUpdate", false, 3, false, true},
                      ClickCase{"UrxvtAbort", false, 4, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuInput, ClicksOffTheTopicsAndTerminalRepliesChangeNothing) {
  DueRun run(kMenuFile);
  PtySession s(run.Options());
  ASSERT_TRUE(s.WaitForText(kMenuTitle)) << s.ScreenText();
  ASSERT_EQ(RowWith(s, "Press F1 for Help"), 17);
  // Row 19 is the blank row above the topics, row 17 the footnote's: their
  // row bytes in the old form are "3" and "1".
  std::string junk = OldClick(30, 19) + OldClick(30, 17) + UrxvtClick(30, 19) + UrxvtClick(40, 17);
  junk += "\x1b]11;rgb:0000/0000/0000\x1b\\";      // OSC 11 reply
  junk += "\x1bP>|XTerm(388)\x1b\\";                // DCS version reply
  junk += "\x1b[" + std::string(69, '2') + "m";    // 72 bytes
  std::string big = "\x1b[";
  while (big.size() < 4999) big += big.size() % 2 ? "3" : ";";
  junk += big + "m";  // 5,000 bytes, last: the terminal may take the rest of it late
  s.Send(junk);
  // Then F1: the help of the topic still highlighted proves all of it read.
  s.Send("\x1bOP");
  ASSERT_TRUE(s.WaitForText("\u00ab Execute TarnWick Tasks \u00bb")) << s.ScreenText();
  // A click is no key for the help window: "3" closes it, and is no choice.
  s.Send(OldClick(30, 22) + "3");
  ASSERT_TRUE(s.WaitForTextGone("H E L P")) << s.ScreenText();
  EXPECT_EQ(s.CellText(25, 20), "\u25BA") << "topic 1 still highlighted";
  s.Send("4");
  ExitStatus end = s.WaitForExit();
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_FALSE(run.Marked());
  EXPECT_EQ(run.Got(), "");
  EXPECT_TRUE(s.Term().Contains("Datestamp Not Updated!")) << s.ScreenText();
  ExpectTerminalGivenBack(s);
}

// A click made before the menu was drawn (a program left reporting on)
// chose nothing the user could see: it is dropped, and a key typed with it
// still counts. Another start holds the lock meanwhile, so the menu cannot
// come before the click is in.
TEST(MenuInput, AClickBeforeTheMenuWasDrawnChoosesNothing) {
  DueRun run(kMenuFile);
  e2e::HeldLock lock(run.cfg);
  PtySession s(run.Options({"/D"}));
  ASSERT_TRUE(s.WaitForText("Running under")) << s.ScreenText();
  s.Send(OldClick(30, 22) + UrxvtClick(30, 22) + "\x1b[<0;30;22M\x1b[<0;30;22m");  // on "Quit & Update"
  s.Pump(100);
  lock.Release();
  ASSERT_TRUE(s.WaitForText(kMenuTitle)) << s.ScreenText();
  s.WaitQuiet(300);
  EXPECT_TRUE(s.Running()) << s.ScreenText();
  EXPECT_EQ(s.CellText(25, 20), "\u25BA") << "topic 1 still highlighted";
  s.Send("4");
  ExitStatus end = s.WaitForExit();
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_FALSE(run.Marked());
  EXPECT_TRUE(s.Term().Contains("Datestamp Not Updated!")) << s.ScreenText();
}

// A report split by a slow link, longer than any key's wait, and the 8-bit
// forms of a cursor report, DA1's reply and Delete, none of which chooses:
// were the split report Alt+[ and its bytes, its "4" would abort.
TEST(MenuInput, SplitReportsAndEightBitControlsChooseNothing) {
  DueRun run(kMenuFile);
  PtySession s(run.Options({"/D"}));
  ASSERT_TRUE(s.WaitForText(kMenuTitle)) << s.ScreenText();
  s.Send("\x1b[");
  s.Pump(1200);
  s.Send("<0;40;12M\x1b[<0;40;12m");  // on the description window, no topic
  s.Send("\x9b" "2;1R" "\x9b?64;1;2c" "\xc2\x9b" "3~" "\x8f" "B");  // the last: Down
  s.WaitQuiet(300);
  EXPECT_TRUE(s.Running()) << s.ScreenText();
  EXPECT_EQ(s.CellText(25, 21), "\u25BA") << "Down moved to topic 2, nothing chose";
  s.Send("4");
  ExitStatus end = s.WaitForExit();
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_FALSE(run.Marked());
  EXPECT_EQ(run.Got(), "");
}

TEST(MenuInput, KeysTypedAfterTheChoiceReachTheFirstTask) {
  DueRun run(kMenuFile);
  PtySession s(run.Options());
  ASSERT_TRUE(s.WaitForText(kMenuTitle)) << s.ScreenText();
  s.Send("1hello\r");
  ExitStatus end = s.WaitForExit(30000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(run.Got(), "[hello]\n");
  EXPECT_TRUE(run.Marked());
}

// ---------------------------------------------------------------------------
// Prompts and type-ahead.

TEST(TypeAhead, TypedAtAPausePromptReachesTheNextTasksRead) {
  DueRun run(std::string("#Pause\n*ALLNOCLEAR*\n\n\n*PAUSE*\necho first\n") + kReadTask + "\n");
  PtySession s(run.Options({"/D", "/W"}));
  ASSERT_TRUE(s.WaitForText(kPrompt, 15000)) << s.ScreenText();
  s.Send("yhello\r");
  ExitStatus end = s.WaitForExit(30000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(run.Got(), "[hello]\n");
  EXPECT_TRUE(s.Term().Contains("2 TarnWick Task(s) Done.")) << s.ScreenText();
}

TEST(TypeAhead, PipedInputAnswersOnePromptAndTheRestReachesTheTask) {
  // Two prompts: "y" answers the first, the lines are the task's, and the
  // second prompt finds the end of the input.
  e2e::Dir dir;
  e2e::WriteDue(dir / "daily.cfg", std::string("#Pipe\n*ALLPAUSE*\n\n\necho first\n") +
                                       "read a; read b; echo \"[$a][$b]\" > got.txt\n");
  e2e::Start start;
  start.program = "/bin/sh";
  start.args = {"-c", "printf 'yhello\\nworld\\n' | \"$0\" daily.cfg", TARNWICK_BINARY};
  start.cwd = dir.path;
  start.env = {{"COMSPEC", ""}};
  e2e::Outcome o = e2e::RunPlain(start);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(e2e::Read(dir / "got.txt"), "[hello][world]\n");
  EXPECT_NE(o.out.find("2 TarnWick Task(s) Done."), std::string::npos) << o.out;
}

TEST(TypeAhead, TypedWhileTheRunningTaskBoxStandsEndsTheTasksRead) {
  DueRun run(std::string("#Box\n\n\n\n") + kReadTask + "\n");
  PtySession s(run.Options({"/D"}));
  ASSERT_TRUE(s.WaitForText("Running Task #1", 15000)) << s.ScreenText();
  s.Send("typed\r");
  ExitStatus end = s.WaitForExit(30000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(run.Got(), "[typed]\n");
}

// The number of pause prompts on the screen.
int Prompts(PtySession& s) {
  int n = 0;
  for (int row = 1; row <= s.Term().Rows(); ++row) n += s.RowText(row).find(kPrompt) != std::string::npos;
  return n;
}

// Waits until the tasks have written ran and the prompt after the last of
// them is up.
bool WaitForPromptAfter(PtySession& s, const DueRun& run, const std::string& ran, int prompts) {
  for (int i = 0; i < 300; ++i) {
    if (run.Out() == ran && Prompts(s) == prompts) return true;
    s.Pump(50);
  }
  return false;
}

TEST(AnyKey, FunctionKeysDeleteAndAltGoOnAMouseReportDoesNot) {
  DueRun run("#Keys\n*ALLPAUSE*\n*ALLNOCLEAR*\n\n"
             "echo A >> out.txt\necho B >> out.txt\necho C >> out.txt\necho D >> out.txt\necho E >> out.txt\n");
  PtySession s(run.Options({"/D", "/W"}));
  const char* keys[] = {"\x1b[15~", "\x1b[3~", "\x1bx"};  // F5, Delete, Alt+x
  std::string ran;
  for (int i = 0; i < 3; ++i) {
    ran += std::string(1, static_cast<char>('A' + i)) + "\n";
    ASSERT_TRUE(WaitForPromptAfter(s, run, ran, i + 1)) << run.Out() << s.ScreenText();
    s.Send(keys[i]);
  }
  ASSERT_TRUE(WaitForPromptAfter(s, run, "A\nB\nC\nD\n", 4)) << run.Out() << s.ScreenText();
  // Mouse reports and Escape at once: were a report a key, the run would go
  // on to task E and Escape would only stop it after that.
  s.Send(std::string("\x1b[<0;10;5M") + "\x1b[<0;10;5m" + OldClick(10, 5) + UrxvtClick(10, 5) + "\x1b");
  ExitStatus end = s.WaitForExit(15000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(run.Out(), "A\nB\nC\nD\n");
  EXPECT_TRUE(s.Term().Contains("Abort! 1 task(s) not run.")) << s.ScreenText();
}

// Keys that send more than a byte go on too: a UTF-8 character of three
// and of four bytes, rxvt's Shift+Delete and the kitty protocol's Ctrl+A;
// the kitty protocol's Escape is Escape.
TEST(AnyKey, UtfEightRxvtAndKittyKeysGoOnKittyEscapeStops) {
  DueRun run("#Keys\n*ALLPAUSE*\n*ALLNOCLEAR*\n\n"
             "echo A >> out.txt\necho B >> out.txt\necho C >> out.txt\necho D >> out.txt\necho E >> out.txt\n"
             "echo F >> out.txt\n");
  PtySession s(run.Options({"/D", "/W"}));
  const char* keys[] = {"\xe2\x82\xac", "\xf0\x9f\x98\x80", "\x1b[3$", "\x1b[97;5u"};
  std::string ran;
  for (int i = 0; i < 4; ++i) {
    ran += std::string(1, static_cast<char>('A' + i)) + "\n";
    ASSERT_TRUE(WaitForPromptAfter(s, run, ran, i + 1)) << run.Out() << s.ScreenText();
    s.Send(keys[i]);
  }
  ASSERT_TRUE(WaitForPromptAfter(s, run, "A\nB\nC\nD\nE\n", 5)) << run.Out() << s.ScreenText();
  s.Send("\x1b[27u");
  ExitStatus end = s.WaitForExit(15000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(run.Out(), "A\nB\nC\nD\nE\n");
  EXPECT_TRUE(s.Term().Contains("Abort! 1 task(s) not run.")) << s.ScreenText();
}

}  // namespace
