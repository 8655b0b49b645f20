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

// sizeof counts the closing null, so one is taken off to get the message's length.
void WipeLockWaitingLine() { WipeLine(static_cast<int>(sizeof kWaitingMessage - 1)); }

void NoRunLockLine(const std::string& missing) {
  SetTextColour(kReportColour);
  WriteText(NoRunLockText(missing));
  Flush();
}

std::string NoRunLockText(const std::string& missing) {
  const std::string head = "  No run lock: ";
  const std::string whole = head + Cp437FromOutside(missing);
  if (whole.size() <= kNoRunLockRoom) return whole;
  // The system's refusal comes first; what the stand-in lock file met (a
  // folder's path, which may be long) is left to the record.
  const std::string refusal = Cp437FromOutside(missing.substr(0, missing.find(", ")));
  const std::string shortForm = head + refusal + ", and no lock file";
  if (shortForm.size() <= kNoRunLockRoom) return shortForm;
  return (head + refusal).substr(0, kNoRunLockRoom);
}
