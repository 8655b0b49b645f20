/*
 * Shows a search message for a fixed time and wipes it again; with State.QuietLook set, nothing is
 * drawn, waited for or wiped.
 */
#include "run/search_messages.h"

#include "platform/display/console.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "screens/colours.h"
#include "screens/presentation.h"

void WipeSearchMessage(int count) {
  if (!State.QuietLook) WipeLine(count);
}

void SearchMessage(const std::string& text) {
  if (State.QuietLook) return;  // no screen for a look that finds the file
  SetTextColour(kMessageColour);
  LineBreak();
  WriteText(text);
  Flush();
  ThePlatform().Wait(kSearchMessageWaitMs);
}
