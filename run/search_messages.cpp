#include "run/search_messages.h"

#include "platform/display/console.h"
#include "platform/platform.h"
#include "screens/colours.h"

void SearchMessage(const std::string& text) {
  SetTextColour(kMessageColour);
  LineBreak();
  WriteText(text);
  Flush();
  ThePlatform().Wait(kSearchMessageWaitMs);
}
