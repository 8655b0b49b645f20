// Terminals that claim xterm-256color without repeating characters on
// request (mosh, GNU screen, urxvt; tmux 3.3a repeats only ASCII) get the
// right screens: the program runs in tmux with that TERM inside, and what
// tmux shows is compared cell by cell with libvterm fed the very bytes the
// program wrote to the pane.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_session.h"
#include "tests/support/tmux_pane.h"

namespace {

using e2e::Dir;

using tmuxpane::Eventually;
using tmuxpane::TmuxPane;

// What tmux shows, read back through libvterm.
void Shown(TmuxPane& pane, VirtualTerminal* term) {
  std::string lines = pane.Screen(/*withColours=*/true);
  int row = 1;
  for (size_t at = 0; at < lines.size() && row <= 25; ++row) {
    size_t nl = lines.find('\n', at);
    if (nl == std::string::npos) nl = lines.size();
    term->Feed("\x1b[" + std::to_string(row) + ";1H" + lines.substr(at, nl - at));
    at = nl + 1;
  }
}

// The first cell where the two screens differ, "" when none does.
std::string FirstDifference(const VirtualTerminal& shown, const VirtualTerminal& want) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      CellLook a = shown.Look(col, row), b = want.Look(col, row);
      // A blank's foreground and blink cannot be seen.
      bool blank = want.CellText(col, row) == " ";
      bool same = shown.CellText(col, row) == want.CellText(col, row) && a.bgDefault == b.bgDefault && a.bg == b.bg &&
                  (blank || (a.fgDefault == b.fgDefault && a.fg == b.fg && a.blink == b.blink));
      if (!same)
        return "cell " + std::to_string(col) + "," + std::to_string(row) + ": tmux shows \"" + shown.CellText(col, row) +
               "\" fg " + std::to_string(a.fg) + " bg " + std::to_string(a.bg) + ", the bytes make \"" +
               want.CellText(col, row) + "\" fg " + std::to_string(b.fg) + " bg " + std::to_string(b.bg);
    }
  return "";
}

// Waits until tmux shows the text and the same screen as the bytes make.
void ExpectSameScreen(TmuxPane& pane, const std::string& text) {
  std::string difference = "tmux never showed \"" + text + "\"";
  std::string screen;
  bool same = Eventually([&] {
    VirtualTerminal shown(80, 25), want(80, 25);
    Shown(pane, &shown);
    want.Feed(pane.Bytes());
    screen = shown.ScreenText();
    if (!shown.Contains(text)) return false;
    difference = FirstDifference(shown, want);
    return difference.empty();
  });
  EXPECT_TRUE(same) << difference << "\n" << screen;
}

// ESC [ digits b: the character before, repeated.
std::string RepeatIn(const std::string& bytes) {
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end < bytes.size() && bytes[end] == 'b') return bytes.substr(at, end + 1 - at);
  }
  return "";
}

TEST(TmuxWithAnXtermTerm, TheStartUpScreenTheMenuAndATasksBoxAreRight) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  // The task waits for a line, so its box stays up until the test goes on.
  e2e::WriteDue(cfg, "Daily jobs for this machine\n*ASK*\n\n\nread line\n");
  TmuxPane pane(dir);
  ASSERT_TRUE(pane.Start(std::string("'") + TARNWICK_BINARY + "' '" + cfg + "' /D")) << "tmux could not start";
  ExpectSameScreen(pane, "What do you want to do?");
  ASSERT_TRUE(pane.Keys("1"));
  ExpectSameScreen(pane, "Running Task #1");
  ASSERT_TRUE(pane.Keys("Enter"));
  ExpectSameScreen(pane, "TarnWick v3.14 Finished!");
  EXPECT_EQ(RepeatIn(pane.Bytes()), "") << "a repeat was sent";
}

TEST(TmuxWithAnXtermTerm, AnAlreadyRunStartIsRight) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  testfiles::WriteFile(cfg, "Daily jobs for this machine\n\n\n\necho hi\n");
  TmuxPane pane(dir);
  ASSERT_TRUE(pane.Start(std::string("'") + TARNWICK_BINARY + "' '" + cfg + "'")) << "tmux could not start";
  ExpectSameScreen(pane, "TarnWick has already been run today!");
  EXPECT_EQ(RepeatIn(pane.Bytes()), "") << "a repeat was sent";
}

// An already-run start, in the pseudo-terminal libvterm reads.
TEST(NoRepeats, AnAlreadyRunStartSendsNone) {
  Dir dir;
  const std::string cfg = dir / "TARNWICK.CFG";
  testfiles::WriteFile(cfg, "Daily jobs\n\n\n\necho hi\n");
  PtyOptions o;
  o.args = {cfg};
  o.cwd = dir.path;
  PtySession s(o);
  ExitStatus st = s.WaitForExit();
  ASSERT_TRUE(st.ended);
  EXPECT_EQ(st.code, 0);
  EXPECT_TRUE(s.Term().Contains("TarnWick has already been run today!")) << s.ScreenText();
  EXPECT_EQ(RepeatIn(s.Output()), "") << "a repeat was sent";
}

}  // namespace
