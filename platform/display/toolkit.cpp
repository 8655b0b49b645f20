/*
 * Draws boxes, pop-up windows, lines and text into the screen model at given places, without
 * moving the console cursor. Opening a window first saves the cells it will cover and the cursor
 * state on a stack; CloseWindow pops the newest entry and puts them back, so windows close in the
 * reverse order of opening. Parts that fall off the screen are clipped. Drawing shows on the
 * terminal after a flush, which ExplodingFilledBox and WaitForKey do themselves.
 */
#include "platform/display/toolkit.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/display/console.h"
#include "platform/platform.h"
#include "platform/display/screen.h"

namespace {

constexpr int kMaxWindows = 10;

struct SavedWindow {
  int left, top, right, bottom;  // the area saved, shadow included
  // Row by row from the top left, the order in which CloseWindow reads them back.
  std::vector<Cell> cells;
  int cursorCol, cursorRow;
  bool cursorVisible;
};

std::vector<SavedWindow> g_windows;
bool g_explodingWindows = true;

struct FrameChars {
  unsigned char tl, top, tr, side, bl, br;
};

FrameChars FrameFor(int style) {
  switch (style) {
    case 0: return {' ', ' ', ' ', ' ', ' ', ' '};
    case 1: return {218, 196, 191, 179, 192, 217};
    case 2: return {201, 205, 187, 186, 200, 188};
    case 3: return {214, 196, 183, 186, 211, 189};
    case 4: return {213, 205, 184, 179, 212, 190};
    // Any other style is itself the character for the whole frame: 42 draws it in asterisks.
    default: {
      auto c = static_cast<unsigned char>(style);
      return {c, c, c, c, c, c};
    }
  }
}

// A text colour of 16 + n is colour n blinking, as on the console.
Attr MakeAttr(int fg, int bg) {
  Attr a;
  // Without this, -1 % 16 would stay -1 and turn into 255, which is kDefaultColour.
  if (fg < 0) fg = 0;
  if (bg < 0) bg = 0;
  a.fg = static_cast<uint8_t>(fg % 16);
  a.bg = static_cast<uint8_t>(bg % 8);
  a.blink = fg >= 16;
  return a;
}

void Put(int col, int row, unsigned char ch, Attr attr) {
  Screen& s = TheScreen();
  // At() checks no range, so clipping has to happen here.
  if (!s.OnScreen(col, row)) return;
  s.At(col, row) = Cell{ch, attr};
}

void SaveArea(int left, int top, int right, int bottom) {
  Screen& s = TheScreen();
  // Cells off the screen are saved as blanks, which keeps the count equal to the area's size.
  SavedWindow w{left, top, right, bottom, {}, s.cursorCol, s.cursorRow, s.cursorVisible};
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col)
      w.cells.push_back(s.OnScreen(col, row) ? s.At(col, row) : Cell{});
  g_windows.push_back(std::move(w));
}

void OpenAny(const Rect& area, const BoxLook& look, bool exploding) {
  const auto [left, top, right, bottom] = area;
  const int style = look.frame;
  bool shadow = style >= kShadowed && style <= kShadowed + 4 && left > 1;
  // Converted even when left is 1 and no shadow fits; otherwise FrameFor would take the style for
  // a character.
  int frame = (style >= kShadowed && style <= kShadowed + 4) ? style - kShadowed : style;
  // With the stack full the window is still drawn but not saved. A caller must compare
  // OpenWindowCount before and after, or its CloseWindow would close an older window.
  if (static_cast<int>(g_windows.size()) < kMaxWindows) {
    if (shadow)
      SaveArea(left - 1, top, right, bottom + 1);
    else
      SaveArea(left, top, right, bottom);
  }
  const BoxLook box{look.fg, look.bg, frame};
  if (exploding)
    ExplodingFilledBox(area, box);
  else
    FilledBox(area, box);
  if (shadow) {
    Attr dark = MakeAttr(8, 0);
    // For columns 10 to 20 and rows 5 to 8, the shadow is column 9 in rows 6 to 9, then row 9 in
    // columns 10 to 18.
    for (int row = top + 1; row <= bottom + 1; ++row) Put(left - 1, row, 219, dark);
    for (int i = 0; i < right - left - 1; ++i) Put(left + i, bottom + 1, 219, dark);
  }
}

}  // namespace

// A row at a time: its ends and its inside, the part on the screen written
// straight into the row's cells.
void FilledBox(const Rect& area, const BoxLook& look) {
  const auto [left, top, right, bottom] = area;
  FrameChars f = FrameFor(look.frame);
  Attr a = MakeAttr(look.fg, look.bg);
  Screen& s = TheScreen();
  const int from = std::max(left, 1), to = std::min(right, kColumns);
  for (int row = std::max(top, 1); row <= bottom && row <= s.rows && from <= to; ++row) {
    unsigned char first = row == top ? f.tl : row == bottom ? f.bl : f.side;
    unsigned char last = row == top ? f.tr : row == bottom ? f.br : f.side;
    const Cell inside{row == top || row == bottom ? f.top : static_cast<unsigned char>(' '), a};
    Cell* cells = &s.At(from, row);
    for (int col = from; col <= to; ++col) cells[col - from] = inside;
    // An end is drawn only if its own column is on the screen; a box starting at column -2 shows
    // no left side. In a box one column wide the left end wins.
    if (left >= 1) cells[left - from] = Cell{first, a};
    if (right <= kColumns && right != left) cells[right - from] = Cell{last, a};
  }
}

