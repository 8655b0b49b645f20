// The help screen for "/H" and the refusal of a bad command line. Both are
// written under the title box, which stays on the screen.
#include "screens/help_screen.h"

#include <string>

#include "platform/display/console.h"
#include "platform/display/program_end.h"
#include "platform/display/toolkit.h"
#include "platform/platform.h"
#include "screens/colours.h"
#include "screens/presentation.h"

namespace {

// Draws the two screens that end a start without running tasks: help with exit code 0, refusal
// with 1. Each puts the clock stamp on the title box's bottom border, writes its text from row 10,
// then restores the colours and cursor before EndProgram. A text colour holds until the next one
// is set, so the order of the colour calls matters.
void OptionRow(const char* label, const std::string& explanation) {
  SetTextColour(kOptionColour);
  WriteText(label);
  SetTextColour(kOptionArrowColour);
  WriteText("\xAF\xAF ");
  SetTextColour(kOptionTextColour);
  WriteText(explanation);
  LineBreak();
}

// Sets no colour of its own, so the caller must do so first. The texts carry their own padding:
// all four are 69 characters long, which puts the closing shade in column 71 on each row.
void ShadedRow(const char* text) {
  WriteChar(176);
  WriteText(text);
  WriteChar(176);
  LineBreak();
}

}  // namespace

void HelpScreen() {
  ShowClockStamp(36, 7);
  // The stamp leaves the cursor at the start of row 8, on the shaded strip, so the text is moved
  // clear of it.
  MoveCursor(1, 10);
  SetTextColour(kUsageColour);
  WriteText("Usage:  tarnwick [CFG filename] [/R] [/D] [/W] [/H]");
  LineBreak();
  LineBreak();
  WriteText("Parameters:");
  LineBreak();
  LineBreak();
  // Each label is 18 characters wide and the arrows take three more, so the explanations line up
  // in column 22.
  OptionRow("     CFG filename ", "Alternate config. file filespec (path and drive allowed)");
  OptionRow("               /R ", "Re-runs TarnWick tasks even on the same day");
  OptionRow("               /D ", "Omits display of free/total disk space (no delay)");
  OptionRow("               /W ", "No exploding windows (windows will \"pop up\")");
  OptionRow("               /H ", "Invokes this help screen (must be used by itself!)");
  LineBreak();
  // The last option row left its own text colour set.
  SetTextColour(kHelpNoteColour);
  ShadedRow(" All of the above parameters are optional, and the default config.   ");
  ShadedRow(" file is TARNWICK.CFG in current dir or in one found in PATH string. ");
  ShadedRow(" The [CFG filename] MUST be the FIRST parameter on the command line. ");
  ShadedRow(" Please read enclosed documentation for operational information.     ");
  RestoreAttribute();
  ShowCursor();
  EndProgram(0);
}

void RefusalScreen() {
  ShowClockStamp(37, 7);
  MoveCursor(1, 10);
  SetTextColour(kRefusalColour);
  WriteChar(254);
  WriteText(" Invalid command line parameter(s)!  Type tarnwick /H for brief help");
  LineBreak();
  WriteText("  or see the documentation for detailed instructions (recommended).");
  LineBreak();
  LineBreak();
  RestoreAttribute();
  ShowCursor();
  EndProgram(1);
}
