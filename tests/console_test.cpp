// The console: text and background colours as the program sets them, the
// cursor and its moves, writes that advance, wrap and scroll (on a taller
// terminal at its own bottom row), the low codes that move instead of
// drawing (backspace, bell, carriage return, line feed), and the flush.
#include "platform/display/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/screen.h"
#include "tests/support/screen_cells.h"
#include "tests/support/scripted_platform.h"

namespace {

// Drives the console functions against the screen held in memory and checks the characters,
// attributes and cursor they leave there. The fixture pairs a scripted run with that screen, so a
// test can also compare the platform's checkpoint and flush counts before and after a call.
// Positions count from 1, column first, on 80 columns and 25 rows unless ResetScreen sets another
// height. Whole rows are compared as text, with the expected side padded to the full width.
std::string Row(int row) { return Text(1, row, kColumns); }

// Row returns all the columns, so a short expected text needs its trailing blanks; an empty one
// becomes a blank row.
std::string Padded(std::string s) {
  s.resize(kColumns, ' ');
  return s;
}

// The screen is a reference, so a test that calls ResetScreen sees the new size and contents
// through the same name.
class ConsoleTest : public testing::Test {
 protected:
  ScriptedRun run;
  Screen& s = TheScreen();
};

// From 16 up the colour is the number less 16 with blink on: 28 gives 12 blinking. The background
// is set first, so the check also shows that a text colour leaves it alone.
TEST_F(ConsoleTest, TextColours) {
  struct {
    int c, fg;
    bool blink;
  } cases[] = {{0, 0, false},  {7, 7, false},  {15, 15, false}, {16, 0, true},
               {28, 12, true}, {29, 13, true}, {31, 15, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    SetBackground(2);
    SetTextColour(c.c);
    EXPECT_EQ(s.console, A(c.fg, 2, c.blink));
  }
}

// Only the remainder by 8 counts, so 9 gives 1 and 15 gives 7. The text colour 28 set beforehand
// must stay 12 with blink throughout.
TEST_F(ConsoleTest, BackgroundModulo8KeepsForegroundAndBlink) {
  SetTextColour(28);
  struct {
    int c, bg;
  } cases[] = {{0, 0}, {1, 1}, {7, 7}, {8, 0}, {9, 1}, {15, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    SetBackground(c.c);
    EXPECT_EQ(s.console, A(12, c.bg, true));
  }
}

TEST_F(ConsoleTest, RestoreAttributeGoesBackToTheStartUpAttribute) {
  Attr startup = s.console;
  SetTextColour(30);
  SetBackground(4);
  RestoreAttribute();
  EXPECT_EQ(s.console, startup);
  EXPECT_EQ(s.console, s.startup);
  // The write shows that the restored attribute is the one used for drawing, not just the one
  // reported.
  WriteText("x");
  EXPECT_EQ(s.At(1, 1).attr, startup);
}

TEST_F(ConsoleTest, MoveCursorOffTheScreenLeavesIt) {
  // The far corner is still a valid position: the limits include column 80 and row 25.
  MoveCursor(80, 25);
  EXPECT_EQ(s.cursorCol, 80);
  EXPECT_EQ(s.cursorRow, 25);
  MoveCursor(12, 5);
  // One step past each edge, then both coordinates negative; a refused move is ignored, not
  // clamped to the edge.
  for (auto [col, row] : {std::pair{0, 5}, {81, 5}, {12, 0}, {12, 26}, {-1, -1}}) {
    MoveCursor(col, row);
    EXPECT_EQ(s.cursorCol, 12) << col << "," << row;
    EXPECT_EQ(s.cursorRow, 5) << col << "," << row;
  }
}

TEST_F(ConsoleTest, ClearScreenInTheConsoleAttribute) {
  WriteText("some text");
  MoveCursor(40, 20);
  WriteText("more");
  SetTextColour(14);
  SetBackground(1);
  // Taken after the writes, so that only the checkpoint made by ClearScreen is counted.
  int checkpoints = run.platform.checkpoints;
  ClearScreen();
  // The blanks carry the colours set just before the clear, not those the old text was written in.
  for (const Cell& c : s.cells) ASSERT_EQ(c, (Cell{' ', A(14, 1)}));
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 1);
  // The plain-text mode writes out the screen before it goes.
  EXPECT_EQ(run.platform.checkpoints, checkpoints + 1);
}

TEST_F(ConsoleTest, WriteTextInTheConsoleAttributeAdvancingTheCursor) {
  SetTextColour(10);
  SetBackground(0);
  MoveCursor(5, 3);
  WriteText("Hello");
  EXPECT_EQ(Text(5, 3, 5), "Hello");
  for (int col = 5; col < 10; ++col) EXPECT_EQ(s.At(col, 3).attr, A(10, 0));
  EXPECT_EQ(s.cursorCol, 10);
  EXPECT_EQ(s.cursorRow, 3);
  // The cell under the cursor is the next to be written and must still be untouched.
  EXPECT_EQ(s.At(10, 3), Cell{});
}

TEST_F(ConsoleTest, BackspaceMovesLeftErasingNothingAndStopsAtColumn1) {
  WriteText("ab\b");
  EXPECT_EQ(Text(1, 1, 2), "ab");
  EXPECT_EQ(s.cursorCol, 2);
  // The cursor stands on the b, so the c replaces it and column 3 stays blank.
  WriteText("c");
  EXPECT_EQ(Text(1, 1, 3), "ac ");
  // From column 3 two backspaces reach column 1; the other three must do nothing.
  WriteText("\b\b\b\b\b");
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 1);
  EXPECT_EQ(Text(1, 1, 2), "ac");
  // Never back onto the row above either.
  MoveCursor(1, 2);
  WriteText("\b");
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 2);
}

