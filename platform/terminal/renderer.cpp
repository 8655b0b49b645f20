#include "platform/terminal/renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal/escapes.h"
#include "platform/display/cp437.h"

namespace {

// Unchanged cells up to this many between two changes are sent again rather
// than moving the cursor over them (a cursor move costs about as much).
constexpr int kGapToBridge = 4;
// Moves this far to the left on the same row are sent as backspaces.
constexpr int kBackspacesAtMost = 3;

// A glyph that can never drive the terminal: a code point in the C0 or C1
// control ranges (only a broken table could give one) shows as "?".
char32_t SafeGlyph(uint8_t code) {
  char32_t cp = Cp437ToUnicode(code);
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return U'?';
  return cp;
}

// Every code's glyph as UTF-8, made once: the screen is turned into bytes
// cell by cell, so the encoding is looked up rather than worked out.
struct GlyphBytes {
  char bytes[4];
  uint8_t size;
  bool blank;
};

struct GlyphTable {
  GlyphBytes code[256];
};

// Made on first use; a pointer test rather than a guarded static, since it
// is asked for every cell.
const GlyphTable* g_glyphs = nullptr;

// UTF-8 by hand: the table is made at the first screen of every start.
void Encode(char32_t cp, GlyphBytes* g) {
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

const GlyphTable& MakeGlyphTable() {
  static GlyphTable table;
  for (int c = 0; c < 256; ++c) {
    char32_t cp = SafeGlyph(static_cast<uint8_t>(c));
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;  // no character
    GlyphBytes& g = table.code[c];
    Encode(cp, &g);
    g.blank = cp == U' ';
  }
  g_glyphs = &table;
  return table;
}

inline const GlyphTable& Glyphs() { return g_glyphs != nullptr ? *g_glyphs : MakeGlyphTable(); }

inline void AppendGlyph(std::string* out, uint8_t code) {
  const GlyphBytes& g = Glyphs().code[code];
  out->append(g.bytes, g.size);
}

void AppendNumber(std::string* out, int n) { out->append(std::to_string(n)); }

// The PC numbers its colours blue-green-red (1 blue, 4 red, 6 brown), the
// terminal red-green-blue (SGR 31 red, 34 blue, 33 yellow).
constexpr int kSgrColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int ForegroundSgr(int fg) { return fg < 0 ? 39 : fg < 8 ? 30 + kSgrColour[fg] : 90 + kSgrColour[fg - 8]; }
int BackgroundSgr(int bg) { return bg < 0 ? 49 : 40 + kSgrColour[bg]; }

std::string Sgr(const std::vector<int>& params) {
  std::string s = esc::kCsi;
  for (size_t i = 0; i < params.size(); ++i) {
    if (i > 0) s += ';';
    s += std::to_string(params[i]);
  }
  s += 'm';
  return s;
}

void AddLookParams(std::vector<int>* p, const CellLookSgr& look) {
  if (look.bold) p->push_back(1);
  if (look.blink) p->push_back(5);
  if (look.reverse) p->push_back(7);
  if (look.fg >= 0) p->push_back(ForegroundSgr(look.fg));
  if (look.bg >= 0) p->push_back(BackgroundSgr(look.bg));
}

// The SGR that sets a look from scratch.
std::string FullSgr(const CellLookSgr& look) {
  std::vector<int> p{0};
  AddLookParams(&p, look);
  return Sgr(p);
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
  out->append(esc::kCsi);
  AppendNumber(out, row);
  out->push_back(';');
  AppendNumber(out, col);
  out->push_back('H');
  cursorKnown_ = true;
  curCol_ = col;
  curRow_ = row;
}

void Renderer::SetLook(std::string* out, const CellLookSgr& look) {
  if (lookKnown_ && look_ == look) return;
  bool mustReset = !lookKnown_ || (look_.blink && !look.blink) || (look_.bold && !look.bold) ||
                   (look_.reverse && !look.reverse);
  if (mustReset) {
    out->append(FullSgr(look));
  } else {
    std::vector<int> p;
    if (look.bold && !look_.bold) p.push_back(1);
    if (look.blink && !look_.blink) p.push_back(5);
    if (look.reverse && !look_.reverse) p.push_back(7);
    if (look.fg != look_.fg) p.push_back(ForegroundSgr(look.fg));
    if (look.bg != look_.bg) p.push_back(BackgroundSgr(look.bg));
    out->append(Sgr(p));
  }
  lookKnown_ = true;
  look_ = look;
}

void Renderer::Repaint(std::string* out) {
  // Default colours first: the erase fills with the current background.
  out->append(esc::kResetHomeErase);
  lookKnown_ = true;
  look_ = CellLookSgr{};
  cursorKnown_ = true;
  curCol_ = 1;
  curRow_ = 1;
  shadow_.assign(static_cast<size_t>(kColumns) * static_cast<size_t>(shadowRows_), Cell{});
  shadowKnown_ = true;
}

void Renderer::DrawCell(std::string* out, const Screen& screen, int col, int row, bool mono) {
  const Cell& cell = screen.At(col, row);
  MoveTo(out, col, row);
  SetLook(out, LookOf(cell.attr, mono));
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

std::string Renderer::RenderForeign(Screen& screen, bool mono) {
  // The terminal holds a task's output: write the console text where the
  // task left the cursor, assuming nothing about the colours in force.
  std::string out;
  for (const ForeignSegment& seg : screen.foreignOut) {
    out.append(FullSgr(LookOf(seg.attr, mono)));
    for (char c : seg.text) {
      auto code = static_cast<uint8_t>(c);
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

std::string Renderer::Render(Screen& screen) {
  bool mono = forceMono_ || MonochromeMode(screen);
  if (screen.foreign) return RenderForeign(screen, mono);

  std::string out;
  if (shadowRows_ != screen.rows) {
    shadowRows_ = screen.rows;
    shadowKnown_ = false;
  }
  if (!shadowKnown_) Repaint(&out);

  int lastCol = std::min(kColumns, termCols_);
  int lastRow = std::min(screen.rows, termRows_);
  for (int row = 1; row <= lastRow; ++row) {
    const Cell* shadowRow = &shadow_[static_cast<size_t>((row - 1) * kColumns)];
    int col = 1;
    while (col <= lastCol) {
      if (screen.At(col, row) == shadowRow[col - 1]) {
        ++col;
        continue;
      }
      // A run of changes, bridging short stretches of unchanged cells.
      int end = col;
      for (int j = col + 1; j <= lastCol && j - end <= kGapToBridge + 1; ++j) {
        if (!(screen.At(j, row) == shadowRow[j - 1])) end = j;
      }
      for (int j = col; j <= end; ++j) DrawCell(&out, screen, j, row, mono);
      col = end + 1;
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
