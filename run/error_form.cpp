/*
 * Prints the error report at the cursor from top to bottom, switching colours on the way and
 * restoring the user's attribute last.
 */
#include "run/error_form.h"

#include "platform/display/console.h"
#include "platform/display/toolkit.h"
#include "run/date_lines.h"
#include "screens/colours.h"

void ErrorForm(bool dateHead, const std::string& line1, const std::string& line2, const std::string& line3) {
  ShowCursor();
  SetTextColour(kDateLineColour);
  LineBreak();
  if (dateHead) {
    WriteText(DateHead() + " Cannot read configuration file!");
    LineBreak();
    LineBreak();
    // Without the date head this switch is skipped, so line1 and line2 keep the date line's
    // colour.
    SetTextColour(kReportColour);
  }
  WriteChar(254);
  WriteText(line1);
  LineBreak();
  if (!line2.empty()) {
    WriteText(line2);
    LineBreak();
  }
  if (!line3.empty()) {
    SetTextColour(kReportColour);
    WriteText(line3);
    LineBreak();
  }
  LineBreak();
  RestoreAttribute();
}
