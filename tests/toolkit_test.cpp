// The window kit: boxes in each frame style and their colours, shadows,
// windows that open and close leaving the screen as it was, exploding boxes
// that end as the pop-up ones, placed and clipped text, the cursor, and the
// wait for a key; and upper-casing as the program compares lines.
#include "platform/display/toolkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/console.h"
#include "platform/display/screen.h"
#include "platform/text/upper_case.h"
#include "tests/support/screen_cells.h"
#include "tests/support/scripted_platform.h"

namespace {

// Every cell different, so a cell put back in the wrong place shows.
void FillPattern() {
  // Codes run from 33 to 122, so a pattern cell can't pass for a blank, a line glyph or the 219 of
  // a shadow. Cell (10, 5) gets '!' + (70 + 15) % 90 = 118, 'v', blinking since 15 divides by 5.
  Screen& s = TheScreen();
  for (int row = 1; row <= s.rows; ++row)
    for (int col = 1; col <= kColumns; ++col)
      s.At(col, row) = Cell{static_cast<uint8_t>('!' + (col * 7 + row * 3) % 90),
                            A(col % 16, row % 8, (col + row) % 5 == 0)};
}

// One frame style with the glyphs it must draw, as code page 437 codes. The box test and the
// window test share it, the window styles being 5 higher for the same glyphs.
struct FrameCase {
  int style;
  // The top glyph serves the bottom edge too, and the side glyph both uprights, so six codes
  // describe a whole frame.
  unsigned char tl, top, tr, side, bl, br;
};

class ToolkitTest : public testing::Test {
 protected:
  // Its platform holds the scripted keys and the counts of waits and pauses that the tests read. A
  // test that sets another platform has to put this one back.
  ScriptedRun run;
};

TEST_F(ToolkitTest, FilledBoxFrameStyles) {
  // Style 0 is a frame of blanks and 1 to 4 are line frames. A larger number is itself the glyph
  // for the whole frame, as 177 and '*' (42) show.
  const FrameCase cases[] = {
      {0, ' ', ' ', ' ', ' ', ' ', ' '},
      {1, 218, 196, 191, 179, 192, 217},  // ┌ ─ ┐ │ └ ┘
      {2, 201, 205, 187, 186, 200, 188},  // ╔ ═ ╗ ║ ╚ ╝
      {3, 214, 196, 183, 186, 211, 189},  // ╓ ─ ╖ ║ ╙ ╜
      {4, 213, 205, 184, 179, 212, 190},  // ╒ ═ ╕ │ ╘ ╛
      {177, 177, 177, 177, 177, 177, 177},
      {'*', '*', '*', '*', '*', '*', '*'},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.style);
    FillPattern();
    // A copy, not a reference, since the box is about to be drawn into the same cells.
    std::vector<Cell> before = TheScreen().cells;
    FilledBox({10, 5, 20, 9}, {14, 1, c.style});
    const Screen& s = TheScreen();
    for (int row = 1; row <= s.rows; ++row) {
      for (int col = 1; col <= kColumns; ++col) {
        const Cell& cell = s.At(col, row);
        // Both corners belong to the area, so 10 to 20 by 5 to 9 is 11 columns and 5 rows, frame
        // included.
        bool inside = col >= 10 && col <= 20 && row >= 5 && row <= 9;
        if (!inside) {
          // Cells lie row by row while columns and rows count from 1: (10, 5) is index 4 * 80 + 9
          // = 329. The assertion stops at the first stray cell rather than reporting hundreds.
          ASSERT_EQ(cell, before[(row - 1) * kColumns + col - 1]) << col << "," << row;
          continue;
        }
        unsigned char want = ' ';
        bool t = row == 5, b = row == 9, l = col == 10, r = col == 20;
        // Corners are asked for before edges, because a corner cell lies on two edges and would
        // otherwise expect the plain edge glyph.
        if (t && l) want = c.tl;
        else if (t && r) want = c.tr;
        else if (b && l) want = c.bl;
        else if (b && r) want = c.br;
        else if (t || b) want = c.top;
        else if (l || r) want = c.side;
        EXPECT_EQ(cell.ch, want) << col << "," << row;
        EXPECT_EQ(cell.attr, A(14, 1)) << col << "," << row;
      }
    }
  }
}

