#include "platform/display/screen.h"

#include <algorithm>

namespace {
Screen g_screen;
}

Screen& TheScreen() { return g_screen; }

void ResetScreen(int rows) {
  g_screen = Screen{};
  g_screen.rows = std::max(rows, 25);
  g_screen.cells.assign(kColumns * g_screen.rows, Cell{});
}
