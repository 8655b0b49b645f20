// The renderer's bytes, fed into a terminal emulator, must show the model:
// glyphs, colours, cursor; only changes are sent; nothing in the screen data
// can ever act as a control code on the wire.
#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/cp437.h"
#include "platform/terminal/escapes.h"
#include "tests/support/pty_session.h"

namespace {

Attr Colours(int fg, int bg, bool blink = false) {
  return Attr{static_cast<uint8_t>(fg), static_cast<uint8_t>(bg), blink};
}

void Put(Screen& s, int col, int row, std::string_view text, Attr attr = Attr{}) {
  for (char c : text) {
    if (col > kColumns) break;
    s.At(col++, row) = Cell{static_cast<uint8_t>(c), attr};
  }
}

// One escape sequence or character of the renderer's output.
struct Token {
  bool escape = false;
  std::string params;  // of a CSI sequence
  char final = 0;
  char32_t cp = 0;  // of a character
};

// Splits the output into CSI sequences and UTF-8 characters; a byte that is
// neither (a stray ESC, an invalid sequence) fails the test.
std::vector<Token> Tokens(const std::string& bytes) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      EXPECT_LT(i + 1, bytes.size());
      EXPECT_EQ(bytes[i + 1], '[') << "an ESC that starts no CSI sequence at byte " << i;
      size_t j = i + 2;
      Token t;
      t.escape = true;
      while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';' || bytes[j] == '?'))
        t.params += bytes[j++];
      EXPECT_LT(j, bytes.size());
      if (j >= bytes.size()) break;
      t.final = bytes[j];
      out.push_back(t);
      i = j + 1;
      continue;
    }
    Token t;
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    EXPECT_NE(len, 0) << "not UTF-8 at byte " << i;
    if (len == 0 || i + static_cast<size_t>(len) > bytes.size()) break;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    t.cp = cp;
    out.push_back(t);
    i += static_cast<size_t>(len);
  }
  return out;
}