TEST_F(ToolkitTest, BoxColoursTakenAsTheConsoleTakesThem) {
  // The 16 in 28 = 16 + 12 becomes the blink flag and leaves colour 12; background 9 = 8 + 1 loses
  // its 8.
  FilledBox({1, 1, 3, 3}, {28, 9, 1});  // 28: light red blinking; background 9 is blue
  EXPECT_EQ(TheScreen().At(2, 2).attr, A(12, 1, true));
  WriteAt(5, 5, 7, 0, "x");
  EXPECT_EQ(TheScreen().At(5, 5).attr, A(7, 0, false));
}

TEST_F(ToolkitTest, ShadowOfWindowStyles5To9) {
  const FrameCase frames[] = {
      {5, ' ', ' ', ' ', ' ', ' ', ' '},      {6, 218, 196, 191, 179, 192, 217},
      {7, 201, 205, 187, 186, 200, 188},      {8, 214, 196, 183, 186, 211, 189},
      {9, 213, 205, 184, 179, 212, 190},
  };
  // Left is well above 1, so the shadow has its column, and bottom is above the last row, so
  // nothing of it is clipped here.
  const int left = 10, top = 5, right = 30, bottom = 12;
  for (const FrameCase& f : frames) {
    SCOPED_TRACE(f.style);
    FillPattern();
    std::vector<Cell> before = TheScreen().cells;
    OpenWindow({left, top, right, bottom}, {15, 1, f.style});
    const Screen& s = TheScreen();
    // The frame is the style minus 5.
    EXPECT_EQ(s.At(left, top).ch, f.tl);
    EXPECT_EQ(s.At(right, top).ch, f.tr);
    EXPECT_EQ(s.At(left, bottom).ch, f.bl);
    EXPECT_EQ(s.At(right, bottom).ch, f.br);
    EXPECT_EQ(s.At(left + 1, top).ch, f.top);
    EXPECT_EQ(s.At(left, top + 1).ch, f.side);
    // The inside is blanked in the window's own colours, so the pattern must not show through.
    EXPECT_EQ(s.At(left + 1, top + 1), (Cell{' ', A(15, 1)}));
    for (int row = 1; row <= s.rows; ++row) {
      for (int col = 1; col <= kColumns; ++col) {
        bool box = col >= left && col <= right && row >= top && row <= bottom;
        // The shadow falls down and to the left. With these numbers it is column 9 on rows 6 to
        // 13, and row 13 from column 10 to 28, as 10 + (30 - 10 - 1) = 29 is excluded.
        bool shadow = (col == left - 1 && row >= top + 1 && row <= bottom + 1) ||
                      (row == bottom + 1 && col >= left && col < left + (right - left - 1));
        if (box) continue;
        if (shadow) {
          // The shadow replaces the character as well as the colours: a solid block in 8 on 0,
          // whatever stood there before.
          EXPECT_EQ(s.At(col, row), (Cell{219, A(8, 0)})) << col << "," << row;
        } else {
          EXPECT_EQ(s.At(col, row), before[(row - 1) * kColumns + col - 1]) << col << "," << row;
        }
      }
    }
    // The last two columns under the box, and the cell left of the top row, stay.
    EXPECT_NE(s.At(right - 1, bottom + 1).ch, 219);
    // Comparing with 219 is enough, since the pattern has no code above 122.
    EXPECT_NE(s.At(left - 1, top).ch, 219);
    // The shadow lies outside the window's area, so closing has to put those cells back too, not
    // just the box.
    CloseWindow();
    EXPECT_EQ(TheScreen().cells, before);
  }
}

