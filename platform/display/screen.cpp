#include "platform/display/screen.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace {
// Made in place at the first call, never destroyed (the process ends).
alignas(Screen) unsigned char g_room[sizeof(Screen)];
Screen* g_screen = nullptr;
}  // namespace

Screen& TheScreen() {
  if (g_screen == nullptr) [[unlikely]]
    g_screen = new (g_room) Screen{};
  return *g_screen;
}

void FillCells(Screen& s, Cell c) {
  static_assert(std::is_trivially_copyable_v<Cell>);
  size_t n = static_cast<size_t>(kColumns) * static_cast<size_t>(s.rows);
  s.cells.resize(n);
  s.consoleText.assign(n, false);
  // By doubling: a few block copies rather than a store per cell, since a
  // screen is cleared before every task.
  s.cells[0] = c;
  for (size_t done = 1; done < n;) {
    size_t step = std::min(done, n - done);
    std::memcpy(&s.cells[done], &s.cells[0], step * sizeof(Cell));
    done += step;
  }
  s.rowsWritten = (c.ch & 0xDF) == 0 ? 0 : s.rows;  // codes 0 and 32 are blanks
  MarkAllDirty(s);
}

void MarkAllDirty(Screen& s) { s.dirtyRows.assign(static_cast<size_t>(s.rows), 1); }

void ResetScreen(int rows) {
  // The old model goes first, so the fresh one takes its memory; the cells
  // are made again only when the row count asks for it.
  if (g_screen != nullptr) g_screen->~Screen();
  g_screen = nullptr;
  Screen& s = TheScreen();
  s.rows = std::max(rows, 25);
  if (s.rows == 25) return;
  size_t count = static_cast<size_t>(kColumns) * static_cast<size_t>(s.rows);
  s.cells.assign(count, Cell{});
  s.consoleText.assign(count, false);
  MarkAllDirty(s);
}
