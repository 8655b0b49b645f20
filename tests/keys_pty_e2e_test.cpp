// What a terminal sends, cut and held back as a slow link cuts it, at the
// menu of a terminal that answers no query by itself: strings, the answer to
// the program's own question, pastes, long sequences and early clicks never
// choose; type-ahead reaches the task that reads it; a hang-up ends the run
// by its signal. One case a row; each row its own terminal, so they run side
// by side.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"

namespace {

constexpr char kMenuTitle[] = "What do you want to do?";
constexpr char kAsk[] = "\x1b]11;?";
constexpr char kReadTask[] = "read x; echo \"[$x]\" >> got.txt";

// Under 50 ms, over the escape timeout, over a second.
constexpr int kShort = 10;
constexpr int kLong = 150;
constexpr int kStall = 1200;

enum class When {
  AsTheAnswer,  // sent once the background question is out
  AtTheMenu,    // sent once the menu is up
  BeforeStart,  // typed before the program started; `after` at the menu
};

enum class Outcome {
  NothingChosen,  // the menu still waits (then 4 aborts)
  QuitAndUpdate,  // the day marked, nothing run
  TaskReadsHello, // Execute, and the task's read gets "hello"
};

struct Row {
  const char* name;
  When when;
  std::string bytes;
  size_t split;  // bytes sent before the gap (0: all at once)
  int gapMs;
  Outcome outcome;
  std::string after = {};
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// Digits of choices inside: a byte of it read as a key would choose.
const std::string kAnswer = "\x1b]11;rgb:3333/3333/3333\x1b\\" "\x1b[?62;22c";
const std::string kPasteU00DB = "\x1b[200~\xc3\x9b" "201~1\x1b[201~";    // 9B inside the character
const std::string kPasteU4E1B = "\x1b[200~\xe4\xb8\x9b" "201~1\x1b[201~";
const std::string kLongCsi = "\x1b[" + std::string(5000, '2') + "1~";
const std::string kClickOnTopic3 = "\x1b[<0;30;22M";

const Row kRows[] = {
    // The answer to the program's own question, held back after its opener
    // or inside it, past the wait for it: dropped whole by the menu's read.
    {"AnswerCutAfterItsOpenerShort", When::AsTheAnswer, kAnswer, 2, kShort, Outcome::NothingChosen},
    {"AnswerCutAfterItsOpenerLong", When::AsTheAnswer, kAnswer, 2, kLong, Outcome::NothingChosen},
    {"AnswerStalledInside", When::AsTheAnswer, kAnswer, 6, kStall, Outcome::NothingChosen},
    {"AnswerIn8BitFormStalled", When::AsTheAnswer, "\x9d" "11;rgb:3/3/3\x07\x9b?1;2c", 1, kStall,
     Outcome::NothingChosen},
    // Strings at the menu, once begun, are read to their end.
    {"DcsStalled", When::AtTheMenu, "\x1bP1$r3m\x1b\\", 3, kStall, Outcome::NothingChosen},
    {"ApcStalled", When::AtTheMenu, "\x1b_Gi=31;OK\x1b\\", 5, kStall, Outcome::NothingChosen},
    {"OscHoldingA3CutShort", When::AtTheMenu, "\x1b]2;3\x07", 3, kShort, Outcome::NothingChosen},
    {"PmStalled", When::AtTheMenu, "\x1b^x3\x1b\\", 3, kStall, Outcome::NothingChosen},
    // Where no answer is owed an ESC ] with nothing after it in time is
    // Alt+], and what follows is typed.
    {"AltBracketThenThree", When::AtTheMenu, "\x1b]3", 2, kLong, Outcome::QuitAndUpdate},
    // Pastes, whole or stalled, with a 0x9B inside a character.
    {"PasteOfU00DBCutInsideIt", When::AtTheMenu, kPasteU00DB, 7, kLong, Outcome::NothingChosen},
    {"PasteOfU4E1B", When::AtTheMenu, kPasteU4E1B, 0, 0, Outcome::NothingChosen},
    {"PasteStalled", When::AtTheMenu, "\x1b[200~1\r\x1b[201~", 7, kStall, Outcome::NothingChosen},
    // A CSI longer than is kept, stalled.
    {"LongCsiStalled", When::AtTheMenu, kLongCsi, 4500, kStall, Outcome::NothingChosen},
    // Clicks from before the menu: behind a typed key, and one cut by the
    // menu's start.
    {"ClickBehindAKey", When::BeforeStart, "\x1b[B" + kClickOnTopic3, 0, 0, Outcome::NothingChosen},
    {"ClickCutByTheMenu", When::BeforeStart, kClickOnTopic3.substr(0, 8), 0, 0, Outcome::NothingChosen,
     kClickOnTopic3.substr(8)},
    // Type-ahead on a terminal that never answers: the task's.
    {"TypeAheadWithTheChoice", When::AtTheMenu, "1hello\r", 0, 0, Outcome::TaskReadsHello},
    {"TypeAheadAfterTheChoice", When::AtTheMenu, "1hello\r", 1, kLong, Outcome::TaskReadsHello},
};

struct DueRun {
  DueRun() { e2e::WriteDue(cfg, std::string("#Keys\n*ASK*\n\n\n") + kReadTask + "\n"); }
  PtyOptions Options() const {
    PtyOptions o = StartInDir(dir.path, {cfg});
    o.unsetEnv = {"COMSPEC"};
    o.answers = false;
    o.setEnv = {{"TARNWICK_LOG", dir / "tarnwick.log"}};
    return o;
  }
  std::string Got() const { return e2e::Exists(dir / "got.txt") ? e2e::Read(dir / "got.txt") : ""; }