// The shadow's column would be column 0. The row under the box is then left out as well, which the
// comparison of the whole screen with a plain box shows.
TEST_F(ToolkitTest, WindowAtColumnOneHasNoShadow) {
  for (int style = 5; style <= 9; ++style) {
    SCOPED_TRACE(style);
    FillPattern();
    std::vector<Cell> before = TheScreen().cells;
    std::vector<Cell> plain;
    {
      // The frame is the style minus 5, so window style 7 must look exactly like box style 2.
      FilledBox({1, 3, 20, 8}, {15, 4, style - 5});
      plain = TheScreen().cells;
      // The pattern goes back before the window opens; otherwise the window would save the plain
      // box as what lies under it, and the check after closing would fail.
      TheScreen().cells = before;
    }
    OpenWindow({1, 3, 20, 8}, {15, 4, style});
    EXPECT_EQ(TheScreen().cells, plain);
    CloseWindow();
    EXPECT_EQ(TheScreen().cells, before);
  }
}

TEST_F(ToolkitTest, OpenThenCloseLeavesEverythingAsItWas) {
  FillPattern();
  // The cursor starts hidden and away from both windows, so a close that forgets its place or its
  // visibility is noticed.
  MoveCursor(33, 7);
  HideCursor();
  // A reference to the live screen, so the checks below see each later change; the two snapshots
  // are copies.
  Screen& s = TheScreen();
  std::vector<Cell> before = s.cells;

  OpenWindow({5, 4, 40, 14}, {14, 1, 7});
  // The cursor is shown and moved inside the first window, so the second window has a different
  // state to save than the first had.
  ShowCursor();
  MoveCursor(8, 6);
  WriteText("inside");
  std::vector<Cell> withFirst = s.cells;

  // This window overlaps the first on columns 20 to 40 and rows 10 to 14, so its close must bring
  // back part of a window and not just the pattern.
  OpenExplodingWindow({20, 10, 60, 20}, {15, 4, 2});
  MoveCursor(22, 12);
  HideCursor();
  WriteText("second");
  EXPECT_EQ(OpenWindowCount(), 2);

  // Windows close in the reverse order of opening. This one gives back the screen and cursor as
  // they stood when the second opened, with the first window still up.
  CloseWindow();
  EXPECT_EQ(s.cells, withFirst);
  EXPECT_EQ(s.cursorCol, 14);  // after "inside" at column 8
  EXPECT_EQ(s.cursorRow, 6);
  EXPECT_TRUE(s.cursorVisible);

  CloseWindow();
  EXPECT_EQ(s.cells, before);
  EXPECT_EQ(s.cursorCol, 33);
  EXPECT_EQ(s.cursorRow, 7);
  EXPECT_FALSE(s.cursorVisible);
  EXPECT_EQ(OpenWindowCount(), 0);

  // With no window open nothing happens.
  CloseWindow();
  EXPECT_EQ(s.cells, before);
  EXPECT_EQ(s.cursorCol, 33);
  EXPECT_EQ(s.cursorRow, 7);
  EXPECT_FALSE(s.cursorVisible);
}

TEST_F(ToolkitTest, WindowReachingTheBottomRowClipsItsShadow) {
  FillPattern();
  std::vector<Cell> before = TheScreen().cells;
  // The window's own last row is 25, so the shadow's row would be 26, which the screen does not
  // have.
  OpenWindow({10, 20, 30, 25}, {15, 1, 7});
  // The left column of the shadow is still drawn down to the last row that exists.
  EXPECT_EQ(TheScreen().At(9, 25), (Cell{219, A(8, 0)}));
  CloseWindow();
  EXPECT_EQ(TheScreen().cells, before);
}

// Records the screen at each pause between the frames of an exploding box.
class FramePlatform : public ScriptedPlatform {
 public:
  std::vector<std::vector<Cell>> frames;
  // The flush count seen at each pause, index for index with the frames.
  std::vector<int> flushesAtPause;
  // The base version runs first, so its own bookkeeping goes on as for a plain scripted platform.
  // The cells are copied, as the next frame overwrites them.
  void FramePause() override {
    ScriptedPlatform::FramePause();
    frames.push_back(TheScreen().cells);
    flushesAtPause.push_back(flushes);
  }
};

