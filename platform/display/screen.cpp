#include "platform/display/screen.h"

#include <algorithm>

namespace {
Screen g_screen;
}

Screen& TheScreen() { return g_screen; }

void ResetScreen(int rows) {
  // A fresh model copied over the old one keeps the cells' memory, and the
  // cells are filled again only when the row count asks for it.
  static const Screen fresh;
  g_screen = fresh;
  g_screen.rows = std::max(rows, 25);
  size_t count = static_cast<size_t>(kColumns) * static_cast<size_t>(g_screen.rows);
  if (g_screen.cells.size() != count) g_screen.cells.assign(count, Cell{});
}
