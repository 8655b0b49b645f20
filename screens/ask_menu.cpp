#include "screens/ask_menu.h"

#include <string>

#include "platform/display/console.h"
#include "platform/terminal/keys.h"
#include "platform/platform.h"
#include "platform/display/toolkit.h"
#include "run/config_file.h"
#include "run/datestamp.h"
#include "run/run_record.h"
#include "run/run_state.h"
#include "screens/presentation.h"

MenuRecord AskMenuRecord;

namespace {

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

const char* const kNotDoneLine = "    TarnWick tasks not executed by request.   ";
const char* const kNotUpdatedLine = " Datestamp Not Updated!  TarnWick v3.14 done! ";


[[noreturn]] void QuitAndUpdateOutcome() {
  ShowCursor();
  UpdateDatestamp(29);
  CloseConfigFile();  // the close makes the new stamp stick
  LineBreak();
  // A stamp that could not be set must not be reported as updated.
  if (State.StampUpdateFailed)
    ShowBanner(48, kNotDoneLine, kNotUpdatedLine);
  else
    ShowBanner(44, " TarnWick tasks not executed by request.  ", " Datestamp Updated!  TarnWick v3.14 done! ");
  EndProgram(0);
}

}  // namespace

void AbortOutcome() {
  CloseConfigFile();  // the datestamp is not touched
  LineBreak();
  ShowBanner(48, kNotDoneLine, kNotUpdatedLine);
  ShowCursor();
  EndProgram(0);
}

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

void AskMenuHelp(int key, int topic, int&) {
  if (key != kKeyF1 || topic < 1 || topic > 4) return;
  const HelpText& h = kHelp[topic - 1];
  HelpWindow(h.title, h.lines[0], h.lines[1], h.lines[2]);
}

void AskMenu() {
  HideCursor();
  SetUpAskMenu();
  State.MenuChoice = 1;
  ShowMenu(AskMenuRecord, true, State.MenuChoice, State.MenuEscaped);
  RecordMenu();
  if (State.MenuEscaped != 0) AbortOutcome();
  switch (State.MenuChoice) {
    case 1:
    case 2:
      ShowCursor();
      return;
    case 3:
      QuitAndUpdateOutcome();
    default:
      AbortOutcome();
  }
}