TEST_F(ToolkitTest, ExplodingBoxGrowsFromTheCentreAndEndsAsTheBox) {
  FillPattern();
  std::vector<Cell> before = TheScreen().cells;
  FilledBox({10, 4, 70, 20}, {14, 4, 2});
  std::vector<Cell> plain = TheScreen().cells;
  // The explosion must start from the pattern, or the finished box would already be there and no
  // frame could be told from it.
  TheScreen().cells = before;

  FramePlatform frames;
  SetPlatform(&frames);
  ExplodingFilledBox({10, 4, 70, 20}, {14, 4, 2});
  // The fixture's platform returns before the local one goes out of scope, so no pointer to a dead
  // object stays set.
  SetPlatform(&run.platform);

  EXPECT_EQ(TheScreen().cells, plain);
  // Two frames are the least that can show growth. Stopping here also keeps back() below from
  // being called on an empty vector.
  ASSERT_GE(frames.frames.size(), 2u);
  // Each frame reached the terminal before its pause, and the last one after.
  for (size_t i = 0; i < frames.flushesAtPause.size(); ++i)
    EXPECT_EQ(frames.flushesAtPause[i], static_cast<int>(i) + 1);
  EXPECT_GT(frames.flushes, frames.flushesAtPause.back());

  // Each frame is a box around the centre, larger than the one before and
  // inside the final area.
  int lastWidth = 0, lastHeight = 0;
  for (const auto& frame : frames.frames) {
    // The starting values lie outside the screen, so a frame that changed nothing leaves 99 above
    // 0 and fails the assertion after the scan.
    int minCol = 99, maxCol = 0, minRow = 99, maxRow = 0;
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= kColumns; ++col) {
        size_t i = (row - 1) * kColumns + col - 1;
        if (!(frame[i] == before[i])) {  // the pattern has no blank or frame glyph
          minCol = std::min(minCol, col);
          maxCol = std::max(maxCol, col);
          minRow = std::min(minRow, row);
          maxRow = std::max(maxRow, row);
        }
      }
    ASSERT_LE(minCol, maxCol);
    EXPECT_GE(minCol, 10);
    EXPECT_LE(maxCol, 70);
    EXPECT_GE(minRow, 4);
    EXPECT_LE(maxRow, 20);
    // The centre of 10 to 70 is column 40 and that of 4 to 20 is row 12; each frame has to cover
    // that cell.
    EXPECT_LE(minCol, 40);
    EXPECT_GE(maxCol, 40);
    EXPECT_LE(minRow, 12);
    EXPECT_GE(maxRow, 12);
    EXPECT_GT(maxCol - minCol + 1, lastWidth);
    // The width must grow at each step, but the height may repeat: the area is 61 columns by 17
    // rows, so there are fewer rows to gain.
    EXPECT_GE(maxRow - minRow + 1, lastHeight);
    // The full width is 70 - 10 + 1 = 61. No paused frame may reach it, as the finished box is
    // drawn after the last pause.
    EXPECT_LT(maxCol - minCol + 1, 61);
    lastWidth = maxCol - minCol + 1;
    lastHeight = maxRow - minRow + 1;
  }
}

TEST_F(ToolkitTest, ExplodingWindowEndsAsThePopUpWindow) {
  FillPattern();
  std::vector<Cell> before = TheScreen().cells;
  OpenWindow({12, 6, 68, 18}, {15, 1, 7});
  std::vector<Cell> popUp = TheScreen().cells;
  CloseWindow();
  // An assertion, because the second window is compared with the first and both must open over the
  // same cells.
  ASSERT_EQ(TheScreen().cells, before);

  OpenExplodingWindow({12, 6, 68, 18}, {15, 1, 7});
  EXPECT_EQ(TheScreen().cells, popUp);
  // Without a pause the window would simply have popped up, and the equal cells above would prove
  // nothing about exploding.
  EXPECT_GT(run.platform.framePauses, 0);
  CloseWindow();
  EXPECT_EQ(TheScreen().cells, before);
}

struct PlaceCase {
  const char* name;
  int left, right;  // WriteBetween's; 0, 0 for WriteCentred
  std::string text;
  int col;  // where the text starts
};

