/*
 * Puts console text into the screen model at the cursor, in the console attribute; Flush hands the
 * model to the platform. WriteText sends stretches of plain text through WritePlainRun, which
 * fills cells of one row at once, and leaves the rest to WriteChar: control codes, the last
 * column, and screens with extra work per character. While foreign is set, the characters are also
 * queued in foreignOut, which ClearScreen and MarkScreenForeign empty.
 */
#include "platform/display/console.h"

#include "platform/platform.h"
#include "platform/display/light_background.h"
#include "platform/display/screen.h"

namespace {

void AddForeign(Screen& s, std::string_view text) {
  if (!s.foreign) return;
  Attr attr = OnLightBackground(s, s.console);
  if (s.foreignOut.empty() || !(s.foreignOut.back().attr == attr)) {
    s.foreignOut.push_back({attr, std::string()});
  }
  s.foreignOut.back().text.append(text);
}

void ScrollUp(Screen& s) {
  // Taking out one row and adding one keeps cells and consoleText at rows * kColumns entries,
  // which At and Index count on.
  s.cells.erase(s.cells.begin(), s.cells.begin() + kColumns);
  Cell blank;
  blank.attr = s.console;
  s.cells.insert(s.cells.end(), kColumns, blank);
  s.consoleText.erase(s.consoleText.begin(), s.consoleText.begin() + kColumns);
  s.consoleText.insert(s.consoleText.end(), kColumns, false);
  MarkAllDirty(s);
}

void NewLine(Screen& s) {
  s.cursorCol = 1;
  if (s.cursorRow >= s.rows) {
    ScrollUp(s);
    s.cursorRow = s.rows;
  } else {
    s.cursorRow++;
  }
}

}  // namespace

void SetTextColour(int c) {
  Screen& s = TheScreen();
  if (c < 0) c = 0;
  s.console.fg = static_cast<uint8_t>(c % 16);
  // So 20 gives colour 4 blinking, and 35 gives colour 3 blinking.
  s.console.blink = c >= 16;
}

void SetBackground(int c) {
  Screen& s = TheScreen();
  if (c < 0) c = 0;
  s.console.bg = static_cast<uint8_t>(c % 8);
}

void RestoreAttribute() {
  Screen& s = TheScreen();
  s.console = s.startup;
}

void MoveCursor(int col, int row) {
  Screen& s = TheScreen();
  // WriteChar indexes the cells from the cursor without a check, so a place off the screen must
  // not be stored.
  if (!s.OnScreen(col, row)) return;
  s.cursorCol = col;
  s.cursorRow = row;
}

void ClearScreen() {
  Screen& s = TheScreen();
  ThePlatform().ScreenCheckpoint(s);
  Cell blank;
  blank.attr = s.console;
  FillCells(s, blank);
  s.cursorCol = 1;
  s.cursorRow = 1;
  // Has to read foreign before the next line resets it.
  if (s.foreign) s.taskOutputCleared = true;
  s.foreign = false;
  s.foreignOut.clear();
}

void WriteChar(unsigned char c) {
  Screen& s = TheScreen();
  switch (c) {
    case 7:
      s.pendingBells++;
      AddForeign(s, "\a");
      return;
    case 8:
      if (s.cursorCol > 1) s.cursorCol--;
      AddForeign(s, "\b");
      return;
    case 10:
      if (s.cursorRow >= s.rows) {
        ScrollUp(s);
      } else {
        s.cursorRow++;
      }
      AddForeign(s, "\n");
      return;
    case 13:
      s.cursorCol = 1;
      AddForeign(s, "\r");
      return;
    default:
      break;
  }
  Cell& cell = s.At(s.cursorCol, s.cursorRow);
  cell.ch = c;
  cell.attr = s.console;
  s.consoleText[s.Index(s.cursorCol, s.cursorRow)] = true;
  // Works from column 1 up to the cursor, so earlier blanks get black too. It reads the cell's
  // attribute and consoleText flag, which must be set first.
  if (c != ' ' && c != 0 && c != 255) LightenRow(s, s.cursorCol, s.cursorRow);  // not a blank
  AddForeign(s, std::string_view(reinterpret_cast<const char*>(&c), 1));
  if (s.cursorCol < kColumns) {
    s.cursorCol++;
  } else {
    NewLine(s);  // a full row goes on at the start of the next
  }
}

namespace {

// Must list the same codes WriteChar handles, or WritePlainRun would store a control code as a
// character.
bool IsConsoleControl(unsigned char c) { return c == 7 || c == 8 || c == 10 || c == 13; }

// The codes of text up to the cell before the row's last, with no control
// code among them, on a screen with nothing else to do for a character (no
// task output to follow, no light background): what WriteChar would do for
// each, for the row at once. Returns how many were written.
size_t WritePlainRun(Screen& s, std::string_view text) {
  if (s.foreign || s.lightBackground || s.cursorCol >= kColumns) return 0;
  size_t n = 0;
  // At column 75 room is 5: the run fills 75 to 79 and the cursor stops at 80, where WriteChar
  // writes the last cell and wraps.
  const size_t room = static_cast<size_t>(kColumns - s.cursorCol);
  while (n < text.size() && n < room && !IsConsoleControl(static_cast<unsigned char>(text[n]))) ++n;
  if (n == 0) return 0;
  // One At call marks the whole row dirty, and the run cannot leave that row.
  Cell* cell = &s.At(s.cursorCol, s.cursorRow);
  const size_t first = s.Index(s.cursorCol, s.cursorRow);
  for (size_t i = 0; i < n; ++i) {
    cell[i].ch = static_cast<uint8_t>(text[i]);
    cell[i].attr = s.console;
    s.consoleText[first + i] = true;
  }
  s.cursorCol += static_cast<int>(n);
  return n;
}

}  // namespace

void WriteText(std::string_view cp437) {
  Screen& s = TheScreen();
  while (!cp437.empty()) {
    size_t n = WritePlainRun(s, cp437);
    if (n == 0) {
      WriteChar(static_cast<unsigned char>(cp437.front()));
      n = 1;
    }
    cp437.remove_prefix(n);
  }
}

void LineBreak() {
  WriteChar(13);
  WriteChar(10);
}

void Flush() { ThePlatform().Flush(TheScreen()); }

int StartVideoMode() { return TheScreen().videoMode; }

void MarkScreenForeign() {
  Screen& s = TheScreen();
  s.foreign = true;
  s.foreignOut.clear();
}
