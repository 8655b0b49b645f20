/*
 * Puts the notice on a line of its own and flushes it before the wait, so it can be read.
 */
#include "run/rerun_notice.h"

#include "platform/display/console.h"
#include "platform/display/toolkit.h"
#include "platform/platform.h"
#include "screens/colours.h"

void ReRunNotice() {
  SetTextColour(kReRunNoticeColour);
  LineBreak();
  WriteText("** TarnWick has been requested to re-run its task(s)! **");
  LineBreak();
  Flush();
  ThePlatform().Wait(kReRunNoticeWaitMs);
  ShowCursor();
}