void ExplodingFilledBox(const Rect& area, const BoxLook& look) {
  const auto [left, top, right, bottom] = area;
  // Grow from the centre in a few frames; each frame reaches the terminal on
  // its own so the growth is seen, and the last is the box itself.
  constexpr int kFrames = 6;
  int cc = (left + right) / 2, cr = (top + bottom) / 2;
  for (int i = 1; i < kFrames; ++i) {
    int l = cc - (cc - left) * i / kFrames, r = cc + (right - cc) * i / kFrames;
    int t = cr - (cr - top) * i / kFrames, b = cr + (bottom - cr) * i / kFrames;
    // Whole-number division can leave an early frame without height: with rows 5 to 15, frame 1
    // has 5 * 1 / 6 = 0 rows either side of row 10 and is skipped, while frame 2 spans rows 9 to
    // 11.
    if (r - l < 1 || b - t < 1) continue;
    FilledBox({l, t, r, b}, look);
    Flush();
    ThePlatform().FramePause();
  }
  FilledBox(area, look);
  Flush();
}

void OpenWindow(const Rect& area, const BoxLook& look) { OpenAny(area, look, false); }

void OpenExplodingWindow(const Rect& area, const BoxLook& look) { OpenAny(area, look, true); }

void CloseWindow() {
  if (g_windows.empty()) return;
  SavedWindow w = std::move(g_windows.back());
  g_windows.pop_back();
  Screen& s = TheScreen();
  // Counts cells off the screen too, in step with SaveArea.
  size_t i = 0;
  for (int row = w.top; row <= w.bottom; ++row)
    for (int col = w.left; col <= w.right; ++col, ++i)
      if (s.OnScreen(col, row)) s.At(col, row) = w.cells[i];
  s.cursorCol = w.cursorCol;
  s.cursorRow = w.cursorRow;
  s.cursorVisible = w.cursorVisible;
}

int OpenWindowCount() { return static_cast<int>(g_windows.size()); }

void SetExplodingWindows(bool on) { g_explodingWindows = on; }

bool ExplodingWindows() { return g_explodingWindows; }

void ResetToolkit() {
  // Forgets the open windows without putting their cells back.
  g_windows.clear();
  g_explodingWindows = true;
}

void HorizontalLine(int fromCol, int toCol, int row, int fg, int bg, unsigned char ch) {
  Attr a = MakeAttr(fg, bg);
  int n = std::abs(toCol - fromCol) + 1;
  for (int i = 0; i < n; ++i) Put(fromCol + i, row, ch, a);
}

void WriteAt(int col, int row, int fg, int bg, std::string_view cp437) {
  Attr a = MakeAttr(fg, bg);
  std::string_view text = cp437.substr(0, std::min<size_t>(cp437.size(), kColumns));
  // Characters left of column 1 are dropped by Put and the others keep their places: from column
  // -2, the fourth character lands in column 1.
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c > kColumns) break;
    Put(c, row, static_cast<unsigned char>(text[i]), a);
  }
}

void WriteCentred(int row, int fg, int bg, std::string_view cp437) {
  int len = static_cast<int>(std::min<size_t>(cp437.size(), kColumns));
  // Ten characters start at column 35; eighty would give column 0, hence the lower bound of 1.
  WriteAt(std::max(1, 40 - len / 2), row, fg, bg, cp437);
}

void WriteBetween(int left, int right, int row, int fg, int bg, std::string_view cp437) {
  int len = static_cast<int>(cp437.size());
  int width = right - left + 1;
  // Five characters between columns 10 and 29 start at 10 + 15 / 2 = 17, the odd blank falling on
  // the right. Text too long for the space starts at left and may run past right.
  int col = len < width ? left + (width - len) / 2 : left;
  WriteAt(std::max(1, col), row, fg, bg, cp437);
}

void HideCursor() { TheScreen().cursorVisible = false; }
void ShowCursor() { TheScreen().cursorVisible = true; }

void WaitForKey(int ms) {
  ThePlatform().ScreenCheckpoint(TheScreen());
  Flush();
  // Waits in slices of 100 ms, so 250 allows up to three. A mouse report is read and dropped but
  // uses up its slice; the key that ends the wait is consumed as well.
  for (int waited = 0; waited < ms; waited += 100) {
    // Any key ends the wait; a mouse report is no key.
    if (ThePlatform().KeyWithin(100) && !IsMouseEvent(ThePlatform().ReadKey().key)) return;
  }
}
