// The terminal's background, end to end in a pseudo-terminal: asked once
// where the run reads keys anyway, and on a light one the text written in
// the start-up attribute stands on black; on a dark one, or with no answer,
// the terminal's own colours stay.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

constexpr char kMenuTitle[] = "What do you want to do?";
constexpr char kDateLine[] = "Current Date is:";
constexpr char kAsk[] = "\x1b]11;?\x07\x1b[c";

size_t Count(const std::string& in, const std::string& what) {
  size_t n = 0;
  for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
  return n;
}

struct BackgroundCase {
  const char* name;
  std::string reply;  // what the terminal answers to OSC 11 (empty: nothing)
  bool onBlack;
  const char* colorFgBg = nullptr;  // COLORFGBG, when set
};

void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }

class BackgroundReply : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(BackgroundReply, DecidesWhatTheDateLineStandsOn) {
  const BackgroundCase& c = GetParam();
  e2e::Dir dir;
  e2e::WriteDue(dir / "daily.cfg", "#Menu\n*ASK*\n\n\necho x\n");
  PtyOptions o = StartInDir(dir.path, {dir / "daily.cfg", "/D"});
  o.backgroundReply = c.reply;
  if (c.colorFgBg != nullptr) o.setEnv.emplace_back("COLORFGBG", c.colorFgBg);
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText(kMenuTitle)) << s.ScreenText();
  s.WaitQuiet();
  EXPECT_EQ(Count(s.Output(), kAsk), 1u);

  const int row = RowWith(s, kDateLine);
  ASSERT_GT(row, 0) << s.ScreenText();
  int length = 0;  // in cells: the UTF-8 of the row counted by characters
  for (unsigned char b : s.RowText(row)) length += (b & 0xC0) != 0x80;
  // The line's text, its blanks between words too.
  for (int col : {1, 5, 16, 17, length / 2, length}) {
    SCOPED_TRACE("column " + std::to_string(col));
    CellLook look = s.Look(col, row);
    EXPECT_FALSE(look.fgDefault);
    EXPECT_EQ(look.fg, 14) << "yellow";
    if (c.onBlack) {
      EXPECT_FALSE(look.bgDefault);
      EXPECT_EQ(look.bg, 0) << "black";
    } else {
      EXPECT_TRUE(look.bgDefault);
    }
  }
  // Past the line's end, and on the empty row above it: the terminal's own.
  EXPECT_TRUE(s.Look(length + 1, row).bgDefault);
  EXPECT_TRUE(s.Look(80, row).bgDefault);
  EXPECT_TRUE(s.Look(1, row - 1).bgDefault);
  EXPECT_EQ(s.RowText(row - 1), "");

  s.Send("4");
  ExitStatus end = s.WaitForExit();
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  ExpectTerminalGivenBack(s);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BackgroundReply,
    ::testing::Values(BackgroundCase{"White", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", true},
                      BackgroundCase{"LightGreyBel", "\x1b]11;rgb:e5e5/e5e5/e5e5\x07", true},
                      BackgroundCase{"Black", "\x1b]11;rgb:0000/0000/0000\x1b\\", false},
                      BackgroundCase{"None", "", false},
                      // No answer: COLORFGBG decides (urxvt's and konsole's forms).
                      BackgroundCase{"NoneColorFgBgLight", "", true, "0;15"},
                      BackgroundCase{"NoneColorFgBgLightThreeFields", "", true, "0;default;7"},
                      BackgroundCase{"NoneColorFgBgDark", "", false, "15;0"},
                      BackgroundCase{"NoneColorFgBgGrey", "", false, "0;8"},
                      BackgroundCase{"NoneColorFgBgDefault", "", false, "15;default"},
                      BackgroundCase{"NoneColorFgBgTwoDigits", "", false, "0;12"},
                      // An answer wins over what the environment says.
                      BackgroundCase{"BlackOverColorFgBgLight", "\x1b]11;rgb:0000/0000/0000\x1b\\", false, "0;15"},
                      BackgroundCase{"WhiteOverColorFgBgDark", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", true, "15;0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackgroundQuery, AKeyTypedBeforeTheAnswerIsTheMenus) {
  e2e::Dir dir;
  const std::string cfg = dir / "daily.cfg";
  e2e::WriteDue(cfg, "#Menu\n*ASK*\n\n\necho x > ran.txt\n");
  timespec before = e2e::Mtime(cfg);
  PtyOptions o = StartInDir(dir.path, {cfg, "/D"});
  o.backgroundReply = "3\x1b]11;rgb:ffff/ffff/ffff\x1b\\";  // 3: Quit & Update
  PtySession s(o);
  ExitStatus end = s.WaitForExit(15000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_FALSE(e2e::SameTime(e2e::Mtime(cfg), before)) << "the day is marked";
  EXPECT_FALSE(e2e::Exists(dir / "ran.txt")) << "nothing ran";
  ExpectTerminalGivenBack(s);
}

TEST(BackgroundQuery, AnAlreadyRunStartAsksNothing) {
  e2e::Dir dir;
  const std::string cfg = dir / "daily.cfg";
  e2e::WriteDue(cfg, "#Done\n\n\n\necho x\n");
  {
    PtySession first(StartInDir(dir.path, {cfg, "/D"}));
    ASSERT_TRUE(first.WaitForExit(30000).ended) << first.ScreenText();
  }
  PtyOptions o = StartInDir(dir.path, {cfg, "/D"});
  o.backgroundReply = "\x1b]11;rgb:ffff/ffff/ffff\x1b\\";
  PtySession s(o);
  ExitStatus end = s.WaitForExit(15000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_TRUE(s.Term().Contains(kAlreadyRunToday)) << s.ScreenText();
  EXPECT_EQ(s.Output().find("\x1b]11;"), std::string::npos);
  EXPECT_TRUE(s.Look(1, RowWith(s, kDateLine)).bgDefault);
}

// Nothing is asked there, but COLORFGBG tells a light background: the date
// line is yellow on black, not yellow on white.
TEST(BackgroundQuery, AnAlreadyRunStartGoesByColorFgBg) {
  e2e::Dir dir;
  const std::string cfg = dir / "daily.cfg";
  e2e::WriteDue(cfg, "#Done\n\n\n\necho x\n");
  {
    PtySession first(StartInDir(dir.path, {cfg, "/D"}));
    ASSERT_TRUE(first.WaitForExit(30000).ended) << first.ScreenText();
  }
  PtyOptions o = StartInDir(dir.path, {cfg, "/D"});
  o.setEnv.emplace_back("COLORFGBG", "0;15");
  PtySession s(o);
  ExitStatus end = s.WaitForExit(15000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_TRUE(s.Term().Contains(kAlreadyRunToday)) << s.ScreenText();
  EXPECT_EQ(s.Output().find("\x1b]11;"), std::string::npos) << "nothing asked";
  const int row = RowWith(s, kDateLine);
  ASSERT_GT(row, 0) << s.ScreenText();
  EXPECT_EQ(s.Look(1, row).fg, 14);
  EXPECT_FALSE(s.Look(1, row).bgDefault);
  EXPECT_EQ(s.Look(1, row).bg, 0) << "black";
}

// An answer that comes after the wait is owed no more: it is dropped by the
// key read it comes into (here the menu's), and changes no colour; keys
// typed with the choice reach the task.
TEST(BackgroundQuery, ALateAnswerIsDroppedByTheKeyReadItComesInto) {
  e2e::Dir dir;
  const std::string cfg = dir / "daily.cfg";
  e2e::WriteDue(cfg, "#Late\n*ASK*\n\n\nread x; echo \"[$x]\" > got.txt\n");
  PtyOptions o = StartInDir(dir.path, {cfg, "/D"});
  o.unsetEnv = {"COMSPEC"};
  o.backgroundReply = "\x1b]11;rgb:ffff/ffff/ffff\x1b\\";
  o.replyDelayMs = 400;
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText(kMenuTitle)) << s.ScreenText();
  s.Pump(600);  // the answer has come, into the menu's read
  const int row = RowWith(s, kDateLine);
  ASSERT_GT(row, 0);
  EXPECT_TRUE(s.Look(1, row).bgDefault) << "the answer came too late";
  EXPECT_TRUE(s.Term().Contains(kMenuTitle)) << "no byte of it chose";
  s.Send("1typed\r");
  ExitStatus end = s.WaitForExit(30000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(e2e::Read(dir / "got.txt"), "[typed]\n");
  EXPECT_EQ(Count(s.Output(), kAsk), 1u);
}

// Text written after a task's output, where the task left the cursor: the
// pause prompt stands on black too.
TEST(BackgroundQuery, OnALightOneThePausePromptAfterATaskStandsOnBlack) {
  e2e::Dir dir;
  const std::string cfg = dir / "daily.cfg";
  e2e::WriteDue(cfg, "#Pause\n\n\n\n*PAUSE*\necho from the task\n");
  PtyOptions o = StartInDir(dir.path, {cfg, "/D", "/W"});
  o.unsetEnv = {"COMSPEC"};
  o.backgroundReply = "\x1b]11;rgb:ffff/ffff/ffff\x07";
  PtySession s(o);
  ASSERT_TRUE(s.WaitForText("to continue or", 15000)) << s.ScreenText();
  s.WaitQuiet();
  const int row = RowWith(s, "to continue or");
  const int col = static_cast<int>(s.RowText(row).find("TARNWICK:")) + 1;
  CellLook look = s.Look(col, row);
  EXPECT_EQ(look.fg, 10) << "light green";
  EXPECT_FALSE(look.bgDefault);
  EXPECT_EQ(look.bg, 0);
  // The task's own output keeps the terminal's colours.
  const int taskRow = RowWith(s, "from the task");
  ASSERT_GT(taskRow, 0);
  EXPECT_TRUE(s.Look(1, taskRow).bgDefault);
  s.Send(" ");
  ExitStatus end = s.WaitForExit(15000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
}

}  // namespace
