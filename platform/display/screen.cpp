#include "platform/display/screen.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {
Screen g_screen;
}

Screen& TheScreen() { return g_screen; }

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
  MarkAllDirty(s);
}

void MarkAllDirty(Screen& s) { s.dirtyRows.assign(static_cast<size_t>(s.rows), 1); }

void ResetScreen(int rows) {
  // The old cells go first, so the fresh model's take their memory; they
  // are filled again only when the row count asks for it.
  g_screen.cells = std::vector<Cell>();
  g_screen = Screen{};
  g_screen.rows = std::max(rows, 25);
  size_t count = static_cast<size_t>(kColumns) * static_cast<size_t>(g_screen.rows);
  if (g_screen.cells.size() != count) g_screen.cells.assign(count, Cell{});
  g_screen.consoleText.assign(count, false);
  MarkAllDirty(g_screen);
}
