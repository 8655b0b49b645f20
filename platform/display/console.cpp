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
  if (c != ' ' && c != 0 && c != 255) LightenRow(s, s.cursorCol, s.cursorRow);  // not a blank
  AddForeign(s, std::string_view(reinterpret_cast<const char*>(&c), 1));
  if (s.cursorCol < kColumns) {
    s.cursorCol++;
  } else {
    NewLine(s);  // a full row goes on at the start of the next
  }
}

void WriteText(std::string_view cp437) {
  for (char c : cp437) WriteChar(static_cast<unsigned char>(c));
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
