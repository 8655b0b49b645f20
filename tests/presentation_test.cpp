// The shared screen routines: the clock text and stamp, the banners, the
// wipe of a search message, the help window and the window-mode rule.
#include <gtest/gtest.h>

#include <string>

#include "platform/display/console.h"
#include "platform/text/cp437.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "run/run_state.h"
#include "screens/presentation.h"
#include "tests/support/screen_cells.h"
#include "tests/support/scripted_platform.h"

namespace {

// The characters of columns from..to on a row, as code page 437 bytes.
std::string Cells(int row, int from, int to) { return Text(from, row, to - from + 1); }

// The expected rows can then be written with the box characters themselves. One cell may become
// several bytes here, so compare whole strings and never index the result by column; Cells keeps
// one byte per column.
std::string Utf8Cells(int row, int from, int to) { return Cp437ToUtf8(Cells(row, from, to)); }

// Uses EXPECT rather than ASSERT, so one wrong cell reports all three of its parts. A call that
// leaves out blink still checks that the cell does not blink.
void ExpectAttr(int col, int row, int fg, int bg, bool blink = false) {
  const Attr& a = TheScreen().At(col, row).attr;
  EXPECT_EQ(a.fg, fg) << "fg at " << col << "," << row;
  EXPECT_EQ(a.bg, bg) << "bg at " << col << "," << row;
  EXPECT_EQ(a.blink, blink) << "blink at " << col << "," << row;
}

// The rows sit on the edges of the rule: hours 0 and 12 both print as 12, 13 becomes 1, the hour
// has no leading zero and the minute always has two digits.
TEST(TimeOfDayText, TwelveHourClock) {
  struct Row {
    int hour, minute;
    const char* text;
  } rows[] = {
      {0, 0, "12:00 am"},  {0, 5, "12:05 am"},  {9, 5, "9:05 am"},   {9, 30, "9:30 am"},
      {10, 0, "10:00 am"}, {11, 59, "11:59 am"}, {12, 0, "12:00 pm"}, {12, 59, "12:59 pm"},
      {13, 7, "1:07 pm"},  {23, 59, "11:59 pm"},
  };
  for (const Row& r : rows) {
    ScriptedRun run;
    // The 42 seconds and 99 hundredths must be dropped, not rounded: 11:59 has to stay "11:59 am"
    // and not turn into 12:00 pm.
    run.platform.time = {static_cast<uint16_t>(r.hour), static_cast<uint16_t>(r.minute), 42, 99};
    EXPECT_EQ(TimeOfDayText(), r.text) << r.hour << ":" << r.minute;
  }
}

// The stamp is the time with one blank on each side, so 1:07 pm fills the nine columns 37 to 45,
// blanks coloured too.
TEST(ShowClockStamp, GreenStampAndCursorOnTheNextRow) {
  ScriptedRun run;
  run.platform.time = {13, 7, 0, 0};
  // A colour that is neither the stamp's nor the startup one. It shows that the stamp brings its
  // own colours and afterwards goes back to the startup colours, not to those of its caller.
  SetTextColour(12);
  ShowClockStamp(37, 8);
  EXPECT_EQ(Cells(8, 37, 45), " 1:07 pm ");
  for (int col = 37; col <= 45; ++col) ExpectAttr(col, 8, 11, 2);
  // The first cell past the stamp keeps its blank and its default attribute, so the green
  // background does not run on.
  EXPECT_EQ(TheScreen().At(46, 8).ch, ' ');
  EXPECT_EQ(TheScreen().At(46, 8).attr, Attr{});
  EXPECT_EQ(TheScreen().cursorCol, 1);
  EXPECT_EQ(TheScreen().cursorRow, 9);
  EXPECT_EQ(TheScreen().console, TheScreen().startup);
}

TEST(ShowClockStamp, TenCharactersWithATwoDigitHour) {
  ScriptedRun run;
  run.platform.time = {22, 15, 0, 0};
  // A two-digit hour makes the text ten cells wide. Starting one column further left, at 36, it
  // still ends in column 45, as the nine-cell stamp from column 37 does.
  ShowClockStamp(36, 7);
  EXPECT_EQ(Cells(7, 36, 45), " 10:15 pm ");
  ExpectAttr(45, 7, 11, 2);
}

// Each line is two characters shorter than width, because the arrows take the first and last
// column: 38 characters for a banner of 40. A new case must keep this, or the row comparisons
// fail.
struct BannerCase {
  int width;
  const char* line1;
  const char* line2;
};

TEST(ShowBanner, RulesAsWideAsTheArrowLines) {
  const BannerCase cases[] = {
      {40, " TarnWick has already been run today! ", "       TarnWick v3.14 finished!       "},
      {44, " TarnWick tasks not executed by request.  ", " Datestamp Updated!  TarnWick v3.14 done! "},
      {48, "    TarnWick tasks not executed by request.   ",
       " Datestamp Not Updated!  TarnWick v3.14 done! "},
  };
  for (const BannerCase& c : cases) {
    SCOPED_TRACE(c.width);
    ScriptedRun run;
    MoveCursor(1, 10);
    // Counted from here so that only the banner's own flushes are compared: three rules of 40
    // characters need at least 120. The text lines may add more, hence a lower bound.
    int flushesBefore = run.platform.flushes;
    ShowBanner(c.width, c.line1, c.line2);
    int w = c.width;
    EXPECT_EQ(Cells(10, 1, w), std::string(w, '\xCD'));
    EXPECT_EQ(Cells(11, 1, w), "\x10" + std::string(c.line1) + "\x11");
    EXPECT_EQ(Cells(12, 1, w), std::string(w, '\xC4'));
    EXPECT_EQ(Cells(13, 1, w), "\x10" + std::string(c.line2) + "\x11");
    // Five rows are used, 10 to 14. Row 15 stays blank, which is why the cursor is expected on row
    // 16.
    EXPECT_EQ(Cells(14, 1, w), std::string(w, '\xCD'));
    for (int row = 10; row <= 14; ++row) {
      // Exactly the width: nothing past it.
      EXPECT_EQ(TheScreen().At(w + 1, row).ch, ' ') << row;
      EXPECT_EQ(TheScreen().At(w + 1, row).attr, Attr{}) << row;
      // The two text rows have their own colour and the three rules share another; the background
      // stays the default throughout.
      int fg = (row == 11 || row == 13) ? 13 : 11;
      for (int col = 1; col <= w; ++col) {
        EXPECT_EQ(TheScreen().At(col, row).attr.fg, fg) << col << "," << row;
        EXPECT_EQ(TheScreen().At(col, row).attr.bg, kDefaultColour) << col << "," << row;
      }
    }
    // A blank line after the banner, then the user's colours.
    EXPECT_EQ(TheScreen().cursorCol, 1);
    EXPECT_EQ(TheScreen().cursorRow, 16);
    EXPECT_EQ(TheScreen().console, TheScreen().startup);
    // Each rule character reaches the screen on its own.
    EXPECT_GE(run.platform.flushes - flushesBefore, 3 * w);
  }
}

TEST(WipeLine, ErasesRightToLeftAndParksTheCursor) {
  ScriptedRun run;
  MoveCursor(1, 10);
  SetTextColour(11);
  WriteText("Searching for default Configuration File ...");
  // The message has 44 characters, so the cursor stands just after it in column 45. WipeLine works
  // leftwards from the cursor, and a count of 44 therefore ends exactly at column 1.
  ASSERT_EQ(TheScreen().cursorCol, 45);
  int64_t waitedBefore = run.platform.waitedMs;
  int flushesBefore = run.platform.flushes;
  WipeLine(44);
  // Each character is one step that reaches the screen whole.
  EXPECT_EQ(run.platform.flushes - flushesBefore, 44);
  EXPECT_EQ(Cells(10, 1, 80), std::string(80, ' '));
  EXPECT_EQ(TheScreen().cursorCol, 1);
  // Row 9 is a fixed place, not the row above the message: the next test wipes rows 12 and 13 and
  // also ends on row 9.
  EXPECT_EQ(TheScreen().cursorRow, 9);
  EXPECT_TRUE(TheScreen().cursorVisible);
  EXPECT_EQ(run.platform.waitedMs - waitedBefore, 44 * kWipeStepMs);
}

TEST(WipeLine, NeverPastColumnOneAndOnlyTheCount) {
  ScriptedRun run;
  MoveCursor(1, 12);
  WriteText("ABCDEFGH");
  // From column 9 three steps clear columns 8, 7 and 6, and ABCDE stays.
  WipeLine(3);
  EXPECT_EQ(Cells(12, 1, 8), "ABCDE   ");
  MoveCursor(1, 13);
  WriteText("XY");
  WipeLine(5);  // more than the text: stops at column 1
  EXPECT_EQ(Cells(13, 1, 3), "   ");
  EXPECT_EQ(TheScreen().cursorCol, 1);
  EXPECT_EQ(TheScreen().cursorRow, 9);
}

// The box reaches down to row 15, the first row of the help window, so closing the window has
// something to restore. The cursor is left hidden at an unusual place so that a changed position
// or visibility shows up.
void DrawSomethingUnder() {
  FilledBox({1, 12, 80, 15}, {15, 3, 2});
  WriteAt(3, 18, 7, 1, "menu text that lies under the help window");
  MoveCursor(7, 16);
  HideCursor();
}

TEST(HelpWindow, TheWindowWhileItWaits) {
  ScriptedRun run;
  SetExplodingWindows(false);
  DrawSomethingUnder();
  run.platform.AddKey('x');
  bool checked = false;
  // The window exists only while HelpWindow waits for its key, so it has to be examined from
  // inside that wait. The flag keeps the checks to the first read, and the last line of the test
  // proves that they ran at all.
  run.platform.onReadKey = [&] {
    if (checked) return;
    checked = true;
    EXPECT_EQ(Utf8Cells(15, 20, 60), "╒══════════════╡ H E L P ╞══════════════╕");
    EXPECT_EQ(Utf8Cells(16, 20, 60), "│                                       │");
    EXPECT_EQ(Utf8Cells(17, 20, 60), "│          « Abort (ESCape) »           │");
    EXPECT_EQ(Utf8Cells(19, 20, 60), "│ Your tasks will not be run and the    │");
    EXPECT_EQ(Utf8Cells(20, 20, 60), "│ datestamp on the config. file will    │");
    EXPECT_EQ(Utf8Cells(21, 20, 60), "│ not be updated.                       │");
    EXPECT_EQ(Utf8Cells(24, 20, 60), "╘═════════╡ Press Any Key ... ╞═════════╛");
    for (int row = 15; row <= 24; ++row)
      for (int col = 20; col <= 60; ++col) ExpectAttr(col, row, 14, 5);
    // The heading and footer sit where they are centred.
    EXPECT_EQ(TheScreen().At(35, 15).ch, 0xB5);
    EXPECT_EQ(TheScreen().At(45, 15).ch, 0xC6);
    // Columns 35 and 45 lie equally far from 40, the middle of the window's columns 20 to 60, and
    // so do 30 and 50 for the footer.
    EXPECT_EQ(TheScreen().At(30, 24).ch, 0xB5);
    EXPECT_EQ(TheScreen().At(50, 24).ch, 0xC6);
    EXPECT_EQ(OpenWindowCount(), 1);
  };
  // The bytes are code page 437 quotation marks, expected above as « and ». The blank after \xAE
  // also ends the escape: an A directly behind it would be read as another hex digit.
  HelpWindow("\xAE Abort (ESCape) \xAF", "Your tasks will not be run and the",
             "datestamp on the config. file will", "not be updated.");
  EXPECT_TRUE(checked);
}

TEST(HelpWindow, LeavesEverythingAsBeforeAndConsumesTheKey) {
  ScriptedRun run;
  DrawSomethingUnder();
  // A copy, since TheScreen() itself changes while the window is open.
  Screen before = TheScreen();
  run.platform.AddKey('1');
  run.platform.AddKey('2');
  HelpWindow("title", "one", "two", "three");
  EXPECT_EQ(TheScreen().cells, before.cells);
  EXPECT_EQ(TheScreen().cursorCol, before.cursorCol);
  EXPECT_EQ(TheScreen().cursorRow, before.cursorRow);
  EXPECT_EQ(TheScreen().cursorVisible, before.cursorVisible);
  EXPECT_EQ(OpenWindowCount(), 0);
  // The key that closed the window is gone; the menu below gets the next.
  EXPECT_EQ(run.platform.ReadKey().key, '2');
}

TEST(HelpWindow, ClosesByItselfAfterAboutThirtySeconds) {
  ScriptedRun run;
  run.platform.inputEnded = false;  // no key ever comes
  DrawSomethingUnder();
  Screen before = TheScreen();
  int64_t waitedBefore = run.platform.waitedMs;
  HelpWindow("title", "one", "two", "three");
  int64_t waited = run.platform.waitedMs - waitedBefore;
  // The wait is measured on the scripted platform's count, with 100 ms of tolerance on either
  // side.
  EXPECT_GE(waited, kHelpWindowWaitMs - 100);
  EXPECT_LE(waited, kHelpWindowWaitMs + 100);
  EXPECT_EQ(TheScreen().cells, before.cells);
  EXPECT_EQ(OpenWindowCount(), 0);
}

// Both modes leave the same picture, so the pauses between frames are what tells them apart here.
// A new ScriptedRun for the second half keeps the first half's pauses out of its count of zero.
TEST(WindowMode, ExplodingUnlessW) {
  {
    ScriptedRun run;
    SetExplodingWindows(true);
    OpenWindowByMode({1, 12, 80, 15}, {15, 3, 2});
    EXPECT_GT(run.platform.framePauses, 0);
    FilledBoxByMode({10, 5, 70, 20}, {15, 4, 1});
    EXPECT_GT(run.platform.framePauses, 1);
  }
  {
    ScriptedRun run;
    SetExplodingWindows(false);
    OpenWindowByMode({1, 12, 80, 15}, {15, 3, 2});
    FilledBoxByMode({10, 5, 70, 20}, {15, 4, 1});
    EXPECT_EQ(run.platform.framePauses, 0);
  }
}

// The two boxes share no row, so neither hides part of the other and both count in the comparison.
// Each screen is copied before its run goes out of scope and the next one draws.
TEST(WindowMode, TheFinalBoxIsTheSameEitherWay) {
  Screen exploded, popped;
  {
    ScriptedRun run;
    SetExplodingWindows(true);
    OpenWindowByMode({20, 15, 60, 24}, {14, 5, 4});
    FilledBoxByMode({5, 2, 30, 9}, {15, 4, 7});
    exploded = TheScreen();
  }
  {
    ScriptedRun run;
    SetExplodingWindows(false);
    OpenWindowByMode({20, 15, 60, 24}, {14, 5, 4});
    FilledBoxByMode({5, 2, 30, 9}, {15, 4, 7});
    popped = TheScreen();
  }
  EXPECT_EQ(exploded.cells, popped.cells);
}

}  // namespace
