// The ask menu's record and its help windows.
#include "screens/ask_menu.h"

#include <string>

#include "platform/display/toolkit.h"
#include "platform/key_types.h"
#include "screens/presentation.h"

// Shows the ask menu and hands back the user's answer. ShowAskMenu rebuilds this shared record,
// then gives it to ShowMenu, which calls AskMenuHelp through the record's hook. The hook opens the
// help windows and notes the end of input in a file-wide flag, which ShowAskMenu reads once the
// menu is left.
MenuRecord AskMenuRecord;

namespace {

// The hook sees every key the menu reads, the end of input too.
bool g_inputEnded = false;

struct HelpText {
  const char* title;
  const char* lines[3];
};

// « is 174 and » is 175 in code page 437.
const HelpText kHelp[4] = {
    {"\xAE Execute TarnWick Tasks \xAF",
     {"Your tasks will be executed as", "specified in the configuration file",
      "and the datestamp will be updated."}},
    {"\xAE Batch Run TarnWick Tasks \xAF",
     {"Your tasks will be executed, but the", "datestamp on the configuration file",
      "will not be updated."}},
    {"\xAE Quit & Update \xAF",
     {"Your tasks will not be run but the", "datestamp on the config. file will", "be updated."}},
    {"\xAE Abort (ESCape) \xAF",
     {"Your tasks will not be run and the", "datestamp on the config. file will",
      "not be updated."}},
};

}  // namespace

void SetUpAskMenu() {
  AskMenuRecord = InitialMenuRecord();
  AskMenuRecord.title = "What do you want to do?";
  AskMenuRecord.footnote = "Press F1 for Help";
  AskMenuRecord.topics[0] = " Execute TarnWick Tasks";
  AskMenuRecord.topics[1] = " Batch Run TarnWick Tasks  ";
  AskMenuRecord.topics[2] = " Quit & Update";
  AskMenuRecord.topics[3] = " Abort";
  AskMenuRecord.topicCount = 4;
  AskMenuRecord.leftColumn = 0;
  AskMenuRecord.topRow = 15;
  AskMenuRecord.escapeAllowed = true;
  AskMenuRecord.helpHook = AskMenuHelp;
}

// Topics count from 1 and kHelp from 0: F1 on topic 3 shows kHelp[2], Quit & Update. The range
// test keeps the index inside the table, so a fifth topic needs a fifth entry and a wider test.
void AskMenuHelp(int key, int topic, int&) {
  if (key == kKeyEndOfInput) g_inputEnded = true;
  if (key != kKeyF1 || topic < 1 || topic > 4) return;
  const HelpText& h = kHelp[topic - 1];
  HelpWindow(h.title, h.lines[0], h.lines[1], h.lines[2]);
}

void ShowAskMenu(int& choice, int& escaped, bool& inputEnded) {
  HideCursor();
  SetUpAskMenu();
  choice = 1;
  // The flag outlives the call, so an end of input met in an earlier menu would otherwise count
  // for this one.
  g_inputEnded = false;
  ShowMenu(AskMenuRecord, true, choice, escaped);
  // A typed Escape sets escaped but not the flag, so the caller can tell it from input that ran
  // out.
  inputEnded = escaped != 0 && g_inputEnded;
}