TEST_F(ToolkitTest, CentredAndBetweenPlacement) {
  // Centred text starts at 40 - length / 2, not below 1: "abc" at 40 - 1 = 39, "abcd" at 38.
  // Between two columns it starts at left plus half the spare room, rounded down: 10 + (10 - 3) /
  // 2 = 13. Text too long for the area starts at its left end.
  const PlaceCase cases[] = {
      {"centred short", 0, 0, "abc", 39},
      {"centred even", 0, 0, "abcd", 38},
      {"centred 79", 0, 0, std::string(79, 'x'), 1},
      {"centred exact 80", 0, 0, std::string(80, 'x'), 1},
      {"centred over-long", 0, 0, std::string(100, 'x'), 1},
      {"between short", 10, 19, "abcd", 13},
      {"between odd gap", 10, 19, "abc", 13},
      {"between exact", 10, 19, "abcdefghij", 10},
      {"between over-long", 10, 19, "abcdefghijkl", 10},
      {"between left of the screen", -9, 2, "ab", 1},
      {"between empty area", 30, 20, "ab", 30},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh screen for each case, since the text is found by its colours and an earlier case's
    // text would be counted too.
    ResetScreen(25);
    if (c.left == 0 && c.right == 0)
      WriteCentred(7, 14, 1, c.text);
    else
      WriteBetween(c.left, c.right, 7, 14, 1, c.text);
    const Screen& s = TheScreen();
    int first = 0, last = 0;
    for (int col = 1; col <= kColumns; ++col)
      if (s.At(col, 7).attr == A(14, 1)) {
        if (first == 0) first = col;
        last = col;
      }
    EXPECT_EQ(first, c.col);
    // Text is cut at column 80, not at the right limit: the twelve letters placed at 10 in the
    // area 10 to 19 all show and end at column 21.
    int shown = std::min<int>(static_cast<int>(c.text.size()), kColumns - c.col + 1);
    EXPECT_EQ(last, c.col + shown - 1);
    EXPECT_EQ(Text(c.col, 7, shown), c.text.substr(0, shown));
  }
}

TEST_F(ToolkitTest, WriteAtClipsAtColumn80AndKeepsLowCodes) {
  // The letters cycle through the alphabet, so text shifted by a column or cut at the wrong end
  // does not match.
  std::string long85;
  for (int i = 0; i < 85; ++i) long85.push_back(static_cast<char>('A' + i % 26));
  WriteAt(1, 3, 15, 0, long85);
  EXPECT_EQ(Text(1, 3, 80), long85.substr(0, 80));
  EXPECT_EQ(TheScreen().At(1, 4), Cell{});  // nothing wrapped onto the next row

  WriteAt(75, 10, 15, 0, "abcdefghij");
  // Columns 75 to 80 leave room for six of the ten letters.
  EXPECT_EQ(Text(75, 10, 6), "abcdef");
  EXPECT_EQ(TheScreen().At(1, 11), Cell{});

  // Codes below 32 are cells, shown as their glyphs; none acts.
  WriteAt(5, 12, 7, 0, std::string("\x01\x07\x08\x0a\x0d\x1b", 6));
  EXPECT_EQ(Text(5, 12, 6), std::string("\x01\x07\x08\x0a\x0d\x1b", 6));
  // Code 7 among the characters must not ring, and the backspace and line ends must not move the
  // later cells.
  EXPECT_EQ(TheScreen().pendingBells, 0);
  EXPECT_EQ(TheScreen().At(11, 12), Cell{});

  // A place off the screen writes nothing.
  std::vector<Cell> before = TheScreen().cells;
  WriteAt(1, 26, 7, 0, "x");
  WriteAt(81, 1, 7, 0, "x");
  EXPECT_EQ(TheScreen().cells, before);
}

TEST_F(ToolkitTest, HorizontalLineCount) {
  // The line starts at the first column and takes the distance plus one in cells, even with the
  // ends reversed: 9 to 5 gives 5 cells from column 9 rightwards.
  struct {
    int from, to, first, count;
  } cases[] = {{5, 9, 5, 5}, {7, 7, 7, 1}, {1, 80, 1, 80}, {9, 5, 9, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << "-" << c.to);
    ResetScreen(25);
    HorizontalLine(c.from, c.to, 2, 9, 1, 177);
    int n = 0;
    for (int col = 1; col <= kColumns; ++col)
      if (TheScreen().At(col, 2).ch == 177) {
        EXPECT_EQ(TheScreen().At(col, 2).attr, A(9, 1));
        EXPECT_GE(col, c.first);
        ++n;
      }
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(TheScreen().At(c.first, 2).ch, 177);
  }
}

