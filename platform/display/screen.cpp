#include "platform/display/screen.h"

#include <algorithm>

namespace {
Screen g_screen;
}

Screen& TheScreen() { return g_screen; }

void ResetScreen(int rows) {
  // The old cells go first, so the fresh model's take their memory; they
  // are filled again only when the row count asks for it.
  g_screen.cells = std::vector<Cell>();
  g_screen = Screen{};
  g_screen.rows = std::max(rows, 25);
  size_t count = static_cast<size_t>(kColumns) * static_cast<size_t>(g_screen.rows);
  if (g_screen.cells.size() != count) g_screen.cells.assign(count, Cell{});
}
