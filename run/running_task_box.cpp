// The numbered box shown before a task, and the prompt that may follow it.
#include "run/task_runner.h"

#include <string>

#include "platform/display/console.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "screens/colours.h"

namespace {

// Draws one 21-column row of the frame: left in column 31, 19 fills, right in column 51.
void FrameRow(int row, unsigned char left, unsigned char fill, unsigned char right) {
  MoveCursor(31, row);
  WriteChar(left);
  for (int i = 0; i < 19; i++) WriteChar(fill);
  WriteChar(right);
}

}  // namespace

void RunningTaskBox() {
  ClearScreen();
  SetBackground(kTaskBoxBackground);
  SetTextColour(kTaskBoxColour);
  // Blanks columns 30 to 52, so the frame in 31 to 51 keeps one column of background on either
  // side.
  for (int row = 11; row <= 15; row++) {
    MoveCursor(30, row);
    WriteText(std::string(23, ' '));
  }
  FrameRow(11, 213, 205, 184);
  for (int row = 12; row <= 14; row++) {
    MoveCursor(31, row);
    WriteChar(179);
    MoveCursor(51, row);
    WriteChar(179);
  }
  FrameRow(15, 212, 205, 190);
  // From task 10 on the text starts a column further left to stay centred: "Running Task #9" fills
  // columns 34 to 48, "Running Task #10" 33 to 48.
  MoveCursor(State.TaskNumber <= 9 ? 34 : 33, 13);
  HideCursor();
  WriteText("Running Task #" + std::to_string(State.TaskNumber));
  RestoreAttribute();
  Flush();
  ThePlatform().Wait(kRunningTaskBoxWaitMs);
  ShowCursor();
  ClearScreen();
}

// Escape only sets State.AbortRequested; the prompt then returns as for any other key, and
// stopping is left to the code that reads the flag.
void PausePrompt() {
  HideCursor();
  SetTextColour(kPromptColour);
  LineBreak();
  WriteText("         TARNWICK:  Press <");
  SetTextColour(kPromptKeyColour);
  WriteText("any key");
  SetTextColour(kPromptColour);
  WriteText("> to continue or <");
  SetTextColour(kPromptKeyColour);
  WriteText("ESC");
  SetTextColour(kPromptColour);
  WriteText("> to abort . . .");
  ThePlatform().ScreenCheckpoint(TheScreen());
  Flush();
  // The end of input goes on as any other key would.
  if (ThePlatform().ReadKey().key == kKeyEscape) State.AbortRequested = true;
  RestoreAttribute();
  LineBreak();
}
