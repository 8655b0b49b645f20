// Every code's glyph as UTF-8, for the renderer and the plain-text writer:
// the screen is turned into bytes cell by cell, so the encoding is looked up
// rather than worked out. A glyph that could drive the terminal (a code
// point in the C0 or C1 control ranges) shows as "?".
#pragma once
#include <cstdint>
#include <string>

struct GlyphBytes {
  char bytes[4];
  uint8_t size;
};

struct GlyphTable {
  GlyphBytes code[256];
};

// Made when the program is built: a start pays nothing for it.
extern const GlyphTable kGlyphTable;

inline const GlyphTable& Glyphs() { return kGlyphTable; }

inline void AppendGlyph(std::string* out, uint8_t code) {
  const GlyphBytes& g = Glyphs().code[code];
  out->append(g.bytes, g.size);
}
