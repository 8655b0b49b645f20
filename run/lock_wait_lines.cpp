#include "run/lock_wait_lines.h"

#include "platform/display/console.h"
#include "platform/text/cp437.h"
#include "screens/colours.h"
#include "screens/presentation.h"

namespace {

const char kWaitingMessage[] = "Waiting for another TarnWick run to finish ...";

}  // namespace

void LockWaitingLine() {
  SetTextColour(kMessageColour);
  LineBreak();
  WriteText(kWaitingMessage);
  Flush();
}

void WipeLockWaitingLine() { WipeLine(static_cast<int>(sizeof kWaitingMessage - 1)); }

void NoRunLockLine(const std::string& missing) {
  SetTextColour(kReportColour);
  WriteText("  No run lock: " + Cp437FromOutside(missing));
  Flush();
}
