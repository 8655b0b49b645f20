#include "run/description_window.h"

#include <string>

#include "platform/display/console.h"
#include "platform/display/cp437.h"
#include "platform/display/toolkit.h"
#include "run/run_state.h"
#include "screens/presentation.h"

void DescriptionWindow() {
  HideCursor();
  OpenWindowByMode(1, 12, 80, 15, 15, 3, 2);
  std::string title =
      "\xB5 Configuration File (" + Cp437FromOutside(State.ConfigName + State.ConfigExt) + ") Description \xC6";
  WriteBetween(1, 80, 12, 15, 3, title);
  if (!State.DescriptionFound || State.Description.empty()) State.Description = "No Description Line Found!";
  WriteBetween(1, 80, 14, 4, 3, State.Description);
  MoveCursor(1, 16);
  ShowCursor();
}