// A row of the model as text, trailing blanks dropped (ASCII cells only).
std::string ModelRow(const Screen& s, int row) {
  std::string text;
  for (int col = 1; col <= kColumns; ++col) text += static_cast<char>(s.At(col, row).ch);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<int> SgrParams(const Token& t) {
  std::vector<int> p;
  std::string cur;
  for (char c : t.params + ";") {
    if (c == ';') {
      p.push_back(cur.empty() ? 0 : std::stoi(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  return p;
}

// Every sequence is one the renderer means to send, and no character is a
// control code (C0, DEL or C1).
void ExpectOnlyOwnSequences(const std::string& bytes, bool allowBell = false) {
  for (const Token& t : Tokens(bytes)) {
    if (t.escape) {
      EXPECT_TRUE(t.final == 'H' || t.final == 'J' || t.final == 'm' || t.final == 'K' || t.final == 'X' ||
                  ((t.final == 'h' || t.final == 'l') && t.params == "?25"))
          << "unexpected sequence ESC [" << t.params << t.final;
    } else if (!(allowBell && t.cp == 7)) {
      EXPECT_FALSE(t.cp < 0x20 || (t.cp >= 0x7F && t.cp < 0xA0)) << "control code " << static_cast<int>(t.cp);
    }
  }
}

class RendererTest : public ::testing::Test {
 protected:
  Screen screen;
  Renderer renderer;
  VirtualTerminal term{80, 25};

  std::string Flush() {
    std::string bytes = renderer.Render(screen);
    term.Feed(bytes);
    return bytes;
  }
};

TEST_F(RendererTest, EveryCodeShowsItsGlyphControlCodesIncluded) {
  // Codes 0-255 over the first rows: every frame glyph, 0-31 and 127 among them.
  for (int code = 0; code < 256; ++code) screen.At(code % 80 + 1, code / 80 + 2) = Cell{static_cast<uint8_t>(code), Attr{}};
  std::string bytes = Flush();
  ExpectOnlyOwnSequences(bytes);
  for (int code = 0; code < 256; ++code) {
    char32_t want = Cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_EQ(term.CellChar(code % 80 + 1, code / 80 + 2), want) << "code " << code;
  }
  EXPECT_EQ(term.ScrolledLines(), 0);
}

TEST_F(RendererTest, AllSixteenForegroundsEightBackgroundsAndBlink) {
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      bool blink = (fg + bg) % 3 == 0;
      screen.At(bg * 10 + 1, fg + 1) = Cell{'A', Colours(fg, bg, blink)};
      screen.At(bg * 10 + 2, fg + 1) = Cell{'B', Colours(fg, kDefaultColour)};
      screen.At(bg * 10 + 3, fg + 1) = Cell{'C', Colours(kDefaultColour, bg)};
    }
  Flush();
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      CellLook a = term.Look(bg * 10 + 1, fg + 1);
      EXPECT_EQ(a.fg, fg);
      EXPECT_EQ(a.bg, bg);
      EXPECT_EQ(a.blink, (fg + bg) % 3 == 0);
      EXPECT_FALSE(a.bold);
      CellLook b = term.Look(bg * 10 + 2, fg + 1);
      EXPECT_EQ(b.fg, fg);
      EXPECT_TRUE(b.bgDefault);
      EXPECT_FALSE(b.blink);
      CellLook c = term.Look(bg * 10 + 3, fg + 1);
      EXPECT_TRUE(c.fgDefault);
      EXPECT_EQ(c.bg, bg);
      // Untouched cells keep the terminal's own colours.
      CellLook d = term.Look(bg * 10 + 5, fg + 1);
      EXPECT_TRUE(d.fgDefault && d.bgDefault);
    }
}

// The SGR sent for a cell of one colour on another, parameters after the reset.
std::vector<int> SgrFor(Attr attr) {
  Screen s;
  s.At(1, 1) = Cell{'x', attr};
  Renderer r;
  std::string bytes = r.Render(s);
  std::vector<int> params;
  for (const Token& t : Tokens(bytes))
    if (t.escape && t.final == 'm')
      for (int p : SgrParams(t))
        if (p != 0) params.push_back(p);
  return params;
}

TEST(RendererColours, ThePcsColourNumbersBecomeTheTerminalsColours) {
  // PC colours run blue-green-red, the terminal's red-green-blue: the red of
  // the running-task box must not show as blue, nor yellow text as cyan.
  struct Case {
    int fg, bg;
    std::vector<int> sgr;
  };
  const std::vector<Case> cases = {
      {15, 4, {97, 41}},  // white on red
      {11, 1, {96, 44}},  // light cyan on blue
      {14, 6, {93, 43}},  // yellow on brown
      {0, 3, {30, 46}},   // black on cyan
      {7, 5, {37, 45}},   // light grey on magenta
      {12, 2, {91, 42}},  // light red on green
      {9, 7, {94, 47}},   // light blue on light grey
      {4, 0, {31, 40}},   // red on black
      {6, 0, {33, 40}},   // brown on black
      {1, 0, {34, 40}},   // blue on black
      {3, 0, {36, 40}},   // cyan on black
      {8, 0, {90, 40}},   // dark grey on black
      {13, 0, {95, 40}},  // light magenta on black
      {10, 0, {92, 40}},  // light green on black
  };
  for (const Case& c : cases)
    EXPECT_EQ(SgrFor(Colours(c.fg, c.bg)), c.sgr) << "colour " << c.fg << " on " << c.bg;
}

TEST_F(RendererTest, AColourChangeAloneSendsTheTerminalsColour) {
  screen.At(1, 1) = Cell{'a', Colours(15, 1)};
  screen.At(2, 1) = Cell{'b', Colours(14, 4)};
  std::string bytes = Flush();
  EXPECT_NE(bytes.find("\x1b[93;41mb"), std::string::npos) << bytes;
}

// The wipe of a message, right to left: each step blanks the cell left of
// the cursor and leaves the cursor on it. A step is three bytes, and the
// terminal shows the wipe as the model has it at every step.
TEST_F(RendererTest, AWipeStepIsBackspaceBlankBackspace) {
  Put(screen, 1, 10, "Searching for default Configuration File ...", Colours(11, kDefaultColour));
  screen.cursorCol = 45;
  screen.cursorRow = 10;
  Flush();
  for (int col = 44; col >= 1; --col) {
    screen.At(col, 10) = Cell{' ', Colours(11, kDefaultColour)};
    screen.cursorCol = col;
    std::string bytes = Flush();
    // A blank already there (between the words) needs the move only.
    EXPECT_TRUE(bytes == "\b \b" || bytes == "\b") << "at " << col << ": " << bytes;
    EXPECT_EQ(term.CursorCol(), col);
    EXPECT_EQ(term.CursorRow(), 10);
    EXPECT_EQ(term.RowText(10), ModelRow(screen, 10));
  }
  EXPECT_EQ(term.RowText(10), "");
  EXPECT_EQ(term.ScrolledLines(), 0);
}

// Further to the left, or to another row, the cursor is placed by address:
// backspaces stay a short move on the same row.
TEST_F(RendererTest, LongerMovesLeftAreAddressed) {
  Put(screen, 1, 5, "0123456789");
  screen.cursorCol = 11;
  screen.cursorRow = 5;
  Flush();
  screen.At(3, 5) = Cell{'x', Attr{}};
  screen.cursorCol = 4;
  std::string bytes = Flush();
  EXPECT_EQ(bytes.find('\b'), std::string::npos) << bytes;
  EXPECT_EQ(term.RowText(5), "01x3456789");
  EXPECT_EQ(term.CursorCol(), 4);
  screen.At(2, 4) = Cell{'y', Attr{}};
  screen.cursorCol = 2;
  screen.cursorRow = 4;
  bytes = Flush();
  EXPECT_EQ(bytes.rfind("\x1b[4;2H", 0), 0u) << bytes;  // another row: addressed
  EXPECT_EQ(term.CellText(2, 4), "y");
  EXPECT_EQ(term.CursorCol(), 2);
  EXPECT_EQ(term.CursorRow(), 4);
}

TEST_F(RendererTest, CursorPlaceAndVisibility) {
  screen.cursorCol = 37;
  screen.cursorRow = 12;
  screen.cursorVisible = false;
  Put(screen, 1, 1, "text elsewhere");
  Flush();
  EXPECT_EQ(term.CursorCol(), 37);
  EXPECT_EQ(term.CursorRow(), 12);
  EXPECT_FALSE(term.CursorVisible());
  screen.cursorVisible = true;
  screen.cursorCol = 1;
  screen.cursorRow = 25;
  Flush();
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(term.CursorCol(), 1);
  EXPECT_EQ(term.CursorRow(), 25);
}

TEST_F(RendererTest, ASecondFlushSendsOnlyWhatChanged) {
  for (int row = 1; row <= 25; ++row) Put(screen, 1, row, std::string(80, static_cast<char>(176 + row % 3)), Colours(15, 1));
  std::string first = Flush();
  EXPECT_GT(first.size(), 80u * 25u);
  EXPECT_EQ(renderer.Render(screen), "") << "nothing changed, nothing sent";

  screen.At(40, 13) = Cell{'X', Colours(14, 4)};
  std::string second = Flush();
  EXPECT_LT(second.size(), 30u) << second;
  EXPECT_EQ(term.CellText(40, 13), "X");
  EXPECT_EQ(term.Look(40, 13).fg, 14);
  EXPECT_EQ(term.Look(40, 13).bg, 4);
  EXPECT_EQ(term.Look(41, 13).bg, 1);

  // Two changes close together on a row go as one run, with no second move.
  screen.At(10, 5) = Cell{'a', Colours(15, 1)};
  screen.At(13, 5) = Cell{'b', Colours(15, 1)};
  std::string third = Flush();
  int moves = 0;
  for (const Token& t : Tokens(third)) moves += t.escape && t.final == 'H';
  EXPECT_LE(moves, 2) << third;  // to the run, and back to the cursor
  EXPECT_EQ(term.CellText(10, 5), "a");
  EXPECT_EQ(term.CellText(13, 5), "b");
  EXPECT_EQ(term.CellText(11, 5), Cp437ToUtf8(std::string(1, static_cast<char>(176 + 5 % 3))));
}

TEST_F(RendererTest, MonochromeHasNoColoursBrightIsBoldBackgroundIsReverse) {
  screen.videoMode = 7;
  screen.At(1, 1) = Cell{'a', Colours(14, 1)};          // bright on blue: bold, reverse
  screen.At(2, 1) = Cell{'b', Colours(7, 0)};           // grey on black: plain
  screen.At(3, 1) = Cell{'c', Colours(12, 0, true)};    // bright, blinking
  screen.At(4, 1) = Cell{'d', Colours(3, kDefaultColour)};  // default background: not reverse
  screen.At(5, 1) = Cell{'e', Colours(0, 7)};           // black on grey: reverse
  std::string bytes = Flush();
  for (const Token& t : Tokens(bytes)) {
    if (!t.escape || t.final != 'm') continue;
    for (int p : SgrParams(t)) {
      EXPECT_FALSE((p >= 30 && p <= 38) || (p >= 40 && p <= 48) || (p >= 90 && p <= 97))
          << "a colour SGR on a monochrome screen: " << p;
    }
  }
  CellLook a = term.Look(1, 1), b = term.Look(2, 1), c = term.Look(3, 1), d = term.Look(4, 1), e = term.Look(5, 1);
  EXPECT_TRUE(a.bold && a.reverse && !a.blink);
  EXPECT_TRUE(a.fgDefault && a.bgDefault);
  EXPECT_TRUE(!b.bold && !b.reverse && !b.blink);
  EXPECT_TRUE(c.bold && !c.reverse && c.blink);
  EXPECT_TRUE(!d.bold && !d.reverse);
  EXPECT_TRUE(!e.bold && e.reverse);
}

TEST_F(RendererTest, ForcedMonochromeWhateverTheVideoMode) {
  renderer.SetMonochrome(true);
  screen.At(1, 1) = Cell{'a', Colours(9, 4)};
  Flush();
  CellLook a = term.Look(1, 1);
  EXPECT_TRUE(a.fgDefault && a.bgDefault && a.bold && a.reverse);
}

TEST_F(RendererTest, HostileTextShowsAsGlyphsAndNeverDrivesTheTerminal) {
  // A description holding ESC sequences, BEL and bytes 128-255, as model cells.
  std::string hostile = "\x1b[2J\x1b]0;owned\x07\x1b[?1049h\x9b" "31m\x90\x9d\xff\x7f\x0d\x0a\x08\x00end";
  Put(screen, 1, 3, hostile, Colours(15, 1));
  std::string high;
  for (int c = 128; c < 256; ++c) high += static_cast<char>(c);
  Put(screen, 1, 4, high.substr(0, 80));
  Put(screen, 1, 5, high.substr(80));
  std::string bytes = Flush();
  ExpectOnlyOwnSequences(bytes);
  for (size_t i = 0; i < hostile.size(); ++i)
    EXPECT_EQ(term.CellChar(static_cast<int>(i) + 1, 3), Cp437ToUnicode(static_cast<uint8_t>(hostile[i]))) << "cell " << i;
  for (int c = 128; c < 256; ++c) {
    int i = c - 128;
    EXPECT_EQ(term.CellChar(i % 80 + 1, i / 80 + 4), Cp437ToUnicode(static_cast<uint8_t>(c)));
  }
  EXPECT_EQ(term.CellChar(1, 3), U'\u2190');  // ESC's glyph
  EXPECT_EQ(term.ScrolledLines(), 0);
  EXPECT_EQ(term.Bells(), 0);
  EXPECT_TRUE(term.RowText(1).empty()) << "nothing was cleared or written above";
}

TEST_F(RendererTest, TheLastCellOfTheBottomRowScrollsNothing) {
  Put(screen, 1, 1, "top row stays");
  screen.At(80, 25) = Cell{'Z', Colours(15, 4)};
  screen.At(79, 25) = Cell{'Y', Colours(15, 4)};
  screen.cursorCol = 5;
  screen.cursorRow = 2;
  Flush();
  EXPECT_EQ(term.ScrolledLines(), 0);
  EXPECT_EQ(term.RowText(1), "top row stays");
  EXPECT_EQ(term.CellText(80, 25), "Z");
  EXPECT_EQ(term.CursorCol(), 5);
  EXPECT_EQ(term.CursorRow(), 2);
  // A change just after it lands in its own place.
  screen.At(1, 25) = Cell{'A', Attr{}};
  screen.At(80, 24) = Cell{'B', Attr{}};
  Flush();
  EXPECT_EQ(term.ScrolledLines(), 0);
  EXPECT_EQ(term.CellText(1, 25), "A");
  EXPECT_EQ(term.CellText(80, 24), "B");
  EXPECT_EQ(term.CellText(1, 1), "t");
}

TEST(RendererSmallTerminal, ClipsAndNeverWrapsIntoTheRowsBelow) {
  Screen screen;
  Renderer renderer;
  renderer.SetTerminalSize(60, 20);
  VirtualTerminal term(60, 20);
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    for (int col = 1; col <= 80; ++col) line += static_cast<char>('A' + (col + row) % 26);
    Put(screen, 1, row, line);
  }
  screen.cursorCol = 70;
  screen.cursorRow = 23;
  term.Feed(renderer.Render(screen));
  EXPECT_EQ(term.ScrolledLines(), 0);
  for (int row = 1; row <= 20; ++row)
    for (int col = 1; col <= 60; ++col)
      ASSERT_EQ(term.CellChar(col, row), static_cast<char32_t>('A' + (col + row) % 26)) << col << "," << row;
  // The cursor stays inside the terminal.
  EXPECT_LE(term.CursorCol(), 60);
  EXPECT_LE(term.CursorRow(), 20);
}

TEST_F(RendererTest, PendingBellsRingOnce) {
  screen.pendingBells = 2;
  std::string bytes = Flush();
  EXPECT_EQ(term.Bells(), 2);
  EXPECT_EQ(screen.pendingBells, 0);
  Flush();
  EXPECT_EQ(term.Bells(), 2);
  ExpectOnlyOwnSequences(bytes, /*allowBell=*/true);
}

TEST_F(RendererTest, AfterATaskTextGoesWhereTheTaskLeftTheCursor) {
  Put(screen, 1, 1, "own screen", Colours(15, 1));
  Flush();
  // The task writes, leaving red in force and the cursor on row 4.
  term.Feed("\x1b[3;1Htask output\x1b[31m\r\n");
  renderer.Forget();
  screen.foreign = true;
  screen.foreignOut.push_back({Colours(10, kDefaultColour), "after\r\n"});
  screen.foreignOut.push_back({Colours(14, kDefaultColour, true), "\x1b" "x"});
  std::string bytes = Flush();
  for (const Token& t : Tokens(bytes)) EXPECT_FALSE(t.escape && t.final == 'H') << "no cursor placing after a task";
  EXPECT_EQ(term.RowText(3), "task output");
  EXPECT_EQ(term.RowText(4), "after");
  EXPECT_EQ(term.Look(1, 4).fg, 10) << "the task's red is not assumed";
  EXPECT_EQ(term.CellChar(1, 5), U'\u2190');
  EXPECT_EQ(term.Look(1, 5).fg, 14);
  EXPECT_TRUE(term.Look(1, 5).blink);
  EXPECT_TRUE(screen.foreignOut.empty()) << "written once";
  EXPECT_EQ(renderer.Render(screen), "");

  // The next clear: the screen is the program's again, drawn whole.
  screen.foreign = false;
  screen.cells.assign(kColumns * 25, Cell{});
  Put(screen, 1, 2, "fresh");
  bytes = Flush();
  EXPECT_NE(bytes.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_EQ(term.RowText(3), "");
  EXPECT_EQ(term.RowText(2), "fresh");
  EXPECT_TRUE(term.Look(1, 2).fgDefault);
}

// A clear after a task: what the task wrote goes up into the terminal's
// scroll-back, rows 1 to the cursor's, before the program's screen is drawn.
struct KeptOutputCase {
  const char* name;
  int termRows;   // the terminal's rows (the model keeps 25)
  int taskLines;  // lines the task writes from row 1, each ended
  bool prompt;    // console text follows on the task's screen
};

class TaskOutputKept : public ::testing::TestWithParam<KeptOutputCase> {};

TEST_P(TaskOutputKept, RowsUpToTheCursorGoUpWholeThenTheScreenIsTheProgramsAgain) {
  const KeptOutputCase& c = GetParam();
  Screen screen;
  Renderer renderer;
  renderer.SetTerminalSize(80, c.termRows);
  VirtualTerminal term{80, c.termRows};
  Put(screen, 1, 1, "own screen", Colours(15, 1));
  term.Feed(renderer.Render(screen));
  size_t ownScrolled = term.ScrollBack().size();
  EXPECT_EQ(ownScrolled, 0u);
  // The task clears the screen its own way, writes, and leaves red in force.
  renderer.Forget();
  term.Feed("\x1b[H\x1b[2J\x1b[41m");
  std::vector<std::string> want;
  for (int i = 1; i <= c.taskLines; ++i) {
    term.Feed("task line " + std::to_string(i) + "\r\n");
    want.push_back("task line " + std::to_string(i));
  }
  screen.foreign = true;
  if (c.prompt) {
    screen.foreignOut.push_back({Attr{}, "\r\nPress any key"});
    term.Feed(renderer.Render(screen));
    want.push_back("");
    want.push_back("Press any key");
  } else {
    want.push_back("");  // the cursor's row, where the task left it
  }
  // The clear, as ClearScreen leaves the model.
  screen.foreign = false;
  screen.taskOutputCleared = true;
  screen.cells.assign(kColumns * 25, Cell{});
  Put(screen, 3, 2, "fresh");
  std::string bytes = renderer.Render(screen);
  term.Feed(bytes);

  EXPECT_EQ(term.ScrollBack(), want) << "in order, once, and no blank row below the cursor";
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), c.termRows) << "the terminal's rows, not the model's";
  EXPECT_EQ(bytes.find("\x1b[3J"), std::string::npos) << "the scroll-back is never erased";
  EXPECT_FALSE(screen.taskOutputCleared);
  EXPECT_EQ(term.RowText(2), "  fresh");
  for (int row = 1; row <= c.termRows; ++row) {
    if (row != 2) {
      EXPECT_EQ(term.RowText(row), "") << "row " << row;
    }
    EXPECT_TRUE(term.Look(40, row).bgDefault) << "row " << row << " scrolled in on the task's red";
  }
  // The program's own screens are erased as before: nothing more goes up.
  renderer.Forget();
  Put(screen, 3, 3, "own again");
  term.Feed(renderer.Render(screen));
  EXPECT_EQ(term.ScrollBack().size(), want.size());
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TaskOutputKept,
    ::testing::Values(KeptOutputCase{"ThreeLines", 25, 3, false}, KeptOutputCase{"APromptAfter", 25, 2, true},
                      KeptOutputCase{"NoOutput", 25, 0, false}, KeptOutputCase{"SmallerTerminal", 20, 4, false},
                      KeptOutputCase{"TallerTerminal", 40, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A task whose lines scrolled the terminal itself: those went up already,
// the rest follow, each line once.
TEST(TaskOutputKeptScrolled, EveryLineOnceInOrder) {
  Screen screen;
  Renderer renderer;
  VirtualTerminal term{80, 25};
  term.Feed(renderer.Render(screen));
  renderer.Forget();
  std::vector<std::string> want;
  for (int i = 1; i <= 30; ++i) {
    term.Feed("line " + std::to_string(i) + "\r\n");
    want.push_back("line " + std::to_string(i));
  }
  want.push_back("");
  screen.taskOutputCleared = true;
  term.Feed(renderer.Render(screen));
  EXPECT_EQ(term.ScrollBack(), want);
}

TEST_F(RendererTest, ForgetRepaintsTheWholeScreen) {
  Put(screen, 1, 1, "keep me", Colours(11, 1));
  Flush();
  term.Feed("\x1b[H\x1b[2Jgarbage from elsewhere");
  renderer.Forget();
  Flush();
  EXPECT_EQ(term.RowText(1), "keep me");
  EXPECT_EQ(term.Look(1, 1).fg, 11);
}

// Where the end leaves the cursor: column 1 of a row that, like every row
// below it, holds nothing, with what was drawn still above it.
struct EndCase {
  const char* name;
  int termRows;
  int firstRow, lastRow;  // rows filled (0: none)
  Attr fill;
  int cursorCol, cursorRow;
  int wantRow;       // the cursor's row at the end
  int wantScrolled;  // lines scrolled by the move
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RendererEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RendererEnd, PutsTheCursorOnAFreshRowBelowEverythingDrawn) {
  const EndCase& c = GetParam();
  Screen screen;
  Renderer renderer;
  renderer.SetTerminalSize(80, c.termRows);
  VirtualTerminal term(80, c.termRows);
  for (int row = c.firstRow; row >= 1 && row <= c.lastRow; ++row) {
    std::string line = "row " + std::to_string(row);
    Put(screen, 1, row, line + std::string(static_cast<size_t>(kColumns) - line.size(), ' '), c.fill);
  }
  screen.cursorCol = c.cursorCol;
  screen.cursorRow = c.cursorRow;
  term.Feed(renderer.Render(screen));
  int scrolledBefore = term.ScrolledLines();
  // As at the give-back: default colours first, so a scrolled-in row is blank.
  term.Feed(esc::kGiveBack);
  term.Feed(renderer.EndMove());
  EXPECT_EQ(term.ScrolledLines() - scrolledBefore, c.wantScrolled);
  EXPECT_EQ(term.CursorCol(), 1);
  EXPECT_EQ(term.CursorRow(), c.wantRow);
  for (int row = term.CursorRow(); row <= c.termRows; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_TRUE(term.CellChar(col, row) == U' ' && term.Look(col, row).bgDefault) << col << "," << row;
  int lastShown = std::min(c.lastRow, c.termRows);
  if (c.firstRow >= 1) {
    EXPECT_EQ(term.RowText(lastShown - c.wantScrolled), "row " + std::to_string(lastShown));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RendererEnd,
    ::testing::Values(EndCase{"CursorAlreadyBelow", 25, 10, 15, Attr{}, 1, 19, 19, 0},
                      EndCase{"CursorRightOfABlankRow", 25, 1, 3, Attr{}, 40, 10, 10, 0},
                      EndCase{"CursorInsideTheText", 25, 1, 10, Attr{}, 30, 5, 11, 0},
                      EndCase{"ColouredBlanksCount", 25, 1, 25, Colours(15, 1), 1, 1, 25, 1},
                      EndCase{"TextOnTheBottomRow", 25, 24, 25, Attr{}, 3, 24, 25, 1},
                      EndCase{"SmallerTerminal", 12, 10, 15, Attr{}, 1, 19, 12, 1},
                      EndCase{"NothingDrawn", 25, 0, 0, Attr{}, 1, 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What was drawn and is gone again does not hold the fresh row down: rows
// cleared in the console's colours, a shadow removed with its window. What
// stays shown does: a glyph, or blanks on a background of their own.
struct GoneCase {
  const char* name;
  Cell after;   // what rows 11 to 25 hold at the end
  int wantRow;  // the cursor's row after the end's move
};
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }
class RendererEndAfterWiping : public ::testing::TestWithParam<GoneCase> {};

TEST_P(RendererEndAfterWiping, TheFreshRowFollowsWhatIsShownNow) {
  const GoneCase& c = GetParam();
  Screen screen;
  Renderer renderer;
  VirtualTerminal term{80, 25};
  for (int row = 1; row <= 25; ++row) Put(screen, 1, row, "row " + std::to_string(row));
  for (int col = 18; col <= 58; ++col) screen.At(col, 25) = Cell{219, Colours(8, 0)};  // a shadow
  screen.cursorCol = 40;
  screen.cursorRow = 5;
  term.Feed(renderer.Render(screen));
  for (int row = 11; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) screen.At(col, row) = c.after;
  term.Feed(renderer.Render(screen));
  term.Feed(esc::kGiveBack);
  term.Feed(renderer.EndMove());
  EXPECT_EQ(term.ScrolledLines(), c.wantRow == 25 ? 1 : 0);
  EXPECT_EQ(term.CursorCol(), 1);
  EXPECT_EQ(term.CursorRow(), c.wantRow);
  EXPECT_EQ(term.RowText(c.wantRow == 25 ? 9 : 10), "row 10");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RendererEndAfterWiping,
    ::testing::Values(GoneCase{"ClearedInTheDefaultColours", Cell{}, 11},
                      GoneCase{"ClearedInYellowOnTheDefault", Cell{' ', Colours(14, kDefaultColour)}, 11},
                      GoneCase{"NulCells", Cell{0, Attr{}}, 11},
                      GoneCase{"BlanksOnBlue", Cell{' ', Colours(15, 1)}, 25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RendererEndAfterATask, ALineBreakUnlessTheOwnTextEndedWithOne) {
  Screen screen;
  Renderer renderer;
  VirtualTerminal term{80, 25};
  EXPECT_EQ(renderer.EndMove(), "") << "nothing written, nothing to move";
  term.Feed(renderer.Render(screen));
  renderer.Forget();
  term.Feed("task output, no line end");
  term.Feed(renderer.EndMove());
  EXPECT_EQ(term.CursorCol(), 1);
  EXPECT_EQ(term.CursorRow(), 2);
  screen.foreign = true;
  screen.foreignOut.push_back({Attr{}, "prompt\r\n"});
  term.Feed(renderer.Render(screen));
  EXPECT_EQ(renderer.EndMove(), "") << "already at the start of a row below";
  screen.foreignOut.push_back({Attr{}, "Press any key"});
  term.Feed(renderer.Render(screen));
  term.Feed(renderer.EndMove());
  EXPECT_EQ(term.RowText(3), "Press any key");
  EXPECT_EQ(term.CursorCol(), 1);
  EXPECT_EQ(term.CursorRow(), 4);
}

TEST_F(RendererTest, TheFirstRepaintAfterATaskTurnsOriginModeOff) {
  Put(screen, 1, 1, "before");
  Flush();
  renderer.Forget();
  // The task left origin mode on; the hand-over put the scroll region back.
  term.Feed("\x1b[5;10r\x1b[?6h\x1b[r");
  Put(screen, 1, 2, "after");
  Flush();
  EXPECT_EQ(term.RowText(1), "before");
  EXPECT_EQ(term.RowText(2), "after");
  // Whatever sets a region next places the cursor on the whole screen.
  term.Feed("\x1b[5;10r\x1b[1;1HX");
  EXPECT_EQ(term.CellText(1, 1), "X");
  EXPECT_EQ(term.CellText(1, 5), " ");
  // Only the first repaint after a task sends it.
  renderer.Forget();
  EXPECT_EQ(renderer.Render(screen).find("\x1b[?6l"), 0u);
  renderer.SetTerminalSize(80, 24);
  EXPECT_EQ(renderer.Render(screen).find("\x1b[?6l"), std::string::npos) << "a resize is no task";
}

TEST(PlainText, ScreenAsTrimmedRowsThenOneEmptyLine) {
  Screen screen;
  Put(screen, 3, 1, "title  ");
  Put(screen, 1, 3, "\xc9\xcd\xbb row three");
  screen.At(80, 5) = Cell{'z', Colours(15, 1)};
  PlainTextWriter writer;
  std::string text = writer.Checkpoint(screen);
  std::string want = "  title\n\n" + Cp437ToUtf8("\xc9\xcd\xbb") + " row three\n\n" + std::string(79, ' ') + "z\n\n";
  EXPECT_EQ(text, want);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  // The same screen again is not written twice; after a task it is.
  EXPECT_EQ(writer.Checkpoint(screen), "");
  writer.TaskRan();
  EXPECT_EQ(writer.Checkpoint(screen), want);
  // An empty screen gives nothing.
  Screen empty;
  EXPECT_EQ(writer.Checkpoint(empty), "");
}

// Only codes 0 and 32 are blanks: a row ends at its last other cell,
// whatever column that is and whatever colours the blanks after it have.
TEST(PlainText, ARowEndsAtItsLastCellThatIsNotBlank) {
  const uint8_t codes[] = {'x', '@', '`', 0xA0, 0xDF, 0xE0, 0xFF, 0x01};
  for (uint8_t code : codes) {
    for (int col = 1; col <= 80; ++col) {
      Screen screen;
      for (int c = col + 1; c <= 80; ++c) screen.At(c, 2) = Cell{static_cast<uint8_t>(c % 2 ? 0 : ' '), Colours(c % 16, c % 8)};
      screen.At(col, 2) = Cell{code, Colours(7, 0)};
      PlainTextWriter writer;
      std::string want = "\n" + std::string(static_cast<size_t>(col - 1), ' ') +
                         Cp437ToUtf8(std::string(1, static_cast<char>(code))) + "\n\n";
      ASSERT_EQ(writer.Checkpoint(screen), want) << "code " << int(code) << " at column " << col;
    }
  }
}

// The blanks are the codes whose glyph is a space, and only those: every
// code alone on a row.
TEST(PlainText, OnlyTheCodesThatShowAsASpaceAreBlanks) {
  for (int code = 0; code < 256; ++code) {
    Screen screen;
    screen.At(5, 1) = Cell{static_cast<uint8_t>(code), Colours(7, 0)};
    std::string glyph = Cp437ToUtf8(std::string(1, static_cast<char>(code)));
    PlainTextWriter writer;
    EXPECT_EQ(writer.Checkpoint(screen), glyph == " " ? "" : "    " + glyph + "\n\n") << "code " << code;
  }
}

TEST(PlainText, AColourChangeAloneWritesNothingNew) {
  Screen screen;
  Put(screen, 1, 1, "same text");
  PlainTextWriter writer;
  EXPECT_NE(writer.Checkpoint(screen), "");
  screen.At(3, 1).attr = Colours(14, 4);
  EXPECT_EQ(writer.Checkpoint(screen), "");
  Put(screen, 1, 1, "new");
  EXPECT_EQ(writer.Checkpoint(screen), "newe text\n\n");
}

TEST(PlainText, ConsoleTextAfterATaskFollowsItAsText) {
  Screen screen;
  Put(screen, 1, 1, "stale model row");
  screen.foreign = true;
  screen.foreignOut.push_back({Colours(10, 0), "\r\n   TARNWICK:  Press <"});
  screen.foreignOut.push_back({Colours(12, 0, true), "any key\x07\x08\x1b"});
  screen.pendingBells = 1;
  PlainTextWriter writer;
  std::string text = writer.Checkpoint(screen);
  EXPECT_EQ(text, "\n   TARNWICK:  Press <any key" + Cp437ToUtf8("\x1b"));
  EXPECT_EQ(screen.pendingBells, 0);
  EXPECT_EQ(writer.Checkpoint(screen), "") << "written once";
}

}  // namespace

// Runs of blanks over text already shown: on the default background they
// may go as an erase (to the row's end, or of a count where the terminal
// has one), coloured ones are written out, since some terminals erase in the
// default colour whatever the current one; no character is ever repeated by
// a count. The terminal then shows exactly the model, wherever the run ends.
struct BlankRunCase {
  const char* name;
  int from, to, termCols;
  Attr blank;
  bool erasesChars;
  const char* wantErase;  // the erase sent, "" for none
};
void PrintTo(const BlankRunCase& c, std::ostream* os) { *os << c.name; }
class RendererBlankRun : public ::testing::TestWithParam<BlankRunCase> {};

TEST_P(RendererBlankRun, ShowsTheModelWithoutRepeats) {
  const BlankRunCase& c = GetParam();
  Screen screen;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) screen.At(col, row) = Cell{205, Colours(15, 1)};  // ═ on blue
  Renderer renderer;
  renderer.SetTerminalSize(c.termCols, 25);
  renderer.SetErasesChars(c.erasesChars);
  VirtualTerminal term(c.termCols, 25);
  std::string first = renderer.Render(screen);
  term.Feed(first);
  for (int col = c.from; col <= c.to; ++col) screen.At(col, 3) = Cell{' ', c.blank};
  screen.At(1, 25) = Cell{'Y', Attr{}};
  std::string second = renderer.Render(screen);
  term.Feed(second);
  for (const std::string& bytes : {first, second})
    for (const Token& t : Tokens(bytes)) ASSERT_FALSE(t.escape && t.final == 'b') << "a repeat: ESC [" << t.params << "b";
  std::string erases;
  for (const Token& t : Tokens(second))
    if (t.escape && (t.final == 'K' || t.final == 'X')) erases += "[" + t.params + t.final;
  EXPECT_EQ(erases, c.wantErase);
  EXPECT_EQ(term.ScrolledLines(), 0);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= std::min(80, c.termCols); ++col) {
      const Cell& cell = screen.At(col, row);
      ASSERT_EQ(term.CellChar(col, row), Cp437ToUnicode(cell.ch)) << col << "," << row;
      CellLook look = term.Look(col, row);
      ASSERT_EQ(look.bgDefault, cell.attr.bg == kDefaultColour) << col << "," << row;
      if (!look.bgDefault) {
        ASSERT_EQ(look.bg, cell.attr.bg) << col << "," << row;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RendererBlankRun,
    ::testing::Values(BlankRunCase{"ToTheRowsEnd", 30, 80, 80, Attr{}, true, "[K"},
                      BlankRunCase{"ToTheRowsEndYellowOnDefault", 30, 80, 80, Colours(14, kDefaultColour), true, "[K"},
                      BlankRunCase{"ToANarrowTerminalsEdge", 30, 80, 60, Attr{}, true, "[K"},
                      BlankRunCase{"InsideTheRow", 10, 40, 80, Attr{}, true, "[31X"},
                      BlankRunCase{"InsideTheRowWithoutEch", 10, 40, 80, Attr{}, false, ""},
                      BlankRunCase{"ShortInsideTheRow", 10, 15, 80, Attr{}, true, ""},
                      BlankRunCase{"ColouredToTheRowsEnd", 30, 80, 80, Colours(15, 4), true, ""},
                      BlankRunCase{"ColouredInsideTheRow", 10, 40, 80, Colours(7, 0), true, ""},
                      BlankRunCase{"WholeRow", 1, 80, 80, Attr{}, true, "[K"}),
    [](const auto& info) { return std::string(info.param.name); });
