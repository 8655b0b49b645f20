#include "platform/terminal/renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal/escapes.h"
#include "platform/terminal/glyph_bytes.h"

namespace {

// Unchanged cells up to this many between two changes are sent again rather
// than moving the cursor over them (a cursor move costs about as much).
constexpr int kGapToBridge = 4;
// Moves this far to the left on the same row are sent as backspaces.
constexpr int kBackspacesAtMost = 3;
// Blanks on the default background from these many on go as an erase: to
// the row's end (three bytes), or of a count, which needs a cursor address
// after it.
constexpr int kEraseToEndAtLeast = 4;
constexpr int kEraseCharsAtLeast = 12;

void AppendNumber(std::string* out, int n) {
  // By hand: a flush writes one for every cursor address.
  char digits[12];
  int at = sizeof digits;
  unsigned v = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do {
    digits[--at] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (n < 0) digits[--at] = '-';
  out->append(digits + at, sizeof digits - static_cast<size_t>(at));
}

// A cell's four bytes as one number, so that a row is compared a word at a
// time rather than a field at a time.
static_assert(sizeof(Cell) == 4, "a cell is four bytes, no padding");
inline uint32_t Bits(const Cell& cell) {
  uint32_t bits;
  std::memcpy(&bits, &cell, sizeof bits);
  return bits;
}

void AppendCursorTo(std::string* out, int col, int row) {
  out->append(esc::kCsi);
  AppendNumber(out, row);
  out->push_back(';');
  AppendNumber(out, col);
  out->push_back('H');
}

// The PC numbers its colours blue-green-red (1 blue, 4 red, 6 brown), the
// terminal red-green-blue (SGR 31 red, 34 blue, 33 yellow).
constexpr int kSgrColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int ForegroundSgr(int fg) { return fg < 0 ? 39 : fg < 8 ? 30 + kSgrColour[fg] : 90 + kSgrColour[fg - 8]; }
int BackgroundSgr(int bg) { return bg < 0 ? 49 : 40 + kSgrColour[bg]; }

// At most six: a reset, bold, blink, reverse and the two colours.
struct SgrParams {
  int value[6];
  int count = 0;
  void Add(int v) { value[count++] = v; }
};

void AppendSgr(std::string* out, const SgrParams& p) {
  out->append(esc::kCsi);
  for (int i = 0; i < p.count; ++i) {
    if (i > 0) out->push_back(';');
    AppendNumber(out, p.value[i]);
  }
  out->push_back('m');
}

// The SGR that sets a look from scratch.
void AppendFullSgr(std::string* out, const CellLookSgr& look) {
  SgrParams p;
  p.Add(0);
  if (look.bold) p.Add(1);
  if (look.blink) p.Add(5);
  if (look.reverse) p.Add(7);
  if (look.fg >= 0) p.Add(ForegroundSgr(look.fg));
  if (look.bg >= 0) p.Add(BackgroundSgr(look.bg));
  AppendSgr(out, p);
}

// A cell an erase can make: a blank (codes 0 and 32 show as one) on the
// terminal's own background.
bool PlainBlank(const Cell& cell, bool mono) {
  if (cell.ch != 0 && cell.ch != ' ') return false;
  // LookOf's rules: no background of its own, or (monochrome) one that does
  // not turn the cell to reverse video.
  return cell.attr.bg == kDefaultColour || (mono && cell.attr.bg % 8 == 0);
}

// A row shows something: a glyph, or a background of its own. A cleared
// row, or one whose shadow went with its window, shows nothing.
uint8_t RowHasInk(const Cell* cells, int lastCol, bool mono) {
  for (int col = 0; col < lastCol; ++col)
    if (!PlainBlank(cells[col], mono)) return 1;
  return 0;
}

}  // namespace

bool MonochromeMode(const Screen& screen) { return (screen.videoMode & 0xFF) == 7; }

CellLookSgr LookOf(const Attr& attr, bool monochrome) {
  CellLookSgr look;
  look.blink = attr.blink;
  int fg = attr.fg == kDefaultColour ? -1 : attr.fg % 16;
  int bg = attr.bg == kDefaultColour ? -1 : attr.bg % 8;
  if (monochrome) {
    look.bold = fg >= 8;
    look.reverse = bg > 0;
  } else {
    look.fg = fg;
    look.bg = bg;
  }
  return look;
}

void Renderer::SetTerminalSize(int cols, int rows) {
  if (cols < 1) cols = kColumns;
  if (rows < 1) rows = 25;
  if (cols != termCols_ || rows != termRows_) shadowKnown_ = false;
  termCols_ = cols;
  termRows_ = rows;
}

void Renderer::Forget() {
  originUnsure_ = true;
  foreignAtLineStart_ = false;
  shadowKnown_ = false;
  lookKnown_ = false;
  cursorKnown_ = false;
  visibilityKnown_ = false;
}

void Renderer::MoveTo(std::string* out, int col, int row) {
  if (cursorKnown_ && curCol_ == col && curRow_ == row) return;
  if (cursorKnown_ && curRow_ == row && col < curCol_ && curCol_ - col <= kBackspacesAtMost) {
    // A step or two to the left (a wipe going backwards) costs a byte each,
    // where a cursor address costs six or more.
    out->append(static_cast<size_t>(curCol_ - col), '\b');
    curCol_ = col;
    return;
  }
  AppendCursorTo(out, col, row);
  cursorKnown_ = true;
  curCol_ = col;
  curRow_ = row;
}

void Renderer::SetLook(std::string* out, const CellLookSgr& look) {
  if (lookKnown_ && look_ == look) return;
  bool mustReset = !lookKnown_ || (look_.blink && !look.blink) || (look_.bold && !look.bold) ||
                   (look_.reverse && !look.reverse);
  if (mustReset) {
    AppendFullSgr(out, look);
  } else {
    SgrParams p;
    if (look.bold && !look_.bold) p.Add(1);
    if (look.blink && !look_.blink) p.Add(5);
    if (look.reverse && !look_.reverse) p.Add(7);
    if (look.fg != look_.fg) p.Add(ForegroundSgr(look.fg));
    if (look.bg != look_.bg) p.Add(BackgroundSgr(look.bg));
    AppendSgr(out, p);
  }
  lookKnown_ = true;
  look_ = look;
}

void Renderer::Repaint(std::string* out) {
  // Default colours first: the erase fills with the current background.
  if (originUnsure_) out->append(esc::kOriginModeOff);
  originUnsure_ = false;
  out->append(esc::kResetHomeErase);
  lookKnown_ = true;
  look_ = CellLookSgr{};
  cursorKnown_ = true;
  curCol_ = 1;
  curRow_ = 1;
  shadow_.assign(static_cast<size_t>(kColumns) * static_cast<size_t>(shadowRows_), Cell{});
  rowInk_.assign(static_cast<size_t>(shadowRows_), 0);
  shadowKnown_ = true;
}

void Renderer::KeepTaskOutput(std::string* out, Screen* screen) {
  // The erase would take the task's lines with it: from where the task left
  // the cursor, as many line feeds as the terminal has rows send its rows up
  // to the cursor's into the scroll-back whole, and scroll the blank rows
  // below it in place. Default colours first, so the rows scrolled in are
  // blank; the after-task reset made the scroll region the whole screen.
  // Before the repaint: taking origin mode off homes the cursor.
  out->append(esc::kSgrReset);
  out->append(static_cast<size_t>(termRows_), '\n');
  screen->taskOutputCleared = false;
  shadowKnown_ = false;  // the screen is the program's again, drawn whole
  lookKnown_ = true;
  look_ = CellLookSgr{};
  cursorKnown_ = false;
}

void Renderer::DrawCell(std::string* out, const Screen& screen, int col, int row, bool mono) {
  const Cell& cell = screen.At(col, row);
  // Most cells follow the one before in its look: both checks are made here
  // before any call.
  if (!cursorKnown_ || curCol_ != col || curRow_ != row) MoveTo(out, col, row);
  CellLookSgr look = LookOf(cell.attr, mono);
  if (!lookKnown_ || !(look_ == look)) SetLook(out, look);
  AppendGlyph(out, cell.ch);
  shadow_[static_cast<size_t>((row - 1) * kColumns + (col - 1))] = cell;
  if (col >= termCols_) {
    // Deferred wrap (or none): the place is not to be relied on, and no
    // line feed is ever sent, so the last cell of the bottom row scrolls nothing.
    cursorKnown_ = false;
  } else {
    curCol_ = col + 1;
  }
}

int Renderer::EraseBlanks(std::string* out, const Screen& screen, int col, int row, int end, int lastCol, bool mono,
                          int* blanksEnd) {
  const Cell* cells = &screen.At(1, row);
  if (!PlainBlank(cells[col - 1], mono)) return 0;
  int blanks = 1;
  while (col + blanks <= lastCol && PlainBlank(cells[col + blanks - 1], mono)) ++blanks;
  *blanksEnd = col + blanks;
  int changed = std::min(blanks, end - col + 1);
  bool toRowEnd = col + blanks - 1 == lastCol;
  // An erase to the row's end costs three bytes; one of a count costs about
  // as much as the cursor address it needs after it.
  int count;
  if (toRowEnd && changed >= kEraseToEndAtLeast) {
    count = blanks;
  } else if (erasesChars_ && changed >= kEraseCharsAtLeast) {
    count = changed;
  } else {
    return 0;
  }
  MoveTo(out, col, row);
  // The erase fills with the current background: the default one, as in the
  // cells (whatever the colour their blanks would be written in).
  if (!lookKnown_ || look_.bg >= 0 || look_.reverse) SetLook(out, LookOf(cells[col - 1].attr, mono));
  if (count == blanks && toRowEnd) {
    out->append(esc::kEraseToRowEnd);
  } else {
    out->append(esc::kCsi);
    AppendNumber(out, count);
    out->push_back(esc::kEraseCharsFinal);
  }
  std::memcpy(&shadow_[static_cast<size_t>((row - 1) * kColumns + (col - 1))], &cells[col - 1],
              static_cast<size_t>(count) * sizeof(Cell));
  return count;  // the cursor stays where it was
}

void Renderer::DrawRow(std::string* out, const Screen& screen, int row, int lastCol, bool mono) {
  const Cell* cells = &screen.At(1, row);
  const Cell* shadowRow = &shadow_[static_cast<size_t>((row - 1) * kColumns)];
  int col = 1;
  while (col <= lastCol) {
    // Unchanged cells are passed over two at a time.
    if (col < lastCol && std::memcmp(&cells[col - 1], &shadowRow[col - 1], 2 * sizeof(Cell)) == 0) {
      col += 2;
      continue;
    }
    if (Bits(cells[col - 1]) == Bits(shadowRow[col - 1])) {
      ++col;
      continue;
    }
    // A run of changes, bridging short stretches of unchanged cells.
    int end = col;
    for (int j = col + 1; j <= lastCol && j - end <= kGapToBridge + 1; ++j) {
      if (Bits(cells[j - 1]) != Bits(shadowRow[j - 1])) end = j;
    }
    // A run of blanks too short to erase at its start is too short at each
    // later cell of it as well: it is written out without asking again.
    int writeUntil = 0;
    for (int j = col; j <= end;) {
      int erased = j < writeUntil ? 0 : EraseBlanks(out, screen, j, row, end, lastCol, mono, &writeUntil);
      if (erased > 0) {
        j += erased;
        continue;
      }
      DrawCell(out, screen, j, row, mono);
      ++j;
    }
    col = end + 1;
  }
}

std::string Renderer::RenderForeign(Screen& screen, bool mono) {
  // The terminal holds a task's output: write the console text where the
  // task left the cursor, assuming nothing about the colours in force.
  std::string out;
  for (const ForeignSegment& seg : screen.foreignOut) {
    AppendFullSgr(&out, LookOf(seg.attr, mono));
    for (char c : seg.text) {
      auto code = static_cast<uint8_t>(c);
      // CR then LF: column 1 of a row below the text.
      foreignAtLineStart_ = code == 10 ? foreignAtLineStart_ : code == 13;
      switch (code) {
        case 7:
        case 8:
        case 10:
        case 13:
          out.push_back(c);
          break;
        default:
          AppendGlyph(&out, code);
          break;
      }
    }
  }
  screen.foreignOut.clear();
  screen.pendingBells = 0;  // they went with the text
  shadowKnown_ = false;
  cursorKnown_ = false;
  lookKnown_ = false;
  if (!visibilityKnown_ || visible_ != screen.cursorVisible) {
    out.append(screen.cursorVisible ? esc::kCursorShow : esc::kCursorHide);
    visibilityKnown_ = true;
    visible_ = screen.cursorVisible;
  }
  return out;
}

std::string Renderer::EndMove() const {
  if (!wroteAny_) return "";
  if (!shadowKnown_) return foreignAtLineStart_ ? "" : "\r\n";
  if (cursorKnown_ && curRow_ > lastInkRow_) return curCol_ == 1 ? "" : "\r";
  int row = std::min(lastInkRow_ + 1, termRows_);
  std::string out;
  AppendCursorTo(&out, 1, row);
  if (lastInkRow_ >= termRows_) out.append("\r\n");  // the bottom row: one line up
  return out;
}

std::string Renderer::Render(Screen& screen) {
  wroteAny_ = true;
  bool mono = forceMono_ || MonochromeMode(screen);
  if (screen.foreign) return RenderForeign(screen, mono);

  std::string out;
  if (shadowRows_ != screen.rows) {
    shadowRows_ = screen.rows;
    shadowKnown_ = false;
  }
  if (screen.taskOutputCleared) KeepTaskOutput(&out, &screen);
  // Only the rows written since the last flush can differ from what the
  // terminal shows, unless that is unknown.
  bool everyRow = !shadowKnown_ || screen.dirtyRows.size() != static_cast<size_t>(screen.rows);
  if (!shadowKnown_) Repaint(&out);

  const Screen& model = screen;
  int lastCol = std::min(kColumns, termCols_);
  int lastRow = std::min(screen.rows, termRows_);
  for (int row = 1; row <= lastRow; ++row) {
    if (!everyRow && screen.dirtyRows[static_cast<size_t>(row - 1)] == 0) continue;
    const Cell* cells = &model.At(1, row);
    const Cell* shadowRow = &shadow_[static_cast<size_t>((row - 1) * kColumns)];
    if (std::memcmp(cells, shadowRow, static_cast<size_t>(lastCol) * sizeof(Cell)) == 0) continue;
    DrawRow(&out, model, row, lastCol, mono);
    rowInk_[static_cast<size_t>(row - 1)] = RowHasInk(shadowRow, lastCol, mono);
  }
  screen.dirtyRows.assign(static_cast<size_t>(screen.rows), 0);
  lastInkRow_ = 0;
  for (int row = shadowRows_; row >= 1; --row) {
    if (rowInk_[static_cast<size_t>(row - 1)] != 0) {
      lastInkRow_ = row;
      break;
    }
  }

  if (screen.pendingBells > 0) {
    out.append(static_cast<size_t>(screen.pendingBells), '\a');
    screen.pendingBells = 0;
  }
  int col = std::clamp(screen.cursorCol, 1, std::min(kColumns, termCols_));
  int row = std::clamp(screen.cursorRow, 1, std::min(screen.rows, termRows_));
  MoveTo(&out, col, row);
  if (!visibilityKnown_ || visible_ != screen.cursorVisible) {
    out.append(screen.cursorVisible ? esc::kCursorShow : esc::kCursorHide);
    visibilityKnown_ = true;
    visible_ = screen.cursorVisible;
  }
  return out;
}