  e2e::Dir dir;
  std::string cfg = dir / "daily.cfg";
};

bool WaitForOutput(PtySession& s, const std::string& what, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 5) {
    if (s.Output().find(what) != std::string::npos) return true;
    s.Pump(5);
  }
  return false;
}

void SendCut(PtySession& s, const Row& r) {
  if (r.split == 0) {
    s.Send(r.bytes);
    return;
  }
  s.Send(r.bytes.substr(0, r.split));
  s.Pump(r.gapMs);
  s.Send(r.bytes.substr(r.split));
}

class KeysThroughAPty : public ::testing::TestWithParam<Row> {};

TEST_P(KeysThroughAPty, OnlyAKeyPressChooses) {
  const Row& r = GetParam();
  DueRun run;
  PtyOptions o = run.Options();
  if (r.when == When::BeforeStart) o.typedBeforeStart = r.bytes;
  PtySession s(o);
  if (r.when == When::AsTheAnswer) {
    ASSERT_TRUE(WaitForOutput(s, kAsk, 15000)) << s.ScreenText();
    SendCut(s, r);
  }
  ASSERT_TRUE(s.WaitForText(kMenuTitle, 15000)) << s.ScreenText();
  if (r.when == When::AtTheMenu) {
    s.WaitQuiet(100);
    SendCut(s, r);
  }
  if (!r.after.empty()) s.Send(r.after);
  if (r.outcome == Outcome::NothingChosen) {
    s.Pump(300);
    ASSERT_TRUE(s.Running());
    EXPECT_TRUE(s.Term().Contains(kMenuTitle)) << s.ScreenText();
    s.Send("4");
  }
  ExitStatus end = s.WaitForExit(20000);
  ASSERT_TRUE(end.ended) << s.ScreenText();
  EXPECT_EQ(end.code, 0);
  const std::string record = e2e::Read(run.dir / "tarnwick.log");
  const char* menuLine = r.outcome == Outcome::NothingChosen   ? "\tmenu\tAbort"
                         : r.outcome == Outcome::QuitAndUpdate ? "\tmenu\tQuit & Update"
                                                               : "\tmenu\tExecute";
  EXPECT_NE(record.find(menuLine), std::string::npos) << record;
  EXPECT_EQ(run.Got(), r.outcome == Outcome::TaskReadsHello ? "[hello]\n" : "");
  ExpectTerminalGivenBack(s);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeysThroughAPty, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The terminal closed at the menu: the run ends by the hang-up's signal,
// and the record says so, not that Escape was pressed.
TEST(KeysThroughAPty, AHangUpAtTheMenuEndsTheRunByItsSignal) {
  DueRun run;
  PtySession s(run.Options());
  ASSERT_TRUE(s.WaitForText(kMenuTitle, 15000)) << s.ScreenText();
  s.WaitQuiet(100);
  s.HangUp();
  ExitStatus end = s.WaitForExit(15000);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.signal, SIGHUP);
  const std::string record = e2e::Read(run.dir / "tarnwick.log");
  EXPECT_EQ(record.find("\tmenu\tEscape"), std::string::npos) << record;
  EXPECT_NE(record.find("\tend\tsignal HUP"), std::string::npos) << record;
}

}  // namespace
