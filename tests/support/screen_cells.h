// Reading the model screen in tests: the characters of a run of cells (as
// code page 437 or as the UTF-8 the terminal shows), rows trimmed, and an
// attribute written as its colour numbers.
#pragma once
#include <cstdint>
#include <string>

#include "platform/text/cp437.h"
#include "platform/display/screen.h"

// An attribute from its foreground and background colour numbers.
inline Attr A(int fg, int bg, bool blink = false) {
  Attr a;
  a.fg = static_cast<uint8_t>(fg);
  a.bg = static_cast<uint8_t>(bg);
  a.blink = blink;
  return a;
}

// The characters of len cells of a row from col, as code page 437 bytes.
inline std::string Text(const Screen& s, int col, int row, int len) {
  std::string out;
  for (int i = 0; i < len; ++i) out += static_cast<char>(s.At(col + i, row).ch);
  return out;
}

// The same, on the program's screen.
inline std::string Text(int col, int row, int len) { return Text(TheScreen(), col, row, len); }

// The characters of len cells of a row from col, as UTF-8.
inline std::string Utf8Text(const Screen& s, int col, int row, int len) {
  return Cp437ToUtf8(Text(s, col, row, len));
}

// The text without its trailing blanks.
inline std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
