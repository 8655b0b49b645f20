// The plain-text form of the screen, for output that is not a terminal.
#include <cstring>

#include "platform/terminal/glyph_bytes.h"
#include "platform/terminal/renderer.h"

namespace {

// The screen's text in two passes: the rows' lengths first, so the text is
// made in memory of its own size (a start writes one screen of it).
std::string TextOf(const Screen& screen, size_t room) {
  const GlyphBytes* glyph = Glyphs().code;
  std::vector<uint8_t> lastCol(static_cast<size_t>(screen.rows));
  size_t size = 0, keep = 0;  // keep: the size up to the last row that is not empty
  int keepRows = 0;
  for (int row = 1; row <= screen.rows; ++row) {
    const Cell* cells = &screen.At(1, row);
    int last = kColumns;
    while (last >= 1 && glyph[cells[last - 1].ch].blank) --last;
    lastCol[static_cast<size_t>(row - 1)] = static_cast<uint8_t>(last);
    for (int col = 0; col < last; ++col) size += glyph[cells[col].ch].size;
    size += 1;
    if (last > 0) {
      keep = size;
      keepRows = row;
    }
  }
  std::string text;
  if (keep == 0) return text;
  // Each glyph is copied whole: the slack takes the bytes past the last one.
  text.resize(keep + sizeof(GlyphBytes::bytes) + room);
  char* out = text.data();
  for (int row = 1; row <= keepRows; ++row) {
    const Cell* cells = &screen.At(1, row);
    for (int col = 0; col < lastCol[static_cast<size_t>(row - 1)]; ++col) {
      const GlyphBytes& g = glyph[cells[col].ch];
      std::memcpy(out, g.bytes, sizeof g.bytes);
      out += g.size;
    }
    *out++ = '\n';
  }
  text.resize(keep);
  return text;
}

}  // namespace

std::string ScreenAsText(const Screen& screen) { return TextOf(screen, 0); }

std::string PlainTextWriter::TakeForeign(Screen& screen) {
  std::string out;
  for (const ForeignSegment& seg : screen.foreignOut) {
    for (char c : seg.text) {
      auto code = static_cast<uint8_t>(c);
      if (code == 10) {
        out.push_back('\n');
      } else if (code == 7 || code == 8 || code == 13) {
        // No control codes in plain text; a line break is its LF.
      } else {
        AppendGlyph(&out, code);
      }
    }
  }
  screen.foreignOut.clear();
  screen.pendingBells = 0;
  return out;
}

std::string PlainTextWriter::Checkpoint(Screen& screen) {
  screen.pendingBells = 0;
  if (screen.foreign) return TakeForeign(screen);
  // The text is made of the codes alone: the same codes, the same text.
  if (SameCodes(screen)) return "";
  std::string text = TextOf(screen, 1);
  if (text.empty()) return "";
  lastCodes_.resize(screen.cells.size());
  for (size_t i = 0; i < screen.cells.size(); ++i) lastCodes_[i] = static_cast<char>(screen.cells[i].ch);
  if (text == last_) return "";
  last_ = text;
  text.push_back('\n');  // into the room kept for it
  return text;
}

bool PlainTextWriter::SameCodes(const Screen& screen) const {
  if (lastCodes_.empty() || lastCodes_.size() != screen.cells.size()) return false;
  for (size_t i = 0; i < lastCodes_.size(); ++i)
    if (lastCodes_[i] != static_cast<char>(screen.cells[i].ch)) return false;
  return true;
}
