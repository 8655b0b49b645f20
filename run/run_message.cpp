#include "run/run_message.h"

#include "platform/display/console.h"
#include "platform/platform.h"
#include "run/run_state.h"

void RunMessage() {
  LineBreak();
  SetTextColour(11);
  if (State.MenuChoice == 2)
    WriteText("Batch Running TarnWick Tasks (Datestamp not updated) ...");
  else if (State.StampUpdateFailed)
    WriteText("Executing TarnWick Tasks (Datestamp not updated) ...");
  else
    WriteText("Executing TarnWick Tasks (Datestamp updated) ...");
  Flush();
  P().Wait(kRunMessageWaitMs);
}
