/*
 * Writes the update as one line in two steps: StampUpdatingLine leaves it open, and StampDoneLine
 * or StampFailedLines completes it with the outcome.
 */
#include "run/stamp_update_lines.h"

#include "platform/display/console.h"
#include "platform/text/cp437.h"
#include "screens/colours.h"

void StampUpdatingLine(const std::string& fullPath) {
  LineBreak();
  WriteText("Updating Configuration File (" + Cp437FromOutside(fullPath) + ") datestamp . . .");
  // Flushed without a line break, so the open line shows during the update.
  Flush();
}

void StampDoneLine(int doneColour) {
  SetTextColour(doneColour);
  WriteText(" Done!");
  LineBreak();
}

void StampFailedLines(int doneColour, const std::string& reason) {
  SetTextColour(doneColour);
  WriteText(" Failed!");
  LineBreak();
  SetTextColour(kReportColour);
  WriteText("  " + Cp437FromOutside(reason));
  LineBreak();
  SetTextColour(kDateLineColour);
}
