// The plain-text form of the screen, for output that is not a terminal.
#include "platform/terminal/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/terminal/glyph_bytes.h"

namespace {

// Codes 0 and 32 show as blanks: the only codes with no bit of 0xDF set.
// A cell's code is its first byte, so cells are looked at two to a load
// (four to a step), the mask built from cells so that it fits either byte
// order.
constexpr uint8_t kNotBlankBits = 0xDF;
constexpr uint64_t kTwoCodesMask =
    std::bit_cast<uint64_t>(std::array<Cell, 2>{Cell{kNotBlankBits, Attr{0, 0, false}}, Cell{kNotBlankBits, Attr{0, 0, false}}});

// The columns up to the last cell that is not blank.
int RowLength(const Cell* cells) {
  int last = kColumns;
  uint64_t two[2];
  while (last >= 4) {
    std::memcpy(two, cells + last - 4, sizeof two);
    if (((two[0] | two[1]) & kTwoCodesMask) != 0) break;
    last -= 4;
  }
  while (last >= 2) {
    std::memcpy(two, cells + last - 2, sizeof two[0]);
    if ((two[0] & kTwoCodesMask) != 0) break;
    last -= 2;
  }
  while (last >= 1 && (cells[last - 1].ch & kNotBlankBits) == 0) --last;
  return last;
}

// The screen's text in two passes: the rows' lengths first, so the text is
// made in memory of its own size (a start writes one screen of it).
std::string TextOf(const Screen& screen, size_t room) {
  const GlyphBytes* glyph = Glyphs().code;
  // Rows below the last one written are blank.
  const int rows = std::min(screen.rows, screen.rowsWritten);
  std::vector<uint8_t> lastCol(static_cast<size_t>(rows));
  size_t size = 0, keep = 0;  // keep: the size up to the last row that is not empty
  int keepRows = 0;
  for (int row = 1; row <= rows; ++row) {
    const Cell* cells = &screen.At(1, row);
    int last = RowLength(cells);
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
  // The same cells make the same text (cells that differ in colour alone
  // make it too, and the text is compared below).
  if (SameCells(screen)) return "";
  std::string text = TextOf(screen, 1);
  if (text.empty()) return "";
  // Copied as bytes into the room kept from the last time.
  lastCells_ = screen.cells;
  haveLastCells_ = true;
  if (text == last_) return "";
  last_ = text;
  text.push_back('\n');  // into the room kept for it
  return text;
}

std::string PlainTextWriter::Last(Screen& screen) {
  if (ended_) return "";
  ended_ = true;
  screen.pendingBells = 0;
  if (screen.foreign) return TakeForeign(screen);
  if (SameCells(screen)) return "";
  std::string text = TextOf(screen, 1);
  if (text.empty() || text == last_) return "";
  text.push_back('\n');  // into the room kept for it
  return text;
}

bool PlainTextWriter::SameCells(const Screen& screen) const {
  // Compared as bytes: a cell is four bytes with no padding.
  static_assert(sizeof(Cell) == 4 && std::has_unique_object_representations_v<Cell>);
  return haveLastCells_ && lastCells_.size() == screen.cells.size() &&
         std::memcmp(lastCells_.data(), screen.cells.data(), lastCells_.size() * sizeof(Cell)) == 0;
}
