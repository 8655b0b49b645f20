#include "run/search_messages.h"

#include <string>

#include "platform/display/console.h"
#include "platform/platform.h"
#include "screens/colours.h"
#include "screens/presentation.h"

namespace {

const char kUserSearch[] = "Searching for user-defined Configuration File ...";
const char kDefaultSearch[] = "Searching for default Configuration File ...";

void SearchMessage(const std::string& text) {
  SetTextColour(kMessageColour);
  LineBreak();
  WriteText(text);
  Flush();
  P().Wait(kSearchMessageWaitMs);
}

}  // namespace

void UserSearchMessage() { SearchMessage(kUserSearch); }

void DefaultSearchMessage() { SearchMessage(kDefaultSearch); }

void WipeDefaultSearchMessage() { WipeLine(static_cast<int>(sizeof kDefaultSearch - 1)); }
