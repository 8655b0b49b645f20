#include "platform/terminal/glyph_bytes.h"

#include "platform/text/cp437_glyphs.h"

namespace {

// A glyph that can never drive the terminal: a code point in the C0 or C1
// control ranges (only a broken table could give one) shows as "?".
constexpr char32_t SafeGlyph(uint8_t code) {
  char32_t cp = kCp437Glyphs[code];
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return U'?';
  return cp;
}

// UTF-8 by hand, when the program is built.
constexpr void Encode(char32_t cp, GlyphBytes* g) {
  auto byte = [](char32_t v) { return static_cast<char>(v); };
  if (cp < 0x80) {
    g->bytes[0] = byte(cp);
    g->size = 1;
  } else if (cp < 0x800) {
    g->bytes[0] = byte(0xC0 | (cp >> 6));
    g->bytes[1] = byte(0x80 | (cp & 0x3F));
    g->size = 2;
  } else if (cp < 0x10000) {
    g->bytes[0] = byte(0xE0 | (cp >> 12));
    g->bytes[1] = byte(0x80 | ((cp >> 6) & 0x3F));
    g->bytes[2] = byte(0x80 | (cp & 0x3F));
    g->size = 3;
  } else {
    g->bytes[0] = byte(0xF0 | (cp >> 18));
    g->bytes[1] = byte(0x80 | ((cp >> 12) & 0x3F));
    g->bytes[2] = byte(0x80 | ((cp >> 6) & 0x3F));
    g->bytes[3] = byte(0x80 | (cp & 0x3F));
    g->size = 4;
  }
}

constexpr GlyphTable MakeGlyphTable() {
  GlyphTable table{};
  for (int c = 0; c < 256; ++c) {
    char32_t cp = SafeGlyph(static_cast<uint8_t>(c));
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;  // no character
    Encode(cp, &table.code[c]);
  }
  return table;
}

}  // namespace

constexpr GlyphTable kGlyphTable = MakeGlyphTable();
