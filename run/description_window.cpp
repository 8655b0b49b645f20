/*
 * Draws the description window from the run's shared state: the frame, the title over its top
 * edge, then the description, with the cursor hidden meanwhile.
 */
#include "run/description_window.h"

#include <string>

#include "platform/display/console.h"
#include "platform/text/cp437.h"
#include "platform/display/toolkit.h"
#include "run/run_state.h"
#include "screens/colours.h"
#include "screens/presentation.h"

namespace {

constexpr Rect kDescriptionArea{1, 12, 80, 15};
constexpr int kDescriptionRow = 14;

}  // namespace

void DescriptionWindow() {
  HideCursor();
  OpenWindowByMode(kDescriptionArea, kDescriptionWindow);
  std::string title =
      "\xB5 Configuration File (" + Cp437FromOutside(State.ConfigName + State.ConfigExt) + ") Description \xC6";
  WriteBetween(kDescriptionArea.left, kDescriptionArea.right, kDescriptionArea.top, kDescriptionWindow.fg,
               kDescriptionWindow.bg, title);
  // The fallback replaces the stored text itself, so later readers of State.Description get it
  // too; a bare "#" line also ends here, found but empty.
  if (!State.DescriptionFound || State.Description.empty()) State.Description = "No Description Line Found!";
  WriteBetween(kDescriptionArea.left, kDescriptionArea.right, kDescriptionRow, kDescriptionColour,
               kDescriptionWindow.bg, State.Description);
  MoveCursor(1, 16);
  ShowCursor();
}