TEST_F(ToolkitTest, ToolkitWritesMoveNeitherCursorNorConsoleColours) {
  // 29 is 16 + 13, so console text is 13 blinking on 3, a pair that none of the toolkit calls
  // below uses.
  SetTextColour(29);
  SetBackground(3);
  MoveCursor(17, 9);
  Screen& s = TheScreen();
  Attr console = s.console;
  FilledBox({2, 2, 30, 10}, {14, 1, 2});
  ExplodingFilledBox({2, 2, 30, 10}, {14, 1, 2});
  WriteAt(1, 1, 15, 4, "text");
  WriteCentred(5, 15, 4, "centred");
  WriteBetween(2, 30, 6, 15, 4, "between");
  HorizontalLine(1, 80, 24, 7, 0, 177);
  OpenWindow({40, 5, 60, 10}, {15, 1, 7});
  CloseWindow();
  EXPECT_EQ(s.console, console);
  EXPECT_EQ(s.cursorCol, 17);
  EXPECT_EQ(s.cursorRow, 9);
  EXPECT_TRUE(s.cursorVisible);
  // Console text afterwards still takes the console's colours.
  WriteText("k");
  // This cell lies inside both boxes drawn above, so its colours show which of the two, box or
  // console, the text took.
  EXPECT_EQ(s.At(17, 9), (Cell{'k', A(13, 3, true)}));
}

TEST_F(ToolkitTest, CursorHideAndShow) {
  HideCursor();
  EXPECT_FALSE(TheScreen().cursorVisible);
  ShowCursor();
  EXPECT_TRUE(TheScreen().cursorVisible);
}

// The backquote and the brace stand just outside a to z, the at sign and the bracket just outside
// A to Z. The bytes above 127 are accented small letters, which keep their case.
TEST_F(ToolkitTest, UpperCaseChangesOnlyAToZ) {
  EXPECT_EQ(UpperCase("abc xyz ABC 09"), "ABC XYZ ABC 09");
  // Neighbours of the range and code page 437 letters stay.
  EXPECT_EQ(UpperCase("`{@[ \x84\x82\x81"), "`{@[ \x84\x82\x81");
  EXPECT_EQ(UpperCase("/r c:\\tasks.cfg"), "/R C:\\TASKS.CFG");
  EXPECT_EQ(UpperCase(""), "");
}

TEST_F(ToolkitTest, WaitForKeyRunsOutWithNoKey) {
  run.platform.inputEnded = false;  // no key ever comes
  WaitForKey(3000);
  // The wait may overrun by up to 100 ms, which leaves room for waiting in slices, but it may not
  // end early.
  EXPECT_GE(run.platform.waitedMs, 3000);
  EXPECT_LE(run.platform.waitedMs, 3100);
  EXPECT_EQ(run.platform.keyReads, 0);
}

TEST_F(ToolkitTest, WaitForKeyTakesOneWaitingKeyAndEnds) {
  run.platform.inputEnded = false;
  run.platform.AddKey('a');
  run.platform.AddKey('b');
  WaitForKey(30000);
  EXPECT_LE(run.platform.waitedMs, 100);
  EXPECT_EQ(run.platform.keyReads, 1);
  // Checked before front(), which must not be called on an empty queue. The second key stays for
  // whatever reads next.
  ASSERT_EQ(run.platform.keys.size(), 1u);
  EXPECT_EQ(run.platform.keys.front().key, 'b');
}

TEST_F(ToolkitTest, WaitForKeyEndsAtTheEndOfInput) {
  run.platform.inputEnded = true;  // standard input has ended
  WaitForKey(30000);
  // Once the input has ended no key can come, so the wait must not run its 30 seconds.
  EXPECT_LE(run.platform.waitedMs, 100);
}

}  // namespace
