#include "run/error_form.h"

#include "platform/display/console.h"
#include "platform/display/toolkit.h"
#include "run/date_lines.h"

void ErrorForm(bool dateHead, const std::string& line1, const std::string& line2) {
  ShowCursor();
  SetTextColour(14);
  LineBreak();
  if (dateHead) {
    WriteText(DateHead() + " Cannot read configuration file!");
    LineBreak();
    LineBreak();
    SetTextColour(15);
  }
  WriteChar(254);
  WriteText(line1);
  LineBreak();
  if (!line2.empty()) {
    WriteText(line2);
    LineBreak();
  }
  LineBreak();
  RestoreAttribute();
}
