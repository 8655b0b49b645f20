// The ask menu's outcomes: the datestamp updated or left, the configuration
// file closed, and the banner that ends the run.
#include "run/ask_menu_outcomes.h"

#include "platform/display/program_end.h"
#include "platform/display/toolkit.h"
#include "platform/platform.h"
#include "run/config_file.h"
#include "run/datestamp.h"
#include "run/outcome_banners.h"
#include "run/run_record.h"
#include "run/run_state.h"
#include "screens/ask_menu.h"
#include "screens/colours.h"

namespace {

[[noreturn]] void QuitAndUpdateOutcome() {
  ShowCursor();
  UpdateDatestamp(kQuitStampDoneColour);
  CloseConfigFile();  // the close makes the new stamp stick
  // A stamp that could not be set must not be reported as updated.
  QuitBanner(!State.StampUpdateFailed);
  EndProgram(0);
}

}  // namespace

void AbortOutcome() {
  CloseConfigFile();  // the datestamp is not touched
  AbortBanner(State.MenuInputEnded);
  EndProgram(0);
}

void AskMenu() {
  ShowAskMenu(State.MenuChoice, State.MenuEscaped, State.MenuInputEnded);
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
