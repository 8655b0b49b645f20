// platform/display/: the screen and its window kit: the screen model (here), console, toolkit,
// pop-up menu, video, and the run's end (program_end.h). Draws into the model only; terminal/
// brings it out.
// May include: the seam (platform/platform.h, platform/key_types.h), host/, text/.
//
// The screen model: the single source of truth for what is on the terminal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kColumns = 80;
constexpr uint8_t kDefaultColour = 0xFF;  // the terminal's own default colour

struct Attr {
  uint8_t fg = kDefaultColour;  // 0-15 or kDefaultColour
  uint8_t bg = kDefaultColour;  // 0-7 or kDefaultColour
  bool blink = false;
  bool operator==(const Attr&) const = default;
};

struct Cell {
  uint8_t ch = ' ';  // code page 437 code
  Attr attr;
  bool operator==(const Cell&) const = default;
};

// Console text written while the screen belongs to a task's output (after a
// task has run and before the next clear): the renderer writes it where the
// task left the cursor, since the model does not know that screen.
struct ForeignSegment {
  Attr attr;
  std::string text;  // code page 437; "\r\n" for a line break, 8 for BS, 7 for BEL
};

struct Screen {
  int rows = 25;
  std::vector<Cell> cells = std::vector<Cell>(kColumns * 25, Cell{});
  int cursorCol = 1;  // 1-based
  int cursorRow = 1;
  bool cursorVisible = true;
  Attr console;   // the console attribute in force
  Attr startup;   // the start-up attribute (terminal defaults)
  int videoMode = 3;
  int pendingBells = 0;
  bool foreign = false;  // a task's output is on the terminal; cleared by ClearScreen
  // A clear erased a task's output: before the next screen is drawn, what
  // the task wrote goes up into the terminal's scroll-back, to be read there.
  bool taskOutputCleared = false;
  bool lightBackground = false;  // the terminal's background is light: its text goes on black
  // For each cell: last written as console text, not cleared since (kept
  // beside the cells, which stay four bytes each).
  std::vector<bool> consoleText = std::vector<bool>(kColumns * 25);
  std::vector<ForeignSegment> foreignOut;
  // The rows written since the renderer last took them: a flush looks at
  // these only. Every write goes through At() or marks all of them.
  std::vector<uint8_t> dirtyRows = std::vector<uint8_t>(25, 1);
  // No row below this one has been written since the cells were last set
  // whole (0: none): the plain text is made of the rows up to it.
  int rowsWritten = 0;

  Cell& At(int col, int row) {
    dirtyRows[static_cast<size_t>(row - 1)] = 1;
    if (row > rowsWritten) rowsWritten = row;
    return cells[(row - 1) * kColumns + (col - 1)];
  }
  const Cell& At(int col, int row) const { return cells[(row - 1) * kColumns + (col - 1)]; }
  size_t Index(int col, int row) const { return static_cast<size_t>((row - 1) * kColumns + (col - 1)); }
  bool OnScreen(int col, int row) const { return col >= 1 && col <= kColumns && row >= 1 && row <= rows; }
};

// Every cell of the screen set to c.
void FillCells(Screen& s, Cell c);
// Every row to be looked at again (the cells were changed as a whole).
void MarkAllDirty(Screen& s);

// The one screen of the program, made at the first call: a start that
// draws nothing (the look of --when-due) makes none.
Screen& TheScreen();
// Starts the model afresh with this many rows (at least 25), terminal defaults.
void ResetScreen(int rows);
