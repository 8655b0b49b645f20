// platform/terminal/: the terminal's bytes: termios and signals (terminal.h, with tty_modes.h
// and signal_state.h behind it), keys and their decoder (keyboard.h, keys.h), the renderer
// (here, with the plain-text writer and the glyph table of glyph_bytes.h), every escape
// string (escapes.h), the one write loop (write_fully.h).
// May include: the seam, and of display/ the screen model and code page 437 it draws and reads.
//
// The renderer: what the screen model holds, as ECMA-48 bytes for the
// terminal, sending only what changed since the last flush. And the
// plain-text form of the screen for output that is not a terminal.
#pragma once
#include <string>
#include <vector>

#include "platform/display/screen.h"

// How a cell looks on the terminal: colours after the monochrome rules.
struct CellLookSgr {
  int fg = -1;  // 0-15, -1 the terminal's default
  int bg = -1;  // 0-7, -1 the default
  bool blink = false;
  bool bold = false;
  bool reverse = false;
  bool operator==(const CellLookSgr&) const = default;
};

class Renderer {
 public:
  // The terminal's size: what lies beyond it is clipped, never wrapped.
  void SetTerminalSize(int cols, int rows);
  // Monochrome whatever the video mode says (a terminal without colours).
  void SetMonochrome(bool mono) { forceMono_ = mono; }
  // The terminal erases a count of characters (terminfo's ech): a run of
  // blanks on the default background inside a row may go as one. Characters
  // are never repeated by a count: many terminals that claim to do it do not.
  void SetErasesChars(bool erases) { erasesChars_ = erases; }
  // Bytes that bring the terminal to what the model holds. Takes the
  // screen's pending bells and its console text written after a task.
  std::string Render(Screen& screen);
  // What the terminal shows is unknown (a task ran, the program was stopped
  // and continued): the next render of an own screen repaints it whole.
  void Forget();
  // The terminal was resized: the next render of an own screen repaints it
  // whole (a screen of a task's output stays as it is).
  void Resized() { shadowKnown_ = false; }
  // Something has been sent since the start.
  bool HasDrawn() const { return wroteAny_; }
  // Bytes that take the cursor from where the last render left it to
  // column 1 of a fresh row below everything drawn (scrolling when that is
  // the bottom row); after a task's output, whose screen is unknown, a line
  // break unless the program's own text ended with one.
  std::string EndMove() const;

 private:
  std::string RenderForeign(Screen& screen, bool mono);
  void Repaint(std::string* out);
  // A clear erased a task's output: it goes into the scroll-back first.
  void KeepTaskOutput(std::string* out, Screen* screen);
  void MoveTo(std::string* out, int col, int row);
  void SetLook(std::string* out, const CellLookSgr& look);
  void DrawRow(std::string* out, const Screen& screen, int row, int lastCol, bool mono);
  void DrawCell(std::string* out, const Screen& screen, int col, int row, bool mono);
  // The blanks from col as one erase where that is shorter: the count
  // erased, or 0 with *blanksEnd set past the blanks found (left as it was
  // when the cell is no blank).
  int EraseBlanks(std::string* out, const Screen& screen, int col, int row, int end, int lastCol, bool mono,
                  int* blanksEnd);

  int termCols_ = kColumns;
  int termRows_ = 25;
  bool forceMono_ = false;
  bool erasesChars_ = true;
  // What the terminal shows, as far as it is known.
  bool shadowKnown_ = false;
  int shadowRows_ = 0;
  std::vector<Cell> shadow_;
  std::vector<uint8_t> rowInk_;  // a row of the shadow shows something
  bool lookKnown_ = false;
  CellLookSgr look_;
  bool cursorKnown_ = false;  // the terminal's cursor place
  int curCol_ = 1, curRow_ = 1;
  bool visibilityKnown_ = false;
  bool visible_ = true;
  // For the way to a fresh row at the end.
  bool wroteAny_ = false;
  int lastInkRow_ = 0;  // the lowest row that shows something (0: none)
  bool foreignAtLineStart_ = false;
  // A task may have left origin mode on: it goes off with the next repaint.
  bool originUnsure_ = false;
};

// The look of an attribute: colours as they are, or the monochrome rules.
CellLookSgr LookOf(const Attr& attr, bool monochrome);
// True when the screen is to be drawn without colours (video mode 7).
bool MonochromeMode(const Screen& screen);

// The plain-text mode: the screen as UTF-8 text at each checkpoint, and the
// console text written after a task as it came.
class PlainTextWriter {
 public:
  // A checkpoint or the end: the screen (rows trimmed, trailing empty rows
  // dropped, one empty line after it); after a task, the console text
  // written since. An empty screen, or one written just before unchanged,
  // gives nothing.
  std::string Checkpoint(Screen& screen);
  // The checkpoint at the end: nothing is kept for a next one, and a second
  // end (a signal while the first was written) gives nothing.
  std::string Last(Screen& screen);
  // The console text written since a task ended, not yet written out.
  std::string TakeForeign(Screen& screen);
  // A task ran: the next screen is written even when it looks the same.
  void TaskRan() {
    last_.clear();
    haveLastCells_ = false;
  }

 private:
  bool SameCells(const Screen& screen) const;

  std::string last_;
  std::vector<Cell> lastCells_;  // the cells the last text was made from
  bool haveLastCells_ = false;
  bool ended_ = false;
};
