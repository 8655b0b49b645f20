/*
 * Says which course the run takes, then waits.
 */
#include "run/run_message.h"

#include "platform/display/console.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "screens/colours.h"

void RunMessage() {
  LineBreak();
  SetTextColour(kMessageColour);
  // Menu choice 2 skips UpdateDatestamp in DuePath, so it is tested before the flag for a failed
  // update.
  if (State.MenuChoice == 2)
    WriteText("Batch Running TarnWick Tasks (Datestamp not updated) ...");
  else if (State.StampUpdateFailed)
    WriteText("Executing TarnWick Tasks (Datestamp not updated) ...");
  else
    WriteText("Executing TarnWick Tasks (Datestamp updated) ...");
  Flush();
  ThePlatform().Wait(kRunMessageWaitMs);
}