TEST_F(ConsoleTest, BellCountsABeepAndWritesNoCell) {
  MoveCursor(10, 4);
  std::vector<Cell> before = s.cells;
  WriteText("\a");
  EXPECT_EQ(s.pendingBells, 1);
  EXPECT_EQ(s.cells, before);
  EXPECT_EQ(s.cursorCol, 10);
  // A bell inside a text leaves no gap: x and y land in columns 10 and 11, and the count grows to
  // 2.
  WriteText("x\ay");
  EXPECT_EQ(s.pendingBells, 2);
  EXPECT_EQ(Text(10, 4, 2), "xy");
}

TEST_F(ConsoleTest, CarriageReturnAndLineFeed) {
  MoveCursor(30, 6);
  WriteText("abc\r");
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 6);
  MoveCursor(30, 6);
  WriteText("\n");  // a line feed keeps the column
  EXPECT_EQ(s.cursorCol, 30);
  EXPECT_EQ(s.cursorRow, 7);
  LineBreak();
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 8);
  EXPECT_EQ(Text(30, 6, 3), "abc");
}

TEST_F(ConsoleTest, OtherLowCodesAreCells) {
  std::string codes;
  // The four codes left out move the cursor or beep. The other 28, NUL among them, and 127 make 29
  // cells, which leaves the cursor in column 30.
  for (int c = 0; c < 32; ++c)
    if (c != 7 && c != 8 && c != 10 && c != 13) codes.push_back(static_cast<char>(c));
  codes.push_back('\x7f');
  WriteText(codes);
  EXPECT_EQ(Text(1, 1, static_cast<int>(codes.size())), codes);
  EXPECT_EQ(s.cursorCol, static_cast<int>(codes.size()) + 1);
  EXPECT_EQ(s.cursorRow, 1);
}

TEST_F(ConsoleTest, FullRowGoesOnToTheNext) {
  MoveCursor(1, 3);
  WriteText(std::string(80, 'a'));
  // The cursor moves on as soon as column 80 is filled, without waiting for the next character.
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 4);
  WriteText("b");
  EXPECT_EQ(Row(3), std::string(80, 'a'));
  EXPECT_EQ(s.At(1, 4).ch, 'b');
  // Three characters fit in columns 78 to 80; the fourth starts row 11.
  MoveCursor(78, 10);
  WriteText("wxyz");
  EXPECT_EQ(Text(78, 10, 3), "wxy");
  EXPECT_EQ(s.At(1, 11).ch, 'z');
}

TEST_F(ConsoleTest, LineBreakOnTheBottomRowScrolls) {
  // Each row gets its own number, so a scroll shows as every text standing one row higher.
  for (int row = 1; row <= 25; ++row) {
    MoveCursor(1, row);
    WriteText("row " + std::to_string(row));
  }
  SetBackground(1);
  MoveCursor(10, 25);
  LineBreak();
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 25);
  EXPECT_EQ(Row(1), Padded("row 2"));
  EXPECT_EQ(Row(24), Padded("row 25"));
  EXPECT_EQ(Row(25), Padded(""));
  WriteText("new");
  EXPECT_EQ(Row(25), Padded("new"));

  // A line feed alone and a full bottom row scroll too.
  WriteText("\n");
  EXPECT_EQ(Row(24), Padded("new"));
  EXPECT_EQ(s.cursorRow, 25);
  // The cursor stood behind the three letters of "new", and a line feed keeps that column even
  // when it scrolls.
  EXPECT_EQ(s.cursorCol, 4);
  MoveCursor(80, 25);
  WriteText("!");
  EXPECT_EQ(Row(23), Padded("new"));
  // Filling the last cell scrolls at once, so the character just written at row 25 is already on
  // row 24.
  EXPECT_EQ(s.At(80, 24).ch, '!');
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 25);
}

TEST_F(ConsoleTest, ATallerTerminalScrollsAtItsOwnBottomRow) {
  ResetScreen(30);
  MoveCursor(1, 25);
  WriteText("at 25");
  // Row 25 is not the bottom here, so the break only moves down and the text stays in place.
  LineBreak();
  EXPECT_EQ(s.cursorRow, 26);
  EXPECT_EQ(Text(1, 25, 5), "at 25");
  MoveCursor(1, 30);
  LineBreak();
  EXPECT_EQ(s.cursorRow, 30);
  // The break on row 30 does scroll and lifts the text from row 25 to 24.
  EXPECT_EQ(Text(1, 24, 5), "at 25");
}

TEST_F(ConsoleTest, FlushReachesThePlatform) {
  int flushes = run.platform.flushes;
  Flush();
  EXPECT_EQ(run.platform.flushes, flushes + 1);
}

}  // namespace
