#include "platform/display/light_background.h"

#include "platform/display/screen.h"

namespace {

constexpr uint8_t kBlack = 0;
constexpr uint8_t kLightGrey = 7;  // the DOS start-up attribute's text colour

// Console text in the start-up background, not yet put on black (a window
// drawn over it has a background of its own).
bool Lightens(const Screen& s, int col, int row) {
  return s.consoleText[s.Index(col, row)] && s.At(col, row).attr.bg == s.startup.bg;
}

// The start-up attribute's own text colour, the terminal's default, would
// be as dark as the black put behind it: it takes the DOS console's grey.
Attr Blackened(const Screen& s, Attr a) {
  a.bg = kBlack;
  if (a.fg == s.startup.fg && a.fg == kDefaultColour) a.fg = kLightGrey;
  return a;
}

}  // namespace

void LightenRow(Screen& s, int col, int row) {
  if (!s.lightBackground || !s.OnScreen(col, row)) return;
  for (int c = 1; c <= col; ++c) {
    Cell& cell = s.At(c, row);
    if (Lightens(s, c, row)) cell.attr = Blackened(s, cell.attr);
  }
}

void SetLightBackground(Screen& s) {
  s.lightBackground = true;
  for (int row = 1; row <= s.rows; ++row) {
    int last = 0;
    for (int col = 1; col <= kColumns; ++col) {
      unsigned char ch = s.At(col, row).ch;
      if (Lightens(s, col, row) && ch != ' ' && ch != 0 && ch != 255) last = col;
    }
    if (last > 0) LightenRow(s, last, row);
  }
}

Attr OnLightBackground(const Screen& s, Attr a) {
  if (!s.lightBackground || a.bg != s.startup.bg) return a;
  return Blackened(s, a);
}
